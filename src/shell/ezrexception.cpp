/*
 * Defines EZRException's destructor as defaulted, out of line here.
 */
#include "shell/ezrexception.h"

EZRException::~EZRException() = default;
