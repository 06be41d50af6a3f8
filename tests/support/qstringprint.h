#pragma once

// Texts in the messages of failed expectations as quoted text instead of a dump of their bytes. One
// definition in the global namespace, where argument-dependent lookup finds it for QString (a printer in
// a test file's unnamed namespace is never found).

#include <QString>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
