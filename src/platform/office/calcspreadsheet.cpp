#include "platform/office/calcspreadsheet.h"

#include "platform/core/programmodule.h"
#include "platform/office/calcengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace qv {

namespace {

// The installed office's version ("7.4"), from its configuration.
QByteArray officeVersion()
{
    static const QByteArray version = [] {
        QFile file(QStringLiteral(QV_OFFICE_PROGRAM_DIR) + QStringLiteral("/../share/registry/main.xcd"));
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        const QByteArray xml = file.readAll();
        const QByteArray key = "oor:name=\"ooSetupVersion\">";
        const int at = xml.indexOf(key);
        const int open = at < 0 ? -1 : xml.indexOf("<value>", at);
        const int close = open < 0 ? -1 : xml.indexOf("</value>", open);
        return close < 0 || open - at > 64 ? QByteArray() : xml.mid(open + 7, close - open - 7).trimmed();
    }();
    return version;
}

QString defaultProfileDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/office-profile");
}

// Whether a process of that id runs (one of another user counts too).
bool processRuns(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// The process id a leftover's name starts with ("<id>_…"); 0 when it starts with none.
qint64 leadingProcessId(const QString &name)
{
    bool ok = false;
    const qint64 pid = name.section(u'_', 0, 0).toLongLong(&ok);
    return ok ? pid : 0;
}

std::function<void(const QString &)> &calcDesktopOpenFailed()
{
    static std::function<void(const QString &)> handler;
    return handler;
}

std::function<void(const QString &)> calcDesktopDefaultOpener()
{
    return [](const QString &path) {
        CalcSpreadsheet::openWithDesktop(path, [](const QString &failedPath) {
            if (calcDesktopOpenFailed())
                calcDesktopOpenFailed()(failedPath);
        });
    };
}

std::function<void(const QString &)> &calcDesktopOpener()
{
    static std::function<void(const QString &)> opener = calcDesktopDefaultOpener();
    return opener;
}

} // namespace

void CalcSpreadsheet::prepareProfile(const QString &profileDir)
{
    const QString dir = profileDir + QStringLiteral("/user");
    QDir().mkpath(dir);
    QFile file(dir + QStringLiteral("/registrymodifications.xcu"));
    QByteArray xml;
    if (file.open(QIODevice::ReadOnly))
        xml = file.readAll();
    file.close();
    // The office's VBA import is set to executable code, so that layouts' macros can run.
    QList<QByteArray> items{"<item oor:path=\"/org.openoffice.Office.Calc/Filter/Import/VBA\"><prop oor:name=\"Executable\" "
                            "oor:op=\"fuse\"><value>true</value></prop></item>"};
    // An office that has not recorded its version as the last one used takes every start for the first
    // after an upgrade and runs its rendering self-tests, which costs many seconds.
    const QByteArray version = officeVersion();
    if (!version.isEmpty()) {
        items.append("<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" "
                     "oor:op=\"fuse\"><value>" + version + "</value></prop></item>");
    }
    if (!xml.contains("</oor:items>")) {
        xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
              "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
              "</oor:items>\n";
    }
    bool changed = false;
    for (const QByteArray &item : std::as_const(items)) {
        if (!xml.contains(item)) {
            xml.replace("</oor:items>", item + "\n</oor:items>");
            changed = true;
        }
    }
    if (changed && file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(xml);
}

QString CalcSpreadsheet::officeTempFolder(const QString &profileDir)
{
    const QFileInfo profile(profileDir);
    return profile.absolutePath() + QStringLiteral("/office-tmp/%1_%2").arg(QCoreApplication::applicationPid()).arg(profile.fileName());
}

void CalcSpreadsheet::removeLeftoversOfEndedPrograms(const QString &profileDir)
{
    const qint64 self = QCoreApplication::applicationPid();
    const auto leftOver = [self](qint64 pid) { return pid > 0 && pid != self && !processRuns(pid); };
    // The temporary folders ("lu….tmp" inside) of offices whose program is gone.
    const QDir temporary(QFileInfo(profileDir.isEmpty() ? defaultProfileDir() : profileDir).absolutePath() +
                         QStringLiteral("/office-tmp"));
    for (const QFileInfo &entry : temporary.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!entry.isSymLink() && entry.ownerId() == ::geteuid() && leftOver(leadingProcessId(entry.fileName())))
            QDir(entry.absoluteFilePath()).removeRecursively();
    }
    // The office makes its pipe sockets in the system's temporary folder and never removes them when it is
    // killed; the name holds the id of the program that started it.
    const QString prefix = QStringLiteral("OSL_PIPE_%1_qvoffice_").arg(::geteuid());
    QStringList folders{QStringLiteral("/tmp"), QStringLiteral("/var/tmp"), QDir::tempPath()};
    folders.removeDuplicates();
    for (const QString &folder : std::as_const(folders)) {
        const QStringList names = QDir(folder).entryList({prefix + u'*'}, QDir::System | QDir::Hidden | QDir::AllEntries);
        for (const QString &name : names) {
            const QByteArray path = QFile::encodeName(folder + u'/' + name);
            struct stat info = {};
            if (::lstat(path.constData(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == ::geteuid() &&
                leftOver(leadingProcessId(name.mid(prefix.size()))))
                ::unlink(path.constData());
        }
    }
}

CalcEngine::~CalcEngine() = default;

CalcSpreadsheet::CalcSpreadsheet(const QString &profileDir) : m_profileDir(profileDir)
{
    if (m_profileDir.isEmpty())
        m_profileDir = defaultProfileDir();
}

CalcSpreadsheet::~CalcSpreadsheet() = default;

CalcSpreadsheet &CalcSpreadsheet::shared()
{
    static CalcSpreadsheet *instance = [] {
        auto *s = new CalcSpreadsheet();
        qAddPostRoutine([] { CalcSpreadsheet::shared().shutdown(); });
        return s;
    }();
    return *instance;
}

CalcEngine &CalcSpreadsheet::engine()
{
    if (!m_engine) {
        static CreateCalcEngineFunction create = nullptr;
        if (create == nullptr) {
#ifdef QV_OFFICE_MODULE
            const QString built = QStringLiteral(QV_OFFICE_MODULE);
#else
            const QString built;
#endif
            create = reinterpret_cast<CreateCalcEngineFunction>(LoadProgramModule(
                ProgramModulePath(QStringLiteral("libqvoffice.so"), built), "qvCreateCalcEngine",
                QCoreApplication::translate("CalcSpreadsheet", "Не удалось загрузить модуль электронной таблицы \"%1\": %2"),
                QCoreApplication::translate("CalcSpreadsheet", "Модуль электронной таблицы \"%1\" не годится: %2")));
        }
        removeLeftoversOfEndedPrograms(m_profileDir);
        m_engine.reset(create(m_profileDir));
    }
    return *m_engine;
}

std::unique_ptr<Workbook> CalcSpreadsheet::newWorkbook(const QString &layoutPath)
{
    return engine().newWorkbook(layoutPath);
}

void CalcSpreadsheet::start()
{
    engine().start();
}

void CalcSpreadsheet::shutdown()
{
    // An office that was never used has nothing to end, and nothing is loaded to find that out.
    if (m_engine)
        m_engine->shutdown();
}

qint64 CalcSpreadsheet::processId() const
{
    return m_engine ? m_engine->processId() : 0;
}

QString CalcSpreadsheet::profileDir() const
{
    return m_profileDir;
}

WorkbookState CalcSpreadsheet::readFile(const QString &path, int rows, int columns)
{
    return engine().readFile(path, rows, columns);
}

QList<int> CalcSpreadsheet::readRowHeights(const QString &path, int sheet, int rows)
{
    return engine().readRowHeights(path, sheet, rows);
}

void CalcSpreadsheet::printTextDocument(const QString &path, const QString &printerName, const QString &file)
{
    engine().printTextDocument(path, printerName, file);
}

void CalcSpreadsheet::openWithDesktop(const QString &path)
{
    calcDesktopOpener()(path);
}

void CalcSpreadsheet::setDesktopOpener(std::function<void(const QString &)> opener)
{
    calcDesktopOpener() = opener ? std::move(opener) : calcDesktopDefaultOpener();
}

void CalcSpreadsheet::setDesktopOpenFailed(std::function<void(const QString &path)> handler)
{
    calcDesktopOpenFailed() = std::move(handler);
}

void CalcSpreadsheet::openWithDesktop(const QString &path, std::function<void(const QString &path)> failed)
{
    // xdg-open may stay until the program it started ends (it waits for it when no desktop environment
    // runs): the process is not waited for, and it is not owned by anything that would end it with the
    // program. Its exit status tells whether the desktop had a program for the file that worked.
    auto *process = new QProcess;
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments({path});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto reported = std::make_shared<bool>(false);
    auto report = [failed, path, reported] {
        if (*reported)
            return;
        *reported = true;
        if (failed)
            failed(path);
    };
    QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        report();
    });
    QObject::connect(process, &QProcess::finished, process, [process, report](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        if (status != QProcess::NormalExit || code != 0)
            report();
    });
    process->start();
}

CalcLayoutBuilder::~CalcLayoutBuilder() = default;

} // namespace qv
