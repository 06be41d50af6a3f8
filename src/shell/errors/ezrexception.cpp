/*
 * Gives EZRException an out-of-line defaulted destructor; the class adds nothing else.
 */
#include "shell/errors/ezrexception.h"

EZRException::~EZRException() = default;
