/*
 * Parses an ini text into ordered sections of name/value pairs, writes it back with CR LF line
 * ends, and reads or changes values by name without regard to case. Sections with the same name
 * stay separate entries: readers merge their lines, writeString changes the first, and
 * eraseSection removes them all.
 */
#include "qel_common/util/tinitext.h"

void TIniText::setText(const QString &text)
{
    m_sections.clear();
    QString body = text;
    // A leading byte order mark is dropped so it does not become part of the first line.
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    Section *current = nullptr;
    for (QString line : body.split(u'\n')) {
        // Trimming also removes the CR of CR LF lines.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // A repeated section name adds another section instead of reopening the earlier one.
            m_sections.append({line.mid(1, line.size() - 2).trimmed(), {}});
            current = &m_sections.last();
            continue;
        }
        // Lines before the first section have no section to join and are dropped.
        if (!current)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // A line without '=' is kept as a name with an empty value, which text() writes back as
        // "name=".
        if (eq < 0)
            current->values.append({line, QString()});
        else
            current->values.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
}

QString TIniText::text() const
{
    QString out;
    for (const Section &s : m_sections) {
        out += u'[' + s.name + QStringLiteral("]\r\n");
        for (const auto &[name, value] : s.values)
            out += name + u'=' + value + QStringLiteral("\r\n");
    }
    return out;
}

TIniText::Section *TIniText::findSection(const QString &name)
{
    for (Section &s : m_sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

bool TIniText::sectionExists(const QString &section) const
{
    // findSection only searches, so calling it through a cast-away const leaves the sections
    // unchanged.
    return const_cast<TIniText *>(this)->findSection(section) != nullptr;
}

TIniText::Values TIniText::sectionValues(const QString &section) const
{
    Values out;
    for (const Section &s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            out += s.values;
    }
    return out;
}

QString TIniText::readString(const QString &section, const QString &name, const QString &defaultValue) const
{
    for (const auto &[key, value] : sectionValues(section)) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return defaultValue;
}

int TIniText::readInteger(const QString &section, const QString &name, int defaultValue) const
{
    bool ok = false;
    // A missing name reads as an empty string, which fails toInt, so missing and non-numeric
    // values both give the default.
    const int v = readString(section, name).toInt(&ok);
    return ok ? v : defaultValue;
}

void TIniText::writeString(const QString &section, const QString &name, const QString &value)
{
    Section *s = findSection(section);
    if (!s) {
        // A new section goes after every existing one.
        m_sections.append({section, {}});
        s = &m_sections.last();
    }
    for (auto &line : s->values) {
        if (line.first.compare(name, Qt::CaseInsensitive) == 0) {
            line.second = value;
            return;
        }
    }
    s->values.append({name, value});
}

void TIniText::eraseSection(const QString &section)
{
    // Removes every section of that name, not only the first.
    m_sections.removeIf([&](const Section &s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; });
}
