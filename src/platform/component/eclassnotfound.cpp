/*
 * Builds the message from the class name, passes the line on to EReadError, and keeps the name for
 * className().
 */
#include "platform/component/eclassnotfound.h"
#include <QCoreApplication>

namespace qv {

EClassNotFound::EClassNotFound(const QString &className, int line)
    : EReadError(QCoreApplication::translate("eclassnotfound", "Класс %1 не найден").arg(className), line), m_className(className)
{
}

EClassNotFound::~EClassNotFound() = default;

} // namespace qv
