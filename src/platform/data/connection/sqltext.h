#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qv::data {

// A reference to a parameter inside a command text: ":Name" at [start, start + length).
struct ParameterRef {
    QString name; // without the colon
    qsizetype start = 0;
    qsizetype length = 0;
};

// Reading of command texts the way the system's commands read them: parameters are a colon followed by
// a name that runs up to a blank, a comma, a semicolon, a parenthesis or an operator sign (so a name may
// carry a kind word after a second colon, ":IdBaseType:integer"). Nothing inside quotes, [brackets],
// comments or dollar-quoted bodies counts, and "::" is no parameter.
class SqlText {
public:
    static QList<ParameterRef> parameterRefs(const QString &text);
    // Names in order of first appearance, each once (compared without regard to case).
    static QStringList parameterNames(const QString &text);
    // The statements of a script, split at semicolons outside quotes, comments and bodies; blank
    // statements are dropped.
    static QStringList splitStatements(const QString &text);
    // True when the text holds something besides blanks and comments.
    static bool hasContent(const QString &text);
    // Where the first batch separator of a script begins: the word "go" (any case) between blanks
    // (characters up to the space) or the text's ends, outside quotes, comments and bodies. -1: none.
    static qsizetype findBatchSeparator(const QString &text);
};

} // namespace qv::data
