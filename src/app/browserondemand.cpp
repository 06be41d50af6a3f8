#include "app/browserondemand.h"

#include "platform/core/exception.h"
#include "shell/main/formregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {

constexpr char kModuleFile[] = "libqvbrowser.so";

using CreateWindowFunction = QWidget *(*)();

CreateWindowFunction moduleEntry()
{
    static CreateWindowFunction entry = nullptr;
    if (entry != nullptr)
        return entry;
    const QString path = BrowserModulePath();
    QLibrary module(path);
    // Every symbol is bound at once, so that a part the program lacks shows up here and not as a crash
    // in the middle of a page.
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!module.load())
        throw qv::Exception(QCoreApplication::translate("TBrowserOnDemand",
                                                        "Не удалось загрузить модуль браузера \"%1\": %2")
                                .arg(QDir::toNativeSeparators(path), module.errorString()));
    entry = reinterpret_cast<CreateWindowFunction>(module.resolve("qvCreateBrowserWindow"));
    if (entry == nullptr)
        throw qv::Exception(QCoreApplication::translate("TBrowserOnDemand",
                                                        "Модуль браузера \"%1\" не годится: %2")
                                .arg(QDir::toNativeSeparators(path), module.errorString()));
    // The module stays loaded for the rest of the run (QLibrary leaves it so).
    return entry;
}

} // namespace

void PrepareBrowserOnDemand()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void RegisterBrowserOnDemand()
{
    if (GetFormClass(QStringLiteral("TfmBrowser")))
        return;
    RegisterForm(TFormClass{QStringLiteral("TfmBrowser"), [] { return moduleEntry()(); }},
                 QString::fromUtf8(QT_TRANSLATE_NOOP("formregistry", "Интернет навигатор")));
}

QString BrowserModulePath()
{
    const QString besideProgram = QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kModuleFile));
    if (QFileInfo::exists(besideProgram))
        return besideProgram;
#ifdef QV_BROWSER_MODULE
    if (QFileInfo::exists(QStringLiteral(QV_BROWSER_MODULE)))
        return QStringLiteral(QV_BROWSER_MODULE);
#endif
    return besideProgram;
}
