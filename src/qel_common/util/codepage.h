#pragma once

// The code page 1251 conversion lives in the core platform library, where the XML documents'
// byte encoding needs it too.
#include "platform/core/codepage.h"

using qv::fitsCp1251;
using qv::fromCp1251;
using qv::toCp1251;
using qv::toCp866;
