#pragma once

#include "qel_common/util/tinitext.h"

#include <QList>
#include <QPair>
#include <QString>

// An ini file read whole: "[section]" headers and "name=value" lines (split at the first "="; name and
// value trimmed; lines beginning with ";" are comments). Section and value names are compared without
// regard to case. The file is read as UTF-8, or as code page 1251 when it is not valid UTF-8. A missing
// file reads as empty.
class TIniFile {
public:
    using Values = TIniText::Values;

    explicit TIniFile(const QString &fileName);
    // An ini text held in memory instead of a file (fileName() empty, exists() true).
    struct FromText {};
    TIniFile(FromText, const QString &text);

    const QString &fileName() const { return m_fileName; }
    bool exists() const { return m_exists; }
    // The lines of a section in their order.
    Values sectionValues(const QString &section) const;
    QString readString(const QString &section, const QString &name, const QString &defaultValue = QString()) const;

private:
    QString m_fileName;
    bool m_exists = false;
    TIniText m_ini;
};
