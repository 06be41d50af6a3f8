/*
 * Script run-time errors: ScriptError pairs a message with the script exception class name and an
 * optional position that text() puts before the message, and ScriptAborted is an EAbort error that
 * also records why the run stopped.
 */
#include "platform/pascalscript/scripterror.h"
#include <QCoreApplication>

namespace qv::ps {

ScriptError::ScriptError(QString className, QString message, int line, int column)
    : qv::Exception(std::move(message)), m_className(std::move(className)), m_line(line), m_column(column)
{
}

ScriptError::~ScriptError() = default;

QString ScriptError::text() const
{
    if (!hasPosition())
        return message();
    return QCoreApplication::translate("scripterror", "[Ошибка выполнения] (%1:%2): %3").arg(m_line).arg(m_column).arg(message());
}

ScriptAborted::ScriptAborted(Reason reason, QString message)
    : ScriptError(QStringLiteral("EAbort"), std::move(message)), m_reason(reason)
{
}

ScriptAborted::~ScriptAborted() = default;

} // namespace qv::ps
