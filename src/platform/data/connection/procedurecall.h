#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace qv::data {

// One argument of a procedure call.
struct ProcedureArgument {
    enum class Kind {
        Parameter, // ":Name": the value of the command's parameter of that name
        Literal,   // a number, a quoted text, NULL, a binary 0x... constant or a bare word
        Variable,  // "@var": a variable of the batch
        Default,   // DEFAULT: the procedure's own default
    };
    QString name; // for "@Name = value": Name (without the at sign); empty for a positional argument
    Kind kind = Kind::Literal;
    QString text; // the parameter's or variable's name, or the literal as written
    bool output = false; // marked OUTPUT or OUT
};

// A stored-procedure call read from an "EXEC name args" text:
//   EXEC[UTE] [@rc =] [schema.]name[;n] [arg [, arg ...]]
// where an argument is "[@Name =] value [OUTPUT|OUT]" and a value is a parameter reference, a literal,
// a variable or DEFAULT. Each server kind turns the call into its own form.
class ProcedureCall {
public:
    QString name;           // as written, brackets removed ("dbo.st_X;1")
    QString returnVariable; // "@rc" of "EXEC @rc = name", without the at sign
    QList<ProcedureArgument> arguments;

    // The call when the whole text (apart from blanks, comments and one trailing semicolon) is one
    // EXEC statement; nothing otherwise.
    static std::optional<ProcedureCall> parse(const QString &text);

    // The name without schema "dbo." and without the group number ";n".
    QString plainName() const;
};

} // namespace qv::data
