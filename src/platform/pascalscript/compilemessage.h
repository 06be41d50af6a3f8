#pragma once

#include <QString>
#include <QCoreApplication>

namespace qv::ps {

// A message of the compiler about a script: where (1-based line and column) and what.
struct CompileMessage {
    int line = 0;
    int column = 0;
    QString text;

    // "[Ошибка] (3:5): text", as the script hosts show compiler messages.
    QString toString() const { return QCoreApplication::translate("compilemessage", "[Ошибка] (%1:%2): %3").arg(line).arg(column).arg(text); }
};

} // namespace qv::ps
