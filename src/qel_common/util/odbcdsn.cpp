// The ODBC data-source writer of the utilities: edits the unixODBC ini files in place, keeping every
// other line as it was.

#include "qel_common/ui/messageboxes.h"
#include "qel_common/util/utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

// A minimal ini text: sections of "key = value" lines; comments and other lines are kept.
class IniText {
public:
    // A missing file counts as success with no lines, so a later save creates it. Only a file that
    // exists but cannot be opened gives false.
    bool load(const QString &fileName)
    {
        QFile f(fileName);
        if (!f.exists())
            return true;
        if (!f.open(QIODevice::ReadOnly))
            return false;
        // Splitting after the final newline leaves an empty last piece. Dropping it here, and
        // adding the newline back in save, keeps a load and save round trip from adding a blank
        // line each time.
        m_lines = QString::fromUtf8(f.readAll()).split(u'\n');
        if (!m_lines.isEmpty() && m_lines.last().isEmpty())
            m_lines.removeLast();
        return true;
    }

    // Truncates the file and rewrites it whole. It gives false when the file cannot be opened or
    // fewer bytes than the text were written.
    bool save(const QString &fileName) const
    {
        QFile f(fileName);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        const QByteArray bytes = (m_lines.join(u'\n') + u'\n').toUtf8();
        return f.write(bytes) == bytes.size();
    }

    bool hasSection(const QString &section) const { return sectionLine(section) >= 0; }

    // The text after the first '=' on the key's line, trimmed; a missing section or key gives an
    // empty string.
    QString value(const QString &section, const QString &key) const
    {
        const int line = keyLine(section, key);
        return line < 0 ? QString() : m_lines.at(line).mid(m_lines.at(line).indexOf(u'=') + 1).trimmed();
    }

    // An existing key's whole line is replaced by "key = value", so its former spacing is lost. A
    // missing section is added at the end of the file, after a blank line unless the file is empty
    // or already ends with one.
    void setValue(const QString &section, const QString &key, const QString &value)
    {
        const QString text = key + QStringLiteral(" = ") + value;
        const int line = keyLine(section, key);
        if (line >= 0) {
            m_lines[line] = text;
            return;
        }
        int s = sectionLine(section);
        if (s < 0) {
            if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
                m_lines << QString();
            m_lines << u'[' + section + u']';
            s = int(m_lines.size()) - 1;
        }
        // After the section's last key line.
        int insertAt = s + 1;
        for (int i = s + 1; i < m_lines.size() && !m_lines.at(i).trimmed().startsWith(u'['); ++i)
            if (m_lines.at(i).contains(u'='))
                insertAt = i + 1;
        m_lines.insert(insertAt, text);
    }

    // Only the first matching line of the section is removed.
    void removeValue(const QString &section, const QString &key)
    {
        const int line = keyLine(section, key);
        if (line >= 0)
            m_lines.removeAt(line);
    }

private:
    // The first header whose name, trimmed inside the brackets, equals the section name without
    // regard to case, e.g. "[ MyDsn ]" for "mydsn"; -1 when there is none.
    int sectionLine(const QString &section) const
    {
        for (int i = 0; i < m_lines.size(); ++i) {
            const QString t = m_lines.at(i).trimmed();
            if (t.startsWith(u'[') && t.endsWith(u']') &&
                t.mid(1, t.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    // Searches only up to the next line that starts with '['. Because the test needs eq > 0, a
    // line that begins with '=' never matches any key.
    int keyLine(const QString &section, const QString &key) const
    {
        const int s = sectionLine(section);
        if (s < 0)
            return -1;
        for (int i = s + 1; i < m_lines.size(); ++i) {
            const QString t = m_lines.at(i).trimmed();
            if (t.startsWith(u'['))
                break;
            const qsizetype eq = t.indexOf(u'=');
            if (eq > 0 && t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    QStringList m_lines;
};

// ODBCSYSINI chooses the folder of the system-wide ini files; when it is unset or empty, /etc is
// used.
QString systemIniFolder()
{
    const QString dir = qEnvironmentVariable("ODBCSYSINI");
    return dir.isEmpty() ? QStringLiteral("/etc") : dir;
}

// A system DSN goes to odbc.ini in the system folder. A user DSN goes to the file named by
// ODBCINI, else to .odbc.ini in the home folder.
QString dataSourceFile(bool systemDsn)
{
    if (systemDsn)
        return systemIniFolder() + QStringLiteral("/odbc.ini");
    const QString userFile = qEnvironmentVariable("ODBCINI");
    return userFile.isEmpty() ? QDir::homePath() + QStringLiteral("/.odbc.ini") : userFile;
}

const QString kDriverName = QStringLiteral("FreeTDS");

} // namespace

// Adds or updates a FreeTDS data source in the chosen ini file and lists it under "ODBC Data
// Sources". Every failure is shown as a warning and nothing is returned, so callers cannot tell
// success from failure.
void RegisterSqlServerDsn(const QString &dsn, const QString &server, const QString &database, const QString &lastUser,
                          const QString &description, bool trusted, bool systemDsn, bool overwrite)
{
    const QString caption = QStringLiteral("Warning");
    // The driver: its entry in the driver list, else the library's usual place.
    QString driver = GetSystemFolder() + QStringLiteral("/odbc/libtdsodbc.so");
    IniText drivers;
    const QString driversFile = systemIniFolder() + QStringLiteral("/odbcinst.ini");
    // Without the driver list file nothing is written and the user is told ODBC is missing.
    if (!QFileInfo::exists(driversFile)) {
        ShowWarning(QStringLiteral("ODBC not installed"), caption);
        return;
    }
    // The FreeTDS section's Driver value replaces the default library path only when it is present
    // and non-empty.
    if (drivers.load(driversFile) && drivers.hasSection(kDriverName) &&
        !drivers.value(kDriverName, QStringLiteral("Driver")).isEmpty())
        driver = drivers.value(kDriverName, QStringLiteral("Driver"));

    const QString fileName = dataSourceFile(systemDsn);
    IniText sources;
    // A missing data-source file loads as empty and is created on save; only an unreadable
    // existing file stops here.
    if (!sources.load(fileName)) {
        ShowWarning(QStringLiteral("ODBC not installed"), caption);
        return;
    }
    // With overwrite, an existing section is updated in place. Keys not set below, such as an
    // earlier Description when the new one is empty, stay as they were.
    if (!overwrite && sources.hasSection(dsn)) {
        ShowWarning(QStringLiteral("The DSN %1 already exists").arg(dsn), caption);
        return;
    }
    sources.setValue(dsn, QStringLiteral("Driver"), driver);
    sources.setValue(dsn, QStringLiteral("DataBase"), database);
    sources.setValue(dsn, QStringLiteral("LastUser"), lastUser);
    sources.setValue(dsn, QStringLiteral("Server"), server);
    if (!description.isEmpty())
        sources.setValue(dsn, QStringLiteral("Description"), description);
    // Removing the key when the connection is not trusted keeps an earlier "Yes" from surviving an
    // overwrite.
    if (trusted)
        sources.setValue(dsn, QStringLiteral("Trusted_Connection"), QStringLiteral("Yes"));
    else
        sources.removeValue(dsn, QStringLiteral("Trusted_Connection"));
    // The DSN name is the key and the driver name the value in the list of data sources.
    sources.setValue(QStringLiteral("ODBC Data Sources"), dsn, kDriverName);
    // The file is saved once, after all changes, so a failed save leaves it as it was on disk only
    // if nothing was written.
    if (!sources.save(fileName))
        ShowWarning(QStringLiteral("Can not create new registry key: %1 [%2]").arg(fileName, dsn), caption);
}
