/*
 * Loads an ini file once into a TIniText and serves every read from that copy.
 */
#include "qel_common/util/tinifile.h"

#include "qel_common/util/codepage.h"

#include <QFile>
#include <QStringDecoder>

TIniFile::TIniFile(const QString &fileName) : m_fileName(fileName)
{
    QFile file(fileName);
    // A file that cannot be opened, missing or not, leaves exists() false and no sections.
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_exists = true;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // Bytes that are not valid UTF-8 are decoded again from the original bytes as code page 1251.
    if (utf8.hasError())
        text = fromCp1251(bytes);
    m_ini.setText(text);
}

TIniFile::TIniFile(FromText, const QString &text) : m_exists(true), m_ini(text) {}

TIniFile::Values TIniFile::sectionValues(const QString &section) const
{
    return m_ini.sectionValues(section);
}

QString TIniFile::readString(const QString &section, const QString &name, const QString &defaultValue) const
{
    return m_ini.readString(section, name, defaultValue);
}
