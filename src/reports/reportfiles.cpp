#include "reports/reportfiles.h"

#include "platform/registry/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QString reportFilesWithSlash(QString path)
{
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

// Walks the relative path from base, matching each part exactly or else without regard to case.
QString reportFilesFindCaseless(const QString &base, const QString &relative)
{
    QString current = base;
    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        QDir dir(current);
        QString next = dir.filePath(part);
        if (!QFileInfo::exists(next)) {
            const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            for (const QString &entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    next = dir.filePath(entry);
                    break;
                }
            }
        }
        current = next;
    }
    return current;
}

} // namespace

QString GetReportsFolder()
{
    qv::Registry registry;
    if (registry.openKeyReadOnly(QStringLiteral("\\Software\\Quorvane\\2.0\\Application")) &&
        registry.valueExists(QStringLiteral("ReportsFolder"))) {
        const QString folder = registry.readString(QStringLiteral("ReportsFolder"));
        if (!folder.trimmed().isEmpty())
            return reportFilesWithSlash(QDir::fromNativeSeparators(folder));
    }
    return reportFilesWithSlash(QCoreApplication::applicationDirPath()) + QStringLiteral("Reports/");
}

void ResolveReportPath(const QString &FileName, QString &Path)
{
    QString name = FileName;
    name.replace(u'\\', u'/');
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    const QString folder = GetReportsFolder();
    QString relative;
    if (drive.match(name).hasMatch() || name.startsWith(QLatin1String("//"))) {
        relative = name.mid(name.lastIndexOf(u'/') + 1);
        if (relative.size() > 1 && relative.at(1) == u':')
            relative = relative.mid(2);
    } else if (name.startsWith(u'/')) {
        Path = name;
        if (!QFileInfo::exists(Path))
            Path = reportFilesFindCaseless(QStringLiteral("/"), name);
        return;
    } else {
        relative = name;
    }
    Path = folder + relative;
    if (!QFileInfo::exists(Path))
        Path = reportFilesFindCaseless(folder, relative);
}

QString ResolveReportPath(const QString &FileName)
{
    QString path;
    ResolveReportPath(FileName, path);
    return path;
}

QString ReportOutputFolder()
{
    const QString folder = reportFilesWithSlash(QDir::tempPath()) + QStringLiteral("quorvane-reports/");
    QDir().mkpath(folder);
    return folder;
}

QString ReportOutputFile(const QString &Extension, const QDateTime &Now)
{
    const QString folder = ReportOutputFolder();
    const QString stamp = QStringLiteral("Отчет(") + Now.toString(QStringLiteral("yyMMdd-hhmmsszzz"));
    for (int n = 1;; ++n) {
        const QString name = folder + stamp + (n == 1 ? QString() : u'-' + QString::number(n)) + u')' + Extension;
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        if (!file.exists())
            return name; // the folder cannot be written; the engine reports the failure when it writes
    }
}

int DeleteStaleReportOutputFiles(qint64 MaxAgeSeconds, const QDateTime &Now)
{
    QDir dir(ReportOutputFolder());
    int deleted = 0;
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &info : files) {
        if (info.lastModified().secsTo(Now) > MaxAgeSeconds && QFile::remove(info.absoluteFilePath()))
            ++deleted;
    }
    return deleted;
}
