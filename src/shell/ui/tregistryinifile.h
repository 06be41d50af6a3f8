#pragma once

#include "platform/registry/registry.h"

#include <QDate>
#include <QString>
#include <QTime>

// Sections and values below one key of the settings tree, in the manner of an ini file: a section is
// a subkey of the key, a value a named value of that subkey. Writes create the key and the section.
class TRegistryIniFile {
public:
    explicit TRegistryIniFile(const QString &key);

    const QString &Key() const { return m_key; }

    bool ValueExists(const QString &section, const QString &name) const;
    // The stored integer; Default when the value is missing or no number.
    int ReadInteger(const QString &section, const QString &name, int defaultValue) const;
    QString ReadString(const QString &section, const QString &name, const QString &defaultValue) const;
    void WriteInteger(const QString &section, const QString &name, int value);
    void WriteString(const QString &section, const QString &name, const QString &value);
    // Dates and times are stored as ISO text ("2026-12-13", "21:40:05.123"); a missing value or one
    // that does not parse reads as the default.
    QDate ReadDate(const QString &section, const QString &name, const QDate &defaultValue) const;
    QTime ReadTime(const QString &section, const QString &name, const QTime &defaultValue) const;
    void WriteDate(const QString &section, const QString &name, const QDate &value);
    void WriteTime(const QString &section, const QString &name, const QTime &value);
    // Booleans are stored as the integers 1 and 0; any other number reads as true, a missing value or
    // one that is no number as the default.
    bool ReadBool(const QString &section, const QString &name, bool defaultValue) const;
    void WriteBool(const QString &section, const QString &name, bool value);

private:
    QString sectionKey(const QString &section) const;

    QString m_key;
};
