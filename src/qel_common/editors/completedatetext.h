#pragma once

// The completion of typed date text, for the forms and the attribute controls: the routine lives with
// the platform's core because the grids' date editor uses it too.
#include "platform/core/completedatetext.h"

using qv::CompleteDateText;
using qv::DateTextContext;
