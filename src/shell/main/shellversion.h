#pragma once

#include <QString>

// The program's version text as shown in its windows and reports.
QString shellVersionText();
