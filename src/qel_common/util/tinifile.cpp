#include "qel_common/util/tinifile.h"

#include "qel_common/util/codepage.h"

#include <QFile>
#include <QStringDecoder>

TIniFile::TIniFile(const QString &fileName) : m_fileName(fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_exists = true;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = fromCp1251(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    Section *current = nullptr;
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            m_sections.append({line.mid(1, line.size() - 2).trimmed(), {}});
            current = &m_sections.last();
            continue;
        }
        if (!current)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            current->values.append({line, QString()});
        else
            current->values.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
}

TIniFile::Values TIniFile::sectionValues(const QString &section) const
{
    Values out;
    for (const Section &s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            out += s.values;
    }
    return out;
}

QString TIniFile::readString(const QString &section, const QString &name, const QString &defaultValue) const
{
    for (const auto &[key, value] : sectionValues(section)) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return defaultValue;
}
