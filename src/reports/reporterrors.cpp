/*
 * Builds the text a report shows when it fails. ReportErrorText sorts errors by type. For a
 * database server error it calls russianServerText, which picks a Russian sentence by the SQLSTATE
 * code, adds the quoted value, type or key parsed from the server's first message line, and then
 * appends the server's own text. Other errors get a memory message or their own text.
 */
#include "reports/reporterrors.h"

#include "platform/core/exception.h"
#include "platform/data/connection/servererror.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <new>

namespace {

// Gives tr() the ReportErrors translation context in free functions that belong to no QObject.
struct ReportErrorTr {
    Q_DECLARE_TR_FUNCTIONS(ReportErrors)
};

// The last text in double quotes of the server's message: the value it refused, or the name it means.
QString quotedValue(const QString &text)
{
    // The loop keeps overwriting the value, so it ends with the last quoted text; for 'invalid
    // input syntax for type integer: "abc"' it returns abc, and it returns empty when nothing is
    // quoted.
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    QString value;
    for (auto it = quoted.globalMatch(text); it.hasNext();)
        value = it.next().captured(1);
    return value;
}

// The first text in double quotes.
QString firstQuoted(const QString &text)
{
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    const QRegularExpressionMatch m = quoted.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The server's name of the type a value was meant for, in words.
QString typeInWords(const QString &text)
{
    // Lazily takes lowercase words after "for type" up to "(", ":" or the end; "for type double
    // precision: ..." yields double precision. An unknown name is returned as the server wrote it.
    static const QRegularExpression forType(QStringLiteral("for type ([a-z ]+?)(?:\\(|:|$)"));
    const QString type = forType.match(text).captured(1).trimmed();
    if (type == QLatin1String("integer") || type == QLatin1String("smallint") || type == QLatin1String("bigint"))
        return ReportErrorTr::tr("целое число");
    if (type == QLatin1String("numeric") || type == QLatin1String("double precision") || type == QLatin1String("real"))
        return ReportErrorTr::tr("число");
    if (type == QLatin1String("boolean"))
        return ReportErrorTr::tr("логическое значение (да или нет)");
    if (type == QLatin1String("date"))
        return ReportErrorTr::tr("дата");
    // timestamp is tested before time because every timestamp name also starts with time.
    if (type.startsWith(QLatin1String("timestamp")))
        return ReportErrorTr::tr("дата и время");
    if (type.startsWith(QLatin1String("time")))
        return ReportErrorTr::tr("время");
    if (type == QLatin1String("uuid"))
        return ReportErrorTr::tr("идентификатор (GUID)");
    return type;
}

QString russianServerText(const qv::data::ServerError &e)
{
    const QString state = e.sqlState();
    const QString server = e.serverText().isEmpty() ? e.message() : e.serverText();
    // Only the first line is parsed for values, since the server puts detail and hints on later
    // lines.
    const QString primary = server.section(u'\n', 0, 0);
    const QString value = quotedValue(primary);
    // Codes are compared as text, and specific codes are tested before the class prefixes 23 and
    // 42 below, which act as fallbacks for the rest of their class.
    if (state == QLatin1String("22007") || state == QLatin1String("22008")) {
        return value.isEmpty() ? ReportErrorTr::tr("Неверная дата или время.")
                               : ReportErrorTr::tr("\"%1\" не является датой. Дата вводится в виде ДД.ММ.ГГГГ.").arg(value);
    }
    if (state == QLatin1String("22P02")) {
        const QString type = typeInWords(primary);
        return type.isEmpty() ? ReportErrorTr::tr("Неверное значение \"%1\".").arg(value)
                              : ReportErrorTr::tr("Неверное значение \"%1\": ожидается %2.").arg(value, type);
    }
    if (state == QLatin1String("22003"))
        return value.isEmpty() ? ReportErrorTr::tr("Число вне допустимого диапазона.")
                               : ReportErrorTr::tr("Число %1 вне допустимого диапазона.").arg(value);
    if (state == QLatin1String("22001"))
        return ReportErrorTr::tr("Значение длиннее, чем допускает поле.");
    if (state == QLatin1String("22012"))
        return ReportErrorTr::tr("Деление на ноль.");
    if (state == QLatin1String("23505")) {
        // Matched against the whole text, not the first line, because the key and value pair is on
        // a later line; "Key (code)=(42) already exists." gives field code and value 42.
        static const QRegularExpression key(QStringLiteral("Key \\((.*)\\)=\\((.*)\\)"));
        const QRegularExpressionMatch m = key.match(server);
        return m.hasMatch() ? ReportErrorTr::tr("Запись со значением \"%1\" поля \"%2\" уже есть.").arg(m.captured(2), m.captured(1))
                            : ReportErrorTr::tr("Такая запись уже есть.");
    }
    if (state == QLatin1String("23502")) {
        return ReportErrorTr::tr("Не заполнено обязательное поле \"%1\".").arg(firstQuoted(primary));
    }
    if (state == QLatin1String("23503"))
        return ReportErrorTr::tr("Запись связана с другими записями или ссылается на несуществующую.");
    if (state.startsWith(QLatin1String("23")))
        return ReportErrorTr::tr("Значение нарушает ограничение \"%1\".").arg(firstQuoted(primary));
    if (state == QLatin1String("42501"))
        return ReportErrorTr::tr("Недостаточно прав для выполнения отчёта.");
    if (state == QLatin1String("42P01"))
        return ReportErrorTr::tr("В тексте отчёта указана несуществующая таблица \"%1\".").arg(firstQuoted(primary));
    if (state == QLatin1String("42703"))
        return ReportErrorTr::tr("В тексте отчёта указано несуществующее поле \"%1\".").arg(firstQuoted(primary));
    if (state == QLatin1String("42883"))
        return ReportErrorTr::tr("В тексте отчёта указана несуществующая функция или неверные типы её аргументов.");
    if (state.startsWith(QLatin1String("42")))
        return ReportErrorTr::tr("Ошибка в тексте отчёта.");
    return ReportErrorTr::tr("Сервер базы данных не выполнил отчёт.");
}

} // namespace

QString ReportErrorText(const std::exception &error)
{
    // Only server errors are parsed; time-outs, login failures and lost connections skip the
    // SQLSTATE mapping.
    if (const auto *server = dynamic_cast<const qv::data::ServerError *>(&error)) {
        // Time-outs, failed logins and lost connections carry a Russian text of their own.
        if (server->isTimeout() || server->isLoginFailure() || server->errorCode() == qv::data::ErrorCode::ConnectionFailed)
            return server->message();
        if (server->sqlState() == QLatin1String("P0001"))
            return server->message(); // the text a procedure raised for the user
        const QString serverText = server->serverText().isEmpty() ? server->message() : server->serverText();
        // The Russian sentence comes first and the raw server text follows after a blank line, so
        // the user sees both.
        return russianServerText(*server) + QStringLiteral("\n\n") + ReportErrorTr::tr("Сообщение сервера: %1").arg(serverText);
    }
    if (dynamic_cast<const std::bad_alloc *>(&error) != nullptr)
        return ReportErrorTr::tr("Недостаточно памяти для построения отчёта");
    // Neither a server error nor an out-of-memory error: the message comes from qv::exceptionText.
    return qv::exceptionText(error);
}
