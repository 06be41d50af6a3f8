#pragma once

#include "platform/pascalscript/scriptengine.h"
#include "qstringprint.h"

#include <QString>

#include <functional>
#include <ostream>

namespace scripttest {

// Format settings of the tests: fixed, whatever the machine's locale.
qv::ps::FormatSettings settings();

// Compiles and runs a script with WriteLn (any values, one line each) and returns what it printed,
// lines joined by "\n". A compile error gives "compile L:C: text", an uncaught run-time error adds
// a last line "!Class@L: message".
QString run(const QString &source, const std::function<void(qv::ps::ScriptEngine &)> &setup = {});

// The text WriteLn prints for a value.
QString text(const QVariant &v);

} // namespace scripttest
