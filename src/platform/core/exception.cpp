/*
 * Implements the system's exception base and helpers that name and word any std::exception.
 * exceptionText and exceptionClassName first check for a qv::Exception and use its message or
 * ClassName. Otherwise they fall back to the library type's own data. formatMessage fills
 * placeholders from a list of ready-made texts.
 */
#include "platform/core/exception.h"

#include <QCoreApplication>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <typeinfo>

namespace qv {

Exception::Exception(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}

Exception::~Exception() = default;

namespace {

QString exceptionPlainTypeName(const std::type_info &type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                      std::free);
    // When demangling fails, the raw type name is used; the namespace is then cut off, so
    // "qv::Exception" gives "Exception".
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : type.name());
    const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
    return colon >= 0 ? name.mid(colon + 2) : name;
}

} // namespace

QString Exception::ClassName() const
{
    return exceptionPlainTypeName(typeid(*this));
}

QString exceptionText(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return own->message();
    if (dynamic_cast<const std::bad_alloc *>(&e) != nullptr)
        return QCoreApplication::translate("exception", "Недостаточно памяти для выполнения операции");
    return QString::fromUtf8(e.what());
}

QString exceptionClassName(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return own->ClassName();
    return exceptionPlainTypeName(typeid(e));
}

QString formatMessage(const QString &pattern, std::initializer_list<QString> args)
{
    QString out;
    out.reserve(pattern.size() + 32);
    auto it = args.begin();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'%' && i + 1 < pattern.size()) {
            const QChar n = pattern.at(i + 1);
            if (n == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            // A placeholder with no argument left, or with another letter, is copied as it stands:
            // "%s %s%%" with {"a"} gives "a %s%".
            if ((n == u's' || n == u'd' || n == u'x' || n == u'u') && it != args.end()) {
                out += *it++;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace qv
