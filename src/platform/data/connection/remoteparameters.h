#pragma once

#include <QString>
#include <QStringList>

namespace qv::data {

class Parameters;
class Recordset;

// Position (from 1) of the first reference ":Name" at or after from, matched with case, followed by a
// line feed, carriage return, blank, ")", "," or ";" (the text's end counts as a blank); 0 when none.
int FindParamRef(const QString &text, const QString &name, int from);
// result becomes the text with every reference to the name replaced; it stays the text when anything
// fails.
void ReplaceParamRef(const QString &text, const QString &name, const QString &replacement, QString &result);

// How commands travel through the remote provider (an HTTP data server), which returns no output
// parameters and mishandles Null values: before a command runs, each output parameter marked OUT in the
// text becomes a variable of the batch that a select row at its end returns, and each Null parameter
// becomes the literal null. The remote provider itself does not exist on this system, so nothing sends
// such commands; the rewriting stands ready and tested for it.
class RemoteParameters {
public:
    // Set while rewritten output parameters wait to be read back from the command's result row.
    bool OutputPending = false;

    // For the output or input-output parameter at index: every reference followed by OUT becomes the
    // batch variable "@Name", declared and set from the parameter in front of the text, and selected as
    // Name at its end. True when the text changed. The variable's type is wide enough for the
    // parameter's values: int, bigint, datetime or varchar(8000).
    bool RewriteOutParam(QString &commandText, const Parameters &params, int index);

    // Rewrites the text and the parameter list as the remote provider needs them: output parameters as
    // above (and then sent as inputs), the return value left out, Null values written into the text as
    // null (their parameters dropped), a text's size set to its length. The caller passes a copy of its
    // own text, which therefore stays as it was for the next run.
    // Returns the names of the parameters that are sent, in order.
    QStringList SendParameters(QString &commandText, Parameters &params);

    // After the run: when outputs are pending, every column of the result row gives its value to the
    // parameter of the same name; OutputPending is cleared.
    void ReadOutputs(const Recordset &row, Parameters &params);

    // The type word of a rewritten output parameter's variable.
    static QString variableType(const Parameters &params, int index);
};

} // namespace qv::data
