/*
 * Maps ini-style sections and values onto the settings tree through qv::Registry. Each call builds
 * the absolute path "\key\section", opens it with a fresh Registry object and reads or writes one
 * named value. Reads open the section read-only and return the caller's default when the section
 * or the value is missing. Writes open the section with creation allowed. Dates, times and
 * booleans are built on the string and integer calls, as ISO text and as 1/0.
 */
#include "shell/ui/tregistryinifile.h"

TRegistryIniFile::TRegistryIniFile(const QString &key) : m_key(key)
{
    // Trailing backslashes are stripped so that sectionKey never doubles a separator: "Soft\App\"
    // becomes "Soft\App", and section "Grid" then gives "\Soft\App\Grid".
    while (m_key.endsWith(u'\\'))
        m_key.chop(1);
}

QString TRegistryIniFile::sectionKey(const QString &section) const
{
    QString key = m_key;
    // A key without a leading backslash gets one, which makes the path absolute; a key that
    // already has one is left as it is.
    if (!key.startsWith(u'\\'))
        key.prepend(u'\\');
    return key + u'\\' + section;
}

bool TRegistryIniFile::ValueExists(const QString &section, const QString &name) const
{
    qv::Registry registry;
    return registry.openKeyReadOnly(sectionKey(section)) && registry.valueExists(name);
}

int TRegistryIniFile::ReadInteger(const QString &section, const QString &name, int defaultValue) const
{
    qv::Registry registry;
    if (!registry.openKeyReadOnly(sectionKey(section)))
        return defaultValue;
    // Unlike ReadString, this does not check that the value exists; a missing value is left to
    // readInteger, which is given the same default.
    return registry.readInteger(name, defaultValue);
}

QString TRegistryIniFile::ReadString(const QString &section, const QString &name, const QString &defaultValue) const
{
    qv::Registry registry;
    // Presence is checked first, so the default applies only to a missing value, while a stored
    // empty string reads as empty.
    if (!registry.openKeyReadOnly(sectionKey(section)) || !registry.valueExists(name))
        return defaultValue;
    return registry.readString(name);
}

void TRegistryIniFile::WriteInteger(const QString &section, const QString &name, int value)
{
    qv::Registry registry;
    // Passing true creates the key and the section when they are missing, so the first write needs
    // no setup.
    registry.openKey(sectionKey(section), true);
    registry.writeInteger(name, value);
}

void TRegistryIniFile::WriteString(const QString &section, const QString &name, const QString &value)
{
    qv::Registry registry;
    registry.openKey(sectionKey(section), true);
    registry.writeString(name, value);
}

QDate TRegistryIniFile::ReadDate(const QString &section, const QString &name, const QDate &defaultValue) const
{
    // With an empty default, a missing value fails to parse just like text that is not in the form
    // yyyy-MM-dd, and both give the caller's default.
    const QDate value = QDate::fromString(ReadString(section, name, QString()), Qt::ISODate);
    return value.isValid() ? value : defaultValue;
}

QTime TRegistryIniFile::ReadTime(const QString &section, const QString &name, const QTime &defaultValue) const
{
    // ISODateWithMs is used for both reading and writing, so milliseconds survive a write followed
    // by a read.
    const QTime value = QTime::fromString(ReadString(section, name, QString()), Qt::ISODateWithMs);
    return value.isValid() ? value : defaultValue;
}

void TRegistryIniFile::WriteDate(const QString &section, const QString &name, const QDate &value)
{
    WriteString(section, name, value.toString(Qt::ISODate));
}

void TRegistryIniFile::WriteTime(const QString &section, const QString &name, const QTime &value)
{
    WriteString(section, name, value.toString(Qt::ISODateWithMs));
}

bool TRegistryIniFile::ReadBool(const QString &section, const QString &name, bool defaultValue) const
{
    // The default is passed as 1 or 0 so that a missing value comes back as the default; any
    // stored non-zero integer, such as 2 or -1, reads as true.
    return ReadInteger(section, name, defaultValue ? 1 : 0) != 0;
}

void TRegistryIniFile::WriteBool(const QString &section, const QString &name, bool value)
{
    WriteInteger(section, name, value ? 1 : 0);
}
