#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace qv::data {

// A connection string of the OLE DB form: "Provider=...;Data Source=host,port;Initial Catalog=db;
// User ID=u;Password=p". Keys are compared without regard to case; a value that holds ";", "=", a quote
// or blanks at either end is enclosed in quotes, the quote doubled inside ("a;b" -> "\"a;b\"").
class ConnectionString {
public:
    ConnectionString() = default;

    // Throws DataError for an unterminated quoted value.
    static ConnectionString parse(const QString &text);

    // The value of the last setting named by key (or by any of several synonyms), empty when absent.
    QString value(QStringView key) const;
    QString value(std::initializer_list<QStringView> synonyms) const;
    bool contains(QStringView key) const;
    void setValue(const QString &key, const QString &value);
    void remove(QStringView key);

    const QList<std::pair<QString, QString>> &items() const { return m_items; }
    QString toString() const;

    // The value written as the form requires (quoted when needed).
    static QString quoteValue(const QString &value);

private:
    QList<std::pair<QString, QString>> m_items;
};

} // namespace qv::data
