#pragma once

#include <QString>
#include <QByteArray>
#include <exception>

namespace qv {

// The base of every failure the system raises. Carries the user text (Russian, as shown to the user);
// subclasses add what their source knows (a server's text, a position, a component).
class Exception : public std::exception {
public:
    explicit Exception(QString message);
    ~Exception() override;

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }
    // The class name that error reports and exclusion lists use. By default the C++ class name without
    // its namespace; classes that stand for a well-known error family answer that family's name.
    virtual QString ClassName() const;

private:
    QString m_message;
    QByteArray m_utf8;
};

// The class name of any exception: ClassName() for the system's own, the C++ class name otherwise.
QString exceptionClassName(const std::exception &e);

// The text of any exception as the user reads it: the message of the system's own; for memory that could
// not be had, "Недостаточно памяти для выполнения операции"; the library's text otherwise.
QString exceptionText(const std::exception &e);

// Formats a message with Delphi-style "%s" / "%d" placeholders, taken in order.
QString formatMessage(const QString &pattern, std::initializer_list<QString> args);

} // namespace qv
