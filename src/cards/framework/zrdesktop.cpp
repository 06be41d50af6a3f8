/*
 * Routes links and files to the desktop through two replaceable hooks kept in function-local
 * statics. OpenThroughDesktop and ChooseApplicationFor each use the hook when it is set. Otherwise
 * the opener falls back to QDesktopServices, and the chooser falls back to the desktop portal over
 * the session D-Bus. The Set functions swap a hook in and hand back the one they replaced, so a
 * test can restore it afterwards.
 */
#include "cards/framework/zrdesktop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDesktopServices>
#include <QFile>
#include <QVariantMap>

namespace {

TDesktopOpener &zrDesktopOpener()
{
    // Created on first use and empty at first, so the desktop's own route is taken until a
    // replacement is set.
    static TDesktopOpener opener;
    return opener;
}

TDesktopChooser &zrDesktopChooser()
{
    static TDesktopChooser chooser;
    return chooser;
}

// The portal's OpenFile with "ask": the desktop shows its application chooser. The file goes over as
// an open descriptor, read-only; the portal never receives a command line.
bool zrDesktopPortalChooser(const QString &Path)
{
    static const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    QDBusConnection bus = QDBusConnection::sessionBus();
    // False with no session bus or no registered portal service, so callers can tell that nobody
    // was asked.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service).value())
        return false;
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/portal/desktop"),
                                                       QStringLiteral("org.freedesktop.portal.OpenURI"),
                                                       QStringLiteral("OpenFile"));
    QVariantMap options;
    options.insert(QStringLiteral("ask"), true);
    // The empty string is the parent window argument. The QFile stays open until the blocking call
    // below returns, so the descriptor handed over is still valid when the message is sent.
    call << QString() << QVariant::fromValue(QDBusUnixFileDescriptor(file.handle())) << options;
    // Blocks for up to 10000 ms. Only a normal reply counts as success, so an error reply or a
    // timeout gives false.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

TDesktopOpener SetDesktopOpener(TDesktopOpener Opener)
{
    return std::exchange(zrDesktopOpener(), std::move(Opener));
}

TDesktopChooser SetDesktopChooser(TDesktopChooser Chooser)
{
    return std::exchange(zrDesktopChooser(), std::move(Chooser));
}

bool OpenThroughDesktop(const QUrl &Url)
{
    if (zrDesktopOpener())
        return zrDesktopOpener()(Url);
    return QDesktopServices::openUrl(Url);
}

bool ChooseApplicationFor(const QString &Path)
{
    if (zrDesktopChooser())
        return zrDesktopChooser()(Path);
    return zrDesktopPortalChooser(Path);
}
