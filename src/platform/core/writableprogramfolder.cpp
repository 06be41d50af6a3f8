/*
 * Prefers the program's folder when it can be written, else Qt's per-user application data
 * location or, when that is empty, a fixed folder under home, which is created without checking
 * the result.
 */
#include "platform/core/writableprogramfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qv {

QString WritableProgramFolder()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QFileInfo info(programFolder);
    if (info.isDir() && info.isWritable())
        return programFolder;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.local/share/Quorvane");
    QDir().mkpath(folder);
    return folder;
}

} // namespace qv
