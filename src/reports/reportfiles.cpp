/*
 * Finds report files and manages the folder that receives report output. GetReportsFolder and
 * ResolveReportPath map stored Windows-style names to local paths, falling back to a
 * case-insensitive walk. ReportOutputFolder creates or checks a private cache folder.
 * ReportOutputFile, DiscardReportOutputFile and DeleteStaleReportOutputFiles each call it before
 * creating, removing or pruning files there, and ReportFileNotOpened tells the user where an
 * unopened file lies.
 */
#include "reports/reportfiles.h"

#include "platform/core/exception.h"
#include "platform/office/calcspreadsheet.h"
#include "platform/registry/registry.h"
#include "qel_common/ui/messageboxes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ReportFilesTr {
    Q_DECLARE_TR_FUNCTIONS(ReportFiles)
};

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
        // A setting that is blank after trimming counts as absent and falls back to the program
        // folder.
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
    // Windows absolute names keep only the text after the last slash; a bare drive name such as
    // C:report.rpt has no slash, so its drive prefix is stripped, leaving report.rpt.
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
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString folder = reportFilesWithSlash(base) + QStringLiteral("quorvane-reports/");
    // chopped(1) drops the trailing slash so that mkdir and lstat name the folder itself.
    const QByteArray native = QFile::encodeName(QDir::toNativeSeparators(folder.chopped(1)));
    if (base.isEmpty() || !QDir().mkpath(base))
        throw qv::Exception(ReportFilesTr::tr("Не удалось создать папку для файлов отчётов \"%1\"").arg(QDir::toNativeSeparators(folder)));
    // Made by this user only, readable by nobody else; an existing one must be this user's own real
    // folder (not a link), or else another user could read the reports or swap a file before the
    // desktop program opens it.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw qv::Exception(ReportFilesTr::tr("Не удалось создать папку для файлов отчётов \"%1\"").arg(QDir::toNativeSeparators(folder)));
    struct stat info {};
    // lstat does not follow links, so a symbolic link fails S_ISDIR and is refused, as is a folder
    // owned by another effective user.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        throw qv::Exception(ReportFilesTr::tr("Папка для файлов отчётов \"%1\" не является папкой этого пользователя; "
                                          "отчёты в неё не записываются. Удалите её или обратитесь к администратору.")
                                .arg(QDir::toNativeSeparators(folder)));
    }
    // A folder that already exists with group or other permission bits is narrowed to 0700 rather
    // than refused.
    if ((info.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0)
        throw qv::Exception(ReportFilesTr::tr("Не удалось закрыть папку для файлов отчётов \"%1\" от других пользователей")
                                .arg(QDir::toNativeSeparators(folder)));
    return folder;
}

QString ReportOutputFile(const QString &Extension, const QDateTime &Now)
{
    const QString folder = ReportOutputFolder();
    const QString stamp = QStringLiteral("Отчет(") + Now.toString(QStringLiteral("yyMMdd-hhmmsszzz"));
    // The first name has no counter; later tries add -2, -3 and so on before the closing
    // parenthesis. The loop ends only on success or on an error other than EEXIST.
    for (int n = 1;; ++n) {
        const QString name = folder + stamp + (n == 1 ? QString() : u'-' + QString::number(n)) + u')' + Extension;
        // A new file of this user's only, never through a link.
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            throw qv::Exception(ReportFilesTr::tr("Не удалось создать файл отчёта \"%1\": %2")
                                    .arg(QDir::toNativeSeparators(name), QString::fromLocal8Bit(std::strerror(errno))));
    }
}

void DiscardReportOutputFile(const QString &Path)
{
    if (Path.isEmpty())
        return;
    QString folder;
    // If the output folder cannot be checked, nothing is removed.
    try {
        folder = ReportOutputFolder();
    } catch (const qv::Exception &) {
        return;
    }
    const QFileInfo info(Path);
    // Only a file whose absolute folder, with a slash, equals the output folder text and which is
    // not a link is removed.
    if (reportFilesWithSlash(info.absolutePath()) == folder && !info.isSymLink())
        QFile::remove(info.absoluteFilePath());
}

int DeleteStaleReportOutputFiles(qint64 MaxAgeSeconds, const QDateTime &Now)
{
    QString folder;
    try {
        folder = ReportOutputFolder();
    } catch (const qv::Exception &) {
        return 0; // the first report that needs the folder says what is wrong with it
    }
    QDir dir(folder);
    int deleted = 0;
    // Only files are listed, hidden ones included; subfolders are left alone.
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &info : files) {
        // Files older than MaxAgeSeconds count only when their removal succeeds.
        if (info.lastModified().secsTo(Now) > MaxAgeSeconds && QFile::remove(info.absoluteFilePath()))
            ++deleted;
    }
    return deleted;
}

void ReportFileNotOpened(const QString &Path)
{
    const QString folder = QFileInfo(Path).absolutePath();
    // If the user answers no, nothing else happens.
    if (!AskYesNo(ReportFilesTr::tr("Отчет сохранен в файл\n%1\nНа этом компьютере нет программы, которая открыла бы его, "
                                    "или она не смогла его открыть.\nОткрыть папку с файлом?")
                      .arg(QDir::toNativeSeparators(Path))))
        return;
    // The callback gets the folder that could not be opened, and Path is captured by value so the
    // file name is still available when the callback runs later.
    qv::CalcSpreadsheet::openWithDesktop(folder, [Path](const QString &failedFolder) {
        ShowWarning(ReportFilesTr::tr("Не удалось открыть папку\n%1\nФайл отчета: %2")
                        .arg(QDir::toNativeSeparators(failedFolder), QFileInfo(Path).fileName()));
    });
}
