/*
 * Registers a form class whose factory, when a window is first made, loads the browser module from
 * BrowserModulePath, looks up its entry function, and calls it for every window. The entry pointer
 * is cached in a static, so the module is looked up once per successful load.
 * PrepareBrowserOnDemand only sets an application attribute.
 */
#include "app/browserondemand.h"

#include "platform/core/programmodule.h"
#include "shell/main/formregistry.h"

#include <QCoreApplication>

namespace {

using CreateWindowFunction = QWidget *(*)();

// A null result leaves the cache empty, so the next window tries the load again.
CreateWindowFunction moduleEntry()
{
    static CreateWindowFunction entry = nullptr;
    if (entry == nullptr)
        entry = reinterpret_cast<CreateWindowFunction>(qv::LoadProgramModule(
            BrowserModulePath(), "qvCreateBrowserWindow",
            QCoreApplication::translate("TBrowserOnDemand", "Не удалось загрузить модуль браузера \"%1\": %2"),
            QCoreApplication::translate("TBrowserOnDemand", "Модуль браузера \"%1\" не годится: %2")));
    return entry;
}

} // namespace

void PrepareBrowserOnDemand()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void RegisterBrowserOnDemand()
{
    // An already registered class is left in place, so repeated calls register only once.
    if (GetFormClass(QStringLiteral("TfmBrowser")))
        return;
    // The lambda delays loading the module until a window is made.
    RegisterForm(TFormClass{QStringLiteral("TfmBrowser"), [] { return moduleEntry()(); }},
                 QString::fromUtf8(QT_TRANSLATE_NOOP("formregistry", "Интернет навигатор")));
}

QString BrowserModulePath()
{
#ifdef QV_BROWSER_MODULE
    return qv::ProgramModulePath(QStringLiteral("libqvbrowser.so"), QStringLiteral(QV_BROWSER_MODULE));
#else
    // Without QV_BROWSER_MODULE, the fallback location passed is an empty string.
    return qv::ProgramModulePath(QStringLiteral("libqvbrowser.so"), QString());
#endif
}
