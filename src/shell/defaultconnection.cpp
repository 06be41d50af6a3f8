/*
 * Holds the process-wide default database connection pointer, which stays null until code assigns
 * it.
 */
#include "shell/defaultconnection.h"

qv::data::Connection *DefaultConnection = nullptr;
