/*
 * Picks a module's path and loads it through QLibrary, answering one resolved entry function. The
 * path is looked up first beside the running program, then at the build's location. A failed load
 * or a missing entry becomes an Exception built from the caller's texts.
 */
#include "platform/core/programmodule.h"

#include "platform/core/exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace qv {

QString ProgramModulePath(const QString &fileName, const QString &builtPath)
{
    const QString besideProgram = QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
    if (QFileInfo::exists(besideProgram))
        return besideProgram;
    if (!builtPath.isEmpty() && QFileInfo::exists(builtPath))
        return builtPath;
    // When neither file exists the path beside the program is still answered, so the load error
    // names where the module belongs.
    return besideProgram;
}

QFunctionPointer LoadProgramModule(const QString &path, const char *entry, const QString &notLoaded,
                                   const QString &notAModule)
{
    QLibrary module(path);
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!module.load())
        throw Exception(notLoaded.arg(QDir::toNativeSeparators(path), module.errorString()));
    const QFunctionPointer function = module.resolve(entry);
    if (function == nullptr)
        throw Exception(notAModule.arg(QDir::toNativeSeparators(path), module.errorString()));
    // QLibrary leaves the module loaded when the object goes.
    return function;
}

} // namespace qv
