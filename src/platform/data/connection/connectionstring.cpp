/*
 * Reads and writes OLE DB style connection strings as an ordered list of key/value pairs, keeping
 * duplicates as parsed. parse makes one pass by index: a key up to a single '=', then a quoted
 * value or a bare value up to ';'. Lookups compare keys without regard to case, and toString
 * writes the form parse reads.
 */
#include "platform/data/connection/connectionstring.h"

#include "platform/data/connection/dataerror.h"
#include <QCoreApplication>

namespace qv::data {

ConnectionString ConnectionString::parse(const QString &text)
{
    ConnectionString cs;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // Key: up to the first single '='; "==" stands for a '=' inside the key.
        QString key;
        while (i < n) {
            const QChar c = text.at(i);
            if (c == u'=') {
                if (i + 1 < n && text.at(i + 1) == u'=') {
                    key += u'=';
                    i += 2;
                    continue;
                }
                break;
            }
            // A ';' while the key is still blank skips an empty setting such as ";;". A ';' after
            // key text stays in the key: "a;b=1" gives the key "a;b".
            if (c == u';' && key.trimmed().isEmpty()) {
                key.clear();
                ++i;
                continue;
            }
            key += c;
            ++i;
        }
        key = key.trimmed();
        // Text ending without '=' becomes a key with an empty value: "Trusted" alone yields
        // ("Trusted", "").
        if (i >= n) {
            if (!key.isEmpty())
                cs.m_items.append({key, QString()});
            break;
        }
        ++i; // '='
        while (i < n && text.at(i).isSpace())
            ++i;
        QString value;
        if (i < n && (text.at(i) == u'"' || text.at(i) == u'\'')) {
            const QChar quote = text.at(i++);
            bool closed = false;
            while (i < n) {
                if (text.at(i) == quote) {
                    // Two quotes in a row stand for one quote inside the value: 'it''s' reads as
                    // it's.
                    if (i + 1 < n && text.at(i + 1) == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += text.at(i++);
            }
            if (!closed)
                throw DataError(formatMessage(QCoreApplication::translate("connectionstring", "Ошибка в строке подключения: не закрыта кавычка в значении '%s'"), {key}));
            // Anything between the closing quote and the next ';' is dropped, so "'x' y;" gives x.
            while (i < n && text.at(i) != u';')
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && text.at(i) != u';')
                ++i;
            // Unquoted values lose surrounding blanks; quoted values keep theirs.
            value = text.mid(start, i - start).trimmed();
        }
        if (i < n)
            ++i; // ';'
        // A setting with an empty key, such as "=x", is read and dropped.
        if (!key.isEmpty())
            cs.m_items.append({key, value});
    }
    return cs;
}

QString ConnectionString::value(QStringView key) const
{
    for (auto it = m_items.crbegin(); it != m_items.crend(); ++it) {
        if (QStringView(it->first).compare(key, Qt::CaseInsensitive) == 0)
            return it->second;
    }
    return QString();
}

QString ConnectionString::value(std::initializer_list<QStringView> synonyms) const
{
    // Position decides, not synonym order: the latest setting that matches any synonym wins.
    for (auto it = m_items.crbegin(); it != m_items.crend(); ++it) {
        for (QStringView key : synonyms) {
            if (QStringView(it->first).compare(key, Qt::CaseInsensitive) == 0)
                return it->second;
        }
    }
    return QString();
}

bool ConnectionString::contains(QStringView key) const
{
    for (const auto &item : m_items) {
        if (QStringView(item.first).compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void ConnectionString::setValue(const QString &key, const QString &value)
{
    // Only the first match changes. For "A=1;A=2", setValue("A", "3") gives "A=3;A=2", and
    // value("A") still returns 2.
    for (auto &item : m_items) {
        if (item.first.compare(key, Qt::CaseInsensitive) == 0) {
            item.second = value;
            return;
        }
    }
    m_items.append({key, value});
}

void ConnectionString::remove(QStringView key)
{
    m_items.removeIf([key](const auto &item) { return QStringView(item.first).compare(key, Qt::CaseInsensitive) == 0; });
}

QString ConnectionString::quoteValue(const QString &value)
{
    const bool needsQuotes = value.contains(u';') || value.contains(u'=') || value.contains(u'"') ||
                             value.contains(u'\'') || (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!needsQuotes)
        return value;
    // Single quotes are used only when the value has a double quote and no single one, so nothing
    // needs doubling. Otherwise double quotes are used and doubled inside: a"b'c becomes "a""b'c".
    const QChar quote = value.contains(u'"') && !value.contains(u'\'') ? QChar(u'\'') : QChar(u'"');
    QString out = quote;
    for (const QChar c : value) {
        out += c;
        if (c == quote)
            out += c;
    }
    out += quote;
    return out;
}

QString ConnectionString::toString() const
{
    QString out;
    for (const auto &item : m_items) {
        if (!out.isEmpty())
            out += u';';
        QString key = item.first;
        // Doubling '=' matches how parse reads "==" inside a key.
        key.replace(u'=', QStringLiteral("=="));
        out += key + u'=' + quoteValue(item.second);
    }
    return out;
}

} // namespace qv::data
