#include "platform/core/exception.h"

namespace qv {

Exception::Exception(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}

Exception::~Exception() = default;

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
