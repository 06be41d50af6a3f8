#pragma once

#include "platform/core/exception.h"

namespace qv::ps {

// A run-time error of a script: an exception raised by the script or by the engine (division by zero,
// a failed conversion, an index out of range...) that no handler of the script took. Carries the class
// name of the script's exception object (Exception, EConvertError...) and the position where it arose.
// Exceptions thrown by host routines are not wrapped in this class: they leave the run unchanged.
class ScriptError : public qv::Exception {
public:
    ScriptError(QString className, QString message, int line = 0, int column = 0);
    ~ScriptError() override;

    const QString &className() const noexcept { return m_className; }
    int line() const noexcept { return m_line; }
    int column() const noexcept { return m_column; }
    bool hasPosition() const noexcept { return m_line > 0; }
    void setPosition(int line, int column)
    {
        m_line = line;
        m_column = column;
    }
    // The message with its position, as the runner and the script hosts show it.
    QString text() const;

private:
    QString m_className;
    int m_line;
    int m_column;
};

// The run was stopped from outside: cancelled by the host, or it used up its step or memory budget. Scripts
// cannot catch it; finally blocks do not run.
class ScriptAborted : public ScriptError {
public:
    enum class Reason { Cancelled, StepLimit, Depth, Memory };
    ScriptAborted(Reason reason, QString message);
    ~ScriptAborted() override;
    Reason reason() const noexcept { return m_reason; }

private:
    Reason m_reason;
};

} // namespace qv::ps
