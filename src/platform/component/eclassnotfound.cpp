#include "platform/component/eclassnotfound.h"

namespace qv {

EClassNotFound::EClassNotFound(const QString &className, int line)
    : EReadError(QStringLiteral("Класс %1 не найден").arg(className), line), m_className(className)
{
}

EClassNotFound::~EClassNotFound() = default;

} // namespace qv
