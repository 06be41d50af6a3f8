/*
 * Builds EReadError's message by appending the line number when it is positive, while reason()
 * keeps the bare text.
 */
#include "platform/component/ereaderror.h"
#include <QCoreApplication>

namespace qv {

namespace {
QString withLine(const QString &reason, int line)
{
    return line > 0 ? QCoreApplication::translate("ereaderror", "%1 (строка %2)").arg(reason).arg(line) : reason;
}
} // namespace

EReadError::EReadError(const QString &reason, int line) : Exception(withLine(reason, line)), m_reason(reason), m_line(line)
{
}

EReadError::~EReadError() = default;

} // namespace qv
