/*
 * Turns result codes of the object model into exceptions that carry a translated message.
 * messageOf maps a fixed set of codes to texts and gives any other code in hexadecimal. check
 * throws only for failures, and attaches the thread's last class-creation reason to a
 * class-not-registered failure.
 */
#include "platform/com/comerror.h"

#include "platform/com/comruntime.h"
#include <QCoreApplication>

namespace qv::com {

// The one-argument form takes its message from messageOf.
ComError::ComError(HRESULT code) : ComError(code, messageOf(code)) {}

ComError::ComError(HRESULT code, QString message) : qv::Exception(std::move(message)), m_code(code) {}

ComError::~ComError() = default;

QString ComError::messageOf(HRESULT code)
{
    switch (code) {
    case S_OK:
        return QCoreApplication::translate("comerror", "Операция успешно завершена");
    case E_NOTIMPL:
        return QCoreApplication::translate("comerror", "Не реализовано");
    case E_NOINTERFACE:
        return QCoreApplication::translate("comerror", "Интерфейс не поддерживается");
    case E_POINTER:
        return QCoreApplication::translate("comerror", "Недопустимый указатель");
    case E_FAIL:
        return QCoreApplication::translate("comerror", "Неопознанная ошибка");
    case E_UNEXPECTED:
        return QCoreApplication::translate("comerror", "Разрушительный сбой");
    case E_OUTOFMEMORY:
        return QCoreApplication::translate("comerror", "Недостаточно памяти для завершения операции");
    case E_INVALIDARG:
        return QCoreApplication::translate("comerror", "Параметр задан неверно");
    case CLASS_E_NOAGGREGATION:
        return QCoreApplication::translate("comerror", "Этот класс не может быть создан как часть агрегата");
    case CLASS_E_CLASSNOTAVAILABLE:
        return QCoreApplication::translate("comerror", "Класс не поддерживается библиотекой сервера");
    case REGDB_E_CLASSNOTREG:
        return QCoreApplication::translate("comerror", "Класс не зарегистрирован");
    case SELFREG_E_CLASS:
        return QCoreApplication::translate("comerror", "Не удалось зарегистрировать классы сервера");
    default:
        // The code is shown as eight upper-case hex digits of its unsigned value; for example,
        // 0x800403E8 stays 800403E8, and 0x1F is padded to 0000001F.
        return QCoreApplication::translate("comerror", "Ошибка 0x%1")
            .arg(QString::number(static_cast<quint32>(code), 16).toUpper().rightJustified(8, u'0'));
    }
}

void ComError::check(HRESULT code)
{
    if (!failed(code))
        return;
    ComError error(code);
    // Only REGDB_E_CLASSNOTREG gets a detail, because that is the code for which CoGetClassObject
    // and CLSIDFromProgID fill LastClassFailure.
    if (code == REGDB_E_CLASSNOTREG)
        error.setDetail(LastClassFailure());
    throw error;
}

} // namespace qv::com
