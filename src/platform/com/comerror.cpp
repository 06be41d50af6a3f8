#include "platform/com/comerror.h"

#include "platform/com/comruntime.h"

namespace qv::com {

ComError::ComError(HRESULT code) : ComError(code, messageOf(code)) {}

ComError::ComError(HRESULT code, QString message) : qv::Exception(std::move(message)), m_code(code) {}

ComError::~ComError() = default;

QString ComError::messageOf(HRESULT code)
{
    switch (code) {
    case S_OK:
        return QStringLiteral("Операция успешно завершена");
    case E_NOTIMPL:
        return QStringLiteral("Не реализовано");
    case E_NOINTERFACE:
        return QStringLiteral("Интерфейс не поддерживается");
    case E_POINTER:
        return QStringLiteral("Недопустимый указатель");
    case E_FAIL:
        return QStringLiteral("Неопознанная ошибка");
    case E_UNEXPECTED:
        return QStringLiteral("Разрушительный сбой");
    case E_OUTOFMEMORY:
        return QStringLiteral("Недостаточно памяти для завершения операции");
    case E_INVALIDARG:
        return QStringLiteral("Параметр задан неверно");
    case CLASS_E_NOAGGREGATION:
        return QStringLiteral("Этот класс не может быть создан как часть агрегата");
    case CLASS_E_CLASSNOTAVAILABLE:
        return QStringLiteral("Класс не поддерживается библиотекой сервера");
    case REGDB_E_CLASSNOTREG:
        return QStringLiteral("Класс не зарегистрирован");
    case SELFREG_E_CLASS:
        return QStringLiteral("Не удалось зарегистрировать классы сервера");
    default:
        return QStringLiteral("Ошибка 0x%1")
            .arg(QString::number(static_cast<quint32>(code), 16).toUpper().rightJustified(8, u'0'));
    }
}

void ComError::check(HRESULT code)
{
    if (!failed(code))
        return;
    ComError error(code);
    if (code == REGDB_E_CLASSNOTREG)
        error.setDetail(LastClassFailure());
    throw error;
}

} // namespace qv::com
