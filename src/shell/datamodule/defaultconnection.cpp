/*
 * Defines the shared card connection pointer, which starts as nullptr.
 */
#include "shell/datamodule/defaultconnection.h"

qv::data::Connection *DefaultConnection = nullptr;
