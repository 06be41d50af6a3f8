#include "shell/ui/filedialogfolder.h"

#include "shell/ui/filedialogshown.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace {

QString &lastFolder()
{
    static QString folder;
    return folder;
}

// The folder the last dialog was started in by this rule: Qt shows it again to a dialog given no
// folder (it keeps the folder its last dialog showed), which then is no folder of the caller's.
QString &lastStart()
{
    static QString folder;
    return folder;
}

const char *const WatchedProperty = "qvStartFolderWatched";

void startInFolder(QFileDialog *dialog)
{
    if (dialog->property(WatchedProperty).toBool())
        return;
    dialog->setProperty(WatchedProperty, true);
    const QString shown = QDir(dialog->directory()).canonicalPath();
    if (shown == QDir::current().canonicalPath() || (!lastStart().isEmpty() && shown == lastStart())) {
        dialog->setDirectory(FileDialogStartFolder());
        lastStart() = QDir(dialog->directory()).canonicalPath();
    }
    QPointer<QFileDialog> guarded(dialog);
    QObject::connect(dialog, &QDialog::accepted, dialog, [guarded] {
        if (!guarded)
            return;
        const QStringList chosen = guarded->selectedFiles();
        QString folder;
        if (guarded->fileMode() == QFileDialog::Directory && !chosen.isEmpty())
            folder = chosen.constFirst();
        else if (!chosen.isEmpty())
            folder = QFileInfo(chosen.constFirst()).absolutePath();
        else
            folder = guarded->directory().absolutePath();
        if (QFileInfo(folder).isDir())
            lastFolder() = folder;
    });
}

} // namespace

QString FileDialogStartFolder()
{
    const QString &folder = lastFolder();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void InstallFileDialogStartFolder()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    OnEveryFileDialogShown(startInFolder);
}
