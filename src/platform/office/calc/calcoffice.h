#pragma once

// The office process and the UNO connection to it. Included by this folder's implementation files
// only: it pulls in the generated UNO headers.

#include "platform/core/exception.h"

#include <QLockFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <com/sun/star/frame/XDesktop.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <rtl/ustring.hxx>

#include <initializer_list>
#include <memory>

namespace qv {

namespace css = ::com::sun::star;
using ::rtl::OUString;

// A UNO sequence of the given elements (the headers' own list constructor is for the office's code).
template<typename T>
css::uno::Sequence<T> officeSequence(std::initializer_list<T> items)
{
    return css::uno::Sequence<T>(items.begin(), sal_Int32(items.size()));
}

inline OUString toOU(const QString &s)
{
    return OUString(reinterpret_cast<const sal_Unicode *>(s.utf16()), s.size());
}

inline QString fromOU(const OUString &s)
{
    return QString(reinterpret_cast<const QChar *>(s.getStr()), s.getLength());
}

css::beans::PropertyValue officeProperty(const char *name, const css::uno::Any &value);

class CalcOffice {
public:
    explicit CalcOffice(QString profileDir);
    ~CalcOffice();

    // The desktop of the running office, started first when none runs or the last one died.
    css::uno::Reference<css::frame::XDesktop> desktop();
    css::uno::Reference<css::uno::XComponentContext> context();
    void shutdown();
    qint64 processId() const;
    const QString &profileDir() const { return m_profileDir; }

    // Loads a document hidden; AsTemplate gives an unsaved copy, macros are allowed to run. A filter name
    // makes the office read the file with that import filter only.
    css::uno::Reference<css::lang::XComponent> load(const QString &url, bool asTemplate, bool readOnly,
                                                    const QString &filterName = QString());

    // Turns a UNO failure into the system's exception; when the office process died meanwhile, says so
    // and forgets the connection so that the next use starts a new process.
    // Disposed: the failure was a disposed object, which is what calls into a dying office meet.
    [[noreturn]] void fail(const css::uno::Exception &e, bool disposed);
    [[noreturn]] void failDead();
    bool alive();

private:
    void startProcess();
    void startProcessOnProfile();
    // Starts the process and connects; false when it ended or did not answer in time.
    bool tryStartProcess();
    // Removes the pipe sockets of the office that ended (it never removes them when killed) and its
    // temporary folder.
    void removeSockets();
    // Sets the profile folder the office runs on: the first of ProfileDir, ProfileDir-2, … that no other
    // program's office holds, held until the office ends.
    void claimProfile();

    QString m_profileDir;
    std::unique_ptr<QLockFile> m_profileLock;
    QString m_profileInUse;
    std::unique_ptr<QProcess> m_process;
    css::uno::Reference<css::uno::XComponentContext> m_context;
    css::uno::Reference<css::frame::XDesktop> m_desktop;
    int m_starts = 0;
    QStringList m_sockets; // the pipe sockets the running office listens on
};

// Runs F, turning UNO failures into the system's exceptions through Office.
template<typename F>
auto officeGuard(CalcOffice &office, F f) -> decltype(f())
{
    try {
        return f();
    } catch (const css::lang::DisposedException &e) {
        office.fail(e, true);
    } catch (const css::uno::Exception &e) {
        office.fail(e, false);
    }
}

} // namespace qv
