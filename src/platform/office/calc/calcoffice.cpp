#include "platform/office/calc/calcoffice.h"

#include "platform/office/calc/calcofficeengine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QUrl>

#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include <csignal>
#include <sys/prctl.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace ::com::sun::star;
using ::com::sun::star::uno::Reference;
using ::com::sun::star::uno::UNO_QUERY_THROW;

namespace qv {

namespace {

const int kOfficeStartTimeoutMs = 30000;
const int kOfficeEndTimeoutMs = 10000;
// Profiles a user's programs take side by side before a further one falls back on the first.
const int kOfficeProfiles = 8;

// The UNO environment of this process, bootstrapped once from the installed office's own files.
Reference<uno::XComponentContext> officeLocalContext()
{
    static Reference<uno::XComponentContext> context = [] {
        // The bridge writes to the office's pipe also while the office ends (the answer to terminate(),
        // releases of its objects); a write to a pipe closed by then must fail that call, not end this
        // program with SIGPIPE.
        std::signal(SIGPIPE, SIG_IGN);
        const QString program = QStringLiteral(QV_OFFICE_PROGRAM_DIR);
        rtl::Bootstrap::set(OUString("URE_MORE_TYPES"),
                            toOU(QUrl::fromLocalFile(program + QStringLiteral("/types/offapi.rdb")).toString()));
        return cppu::defaultBootstrap_InitialComponentContext(
            toOU(QUrl::fromLocalFile(program + QStringLiteral("/unorc")).toString()));
    }();
    return context;
}

// The office's pipes are Unix sockets named "OSL_PIPE_…" in the system's temporary folder (the office
// puts them there whenever that folder can be written). The office never removes them when it is
// killed, as it is when it does not end in time and with the program however that ends: the program
// notes the sockets its office listens on and removes them once the office is gone.
QStringList officePipeSockets(qint64 pid)
{
    QSet<QByteArray> inodes;
    const QByteArray fdFolder = "/proc/" + QByteArray::number(pid) + "/fd";
    const QDir fds(QString::fromLatin1(fdFolder));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        const ssize_t n = ::readlink((fdFolder + '/' + fd.toLatin1()).constData(), target, sizeof target - 1);
        const QByteArray link(target, n > 0 ? qsizetype(n) : 0);
        if (link.startsWith("socket:[") && link.endsWith(']'))
            inodes.insert(link.mid(8, link.size() - 9));
    }
    QStringList paths;
    QFile table(QStringLiteral("/proc/net/unix"));
    if (inodes.isEmpty() || !table.open(QIODevice::ReadOnly))
        return paths;
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 8 && inodes.contains(fields.at(6)) && fields.at(7).contains("/OSL_PIPE_"))
            paths << QFile::decodeName(fields.at(7));
    }
    paths.removeDuplicates();
    return paths;
}

// Whether the disk that holds the folder has (next to) no space left: what an office that ended at its
// start on it ran out of.
bool diskFull(const QString &folder)
{
    struct statvfs info = {};
    QString existing = folder;
    while (!QFileInfo::exists(existing) && QFileInfo(existing).path() != existing)
        existing = QFileInfo(existing).path();
    if (::statvfs(QFile::encodeName(existing).constData(), &info) != 0)
        return false;
    return quint64(info.f_bavail) * quint64(info.f_frsize) < 1024 * 1024;
}

} // namespace

beans::PropertyValue officeProperty(const char *name, const uno::Any &value)
{
    beans::PropertyValue p;
    p.Name = OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

CalcOffice::CalcOffice(QString profileDir) : m_profileDir(std::move(profileDir)) {}

CalcOffice::~CalcOffice()
{
    shutdown();
}

qint64 CalcOffice::processId() const
{
    return m_process && m_process->state() != QProcess::NotRunning ? m_process->processId() : 0;
}

bool CalcOffice::alive()
{
    if (!m_process)
        return false;
    m_process->waitForFinished(0);
    return m_process->state() == QProcess::Running;
}

// Only one office runs on a profile: an office started on a profile that another one runs on hands its
// work to that one and ends at once, so a second program of the same user (its cache folder and so its
// profile are the same) would lose its office to the first one's and its documents with it. Each office
// holds its profile with a lock file; one that another program's running office holds is left to it and
// the next one is taken. The lock of a program that died is taken over (the lock file names its process).
void CalcOffice::claimProfile()
{
    m_profileInUse = m_profileDir;
    QDir().mkpath(QFileInfo(m_profileDir).absolutePath());
    for (int n = 1; n <= kOfficeProfiles; ++n) {
        const QString dir = n == 1 ? m_profileDir : m_profileDir + QStringLiteral("-%1").arg(n);
        auto lock = std::make_unique<QLockFile>(dir + QStringLiteral(".lock"));
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            m_profileLock = std::move(lock);
            m_profileInUse = dir;
            return;
        }
        // A folder where no lock can be made at all: the profile is used without one, as before.
        if (lock->error() != QLockFile::LockFailedError)
            return;
    }
}

void CalcOffice::startProcess()
{
    shutdown();
    claimProfile();
    // A profile this start makes is removed again when the start fails: a half-made profile would be
    // taken for a made one by the next start.
    const bool freshProfile = !QFileInfo::exists(m_profileInUse);
    try {
        startProcessOnProfile();
    } catch (...) {
        if (freshProfile) {
            if (m_process) {
                m_process->kill();
                m_process->waitForFinished(kOfficeEndTimeoutMs);
                m_process.reset();
                removeSockets();
            }
            QDir(m_profileInUse).removeRecursively();
        }
        throw;
    }
}

void CalcOffice::startProcessOnProfile()
{
    CalcSpreadsheet::prepareProfile(m_profileInUse);
    // A fresh profile makes the office set it up and ask to be started again (exit code 81).
    for (int attempt = 0;; ++attempt) {
        if (tryStartProcess())
            return;
        if (attempt == 0 && m_process && m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 81) {
            m_process.reset();
            continue;
        }
        const bool died = m_process && m_process->state() == QProcess::NotRunning;
        if (m_process) {
            if (!died)
                m_sockets = officePipeSockets(m_process->processId());
            m_process->kill();
            m_process->waitForFinished(kOfficeEndTimeoutMs);
            m_process.reset();
            removeSockets();
        }
        if (died && diskFull(m_profileInUse)) {
            throw Exception(QCoreApplication::translate("CalcSpreadsheet", "Офисный пакет завершился при запуске: на диске нет места "
                                                                           "для его профиля \"%1\"")
                                .arg(QDir::toNativeSeparators(m_profileInUse)));
        }
        throw Exception(died ? QCoreApplication::translate("CalcSpreadsheet", "Офисный пакет завершился при запуске")
                             : QCoreApplication::translate("CalcSpreadsheet", "Офисный пакет не ответил при запуске за 30 секунд"));
    }
}

bool CalcOffice::tryStartProcess()
{
    const QString pipe = QStringLiteral("qvoffice_%1_%2_%3").arg(QCoreApplication::applicationPid()).arg(quintptr(this), 0, 16).arg(++m_starts);
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(QStringLiteral(QV_OFFICE_PROGRAM_DIR) + QStringLiteral("/soffice.bin"));
    m_process->setArguments({QStringLiteral("--headless"), QStringLiteral("--invisible"), QStringLiteral("--norestore"),
                             QStringLiteral("--nologo"), QStringLiteral("--nodefault"), QStringLiteral("--nolockcheck"),
                             QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(m_profileInUse).toString(),
                             QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipe)});
    // The office's temporary files go to a folder of this program's own, which the next start of the
    // program clears should the office be killed (CalcSpreadsheet::removeLeftoversOfEndedPrograms).
    const QString temporary = CalcSpreadsheet::officeTempFolder(m_profileInUse);
    if (QDir().mkpath(temporary))
        QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    m_process->setProcessEnvironment(environment);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    // The office ends with the program, however the program ends.
    m_process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process->start();
    if (!m_process->waitForStarted(kOfficeStartTimeoutMs)) {
        m_process.reset();
        throw Exception(QCoreApplication::translate("CalcSpreadsheet", "Не удалось запустить офисный пакет: %1").arg(QStringLiteral(QV_OFFICE_PROGRAM_DIR)));
    }

    Reference<uno::XComponentContext> local = officeLocalContext();
    Reference<bridge::XUnoUrlResolver> resolver(
        local->getServiceManager()->createInstanceWithContext(OUString("com.sun.star.bridge.UnoUrlResolver"), local),
        UNO_QUERY_THROW);
    const OUString url = toOU(QStringLiteral("uno:pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipe));
    QDeadlineTimer deadline(kOfficeStartTimeoutMs);
    while (true) {
        try {
            m_context.set(resolver->resolve(url), UNO_QUERY_THROW);
            break;
        } catch (const connection::NoConnectException &) {
        }
        if (!alive() || deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    m_desktop.set(m_context->getServiceManager()->createInstanceWithContext(OUString("com.sun.star.frame.Desktop"), m_context),
                  UNO_QUERY_THROW);
    m_sockets = officePipeSockets(m_process->processId());
    return true;
}

void CalcOffice::removeSockets()
{
    // Only once the office is gone: a socket of a running office is its own.
    if (m_process)
        return;
    for (const QString &path : std::as_const(m_sockets)) {
        const QFileInfo info(path);
        if (info.exists() && !info.isDir() && !info.isFile() && info.ownerId() == ::geteuid())
            QFile::remove(path);
    }
    m_sockets.clear();
    if (!m_profileInUse.isEmpty())
        QDir(CalcSpreadsheet::officeTempFolder(m_profileInUse)).removeRecursively();
}

uno::Reference<frame::XDesktop> CalcOffice::desktop()
{
    if (!m_desktop.is() || !alive()) {
        try {
            startProcess();
        } catch (const uno::Exception &e) {
            if (m_process) {
                m_process->kill();
                m_process->waitForFinished(kOfficeEndTimeoutMs);
                m_process.reset();
            }
            removeSockets();
            m_desktop.clear();
            m_context.clear();
            throw Exception(QCoreApplication::translate("CalcSpreadsheet", "Не удалось подключиться к офисному пакету: %1").arg(fromOU(e.Message)));
        }
    }
    return m_desktop;
}

uno::Reference<uno::XComponentContext> CalcOffice::context()
{
    desktop();
    return m_context;
}

void CalcOffice::shutdown()
{
    if (m_desktop.is() && alive()) {
        try {
            m_desktop->terminate();
        } catch (const uno::Exception &) {
            // The office may drop the connection while it ends.
        }
    }
    m_desktop.clear();
    m_context.clear();
    if (m_process) {
        if (!m_process->waitForFinished(kOfficeEndTimeoutMs)) {
            m_process->kill();
            m_process->waitForFinished(kOfficeEndTimeoutMs);
        }
        m_process.reset();
    }
    removeSockets();
    // The profile is free for another program once its office is gone.
    m_profileLock.reset();
    m_profileInUse.clear();
}

void CalcOffice::failDead()
{
    m_desktop.clear();
    m_context.clear();
    if (m_process) {
        m_process->waitForFinished(1000);
        m_process.reset();
    }
    removeSockets();
    throw Exception(QCoreApplication::translate("CalcSpreadsheet", "Процесс офисного пакета завершился аварийно; документ не сформирован. "
                               "При следующем запуске офисный пакет будет запущен заново"));
}

void CalcOffice::fail(const uno::Exception &e, bool disposed)
{
    if (!alive())
        failDead();
    if (disposed && m_process) {
        // A call into a dying office meets a disposed bridge before the process is reaped.
        m_process->waitForFinished(2000);
        if (!alive())
            failDead();
    }
    throw Exception(QCoreApplication::translate("CalcSpreadsheet", "Ошибка офисного пакета: %1").arg(fromOU(e.Message)));
}

uno::Reference<lang::XComponent> CalcOffice::load(const QString &url, bool asTemplate, bool readOnly, const QString &filterName)
{
    Reference<frame::XComponentLoader> loader(desktop(), UNO_QUERY_THROW);
    uno::Sequence<beans::PropertyValue> args = officeSequence<beans::PropertyValue>({
        officeProperty("Hidden", uno::Any(true)),
        officeProperty("AsTemplate", uno::Any(asTemplate)),
        officeProperty("ReadOnly", uno::Any(readOnly)),
        officeProperty("MacroExecutionMode", uno::Any(document::MacroExecMode::ALWAYS_EXECUTE_NO_WARN)),
    });
    if (!filterName.isEmpty()) {
        args.realloc(args.getLength() + 1);
        args.getArray()[args.getLength() - 1] = officeProperty("FilterName", uno::Any(toOU(filterName)));
    }
    return loader->loadComponentFromURL(toOU(url), OUString("_blank"), 0, args);
}

} // namespace qv

// The module's entry (calcengine.h).
qv::CalcEngine *qvCreateCalcEngine(const QString &profileDir)
{
    return new qv::CalcOfficeEngine(profileDir);
}
