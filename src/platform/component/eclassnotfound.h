#pragma once

#include "platform/component/ereaderror.h"

namespace qv {

// A class name that the class registry does not know ("Класс TFoo не найден").
class EClassNotFound : public EReadError {
public:
    EClassNotFound(const QString &className, int line = 0);
    ~EClassNotFound() override;

    const QString &className() const noexcept { return m_className; }

private:
    QString m_className;
};

} // namespace qv
