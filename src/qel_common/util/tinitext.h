#pragma once

#include <QList>
#include <QPair>
#include <QString>

// An ini file held in memory: read from a text, changed, written back as a text. Sections and their
// lines keep their order; section and value names are compared without regard to case; a section name
// may hold backslashes ("\ViewSet\Columns\Grid12Title"). Lines are split at the first "=", names and
// values trimmed, lines beginning with ";" are comments and lines before the first section are ignored.
class TIniText {
public:
    using Values = QList<QPair<QString, QString>>;
    struct Section {
        QString name;
        Values values;
    };

    TIniText() = default;
    explicit TIniText(const QString &text) { setText(text); }

    void setText(const QString &text);
    // "[section]" then one "name=value" line per value, lines ended by CR LF; empty for no sections.
    QString text() const;

    const QList<Section> &sections() const { return m_sections; }
    bool sectionExists(const QString &section) const;
    // The lines of a section in their order (of every section of that name).
    Values sectionValues(const QString &section) const;
    QString readString(const QString &section, const QString &name, const QString &defaultValue = QString()) const;
    int readInteger(const QString &section, const QString &name, int defaultValue) const;
    // Replaces the value of the first line of the name, or appends a line (and the section when missing).
    void writeString(const QString &section, const QString &name, const QString &value);
    void eraseSection(const QString &section);

private:
    Section *findSection(const QString &name);
    QList<Section> m_sections;
};
