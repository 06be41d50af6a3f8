/*
 * Writes the error report as a file into a configured folder. Folder() turns Path into a
 * normalized folder path, expanding the macro through the manager's GetReportProgramFolder().
 * Send() then creates that folder and writes the bytes under ReportFileName().
 */
#include "platform/net/texceptionsendfile.h"

#include "platform/core/filereplacement.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

namespace qv {

void TExceptionSendFile::Assign(const TExceptionSendKind &Source)
{
    TExceptionSendKind::Assign(Source);
    // When Source is another kind of destination, only Active is copied.
    if (const auto *file = dynamic_cast<const TExceptionSendFile *>(&Source))
        Path = file->Path;
}

QString TExceptionSendFile::Folder() const
{
    QString folder = Path;
    const QString macro = QStringLiteral("$APPDIR");
    if (folder.contains(macro, Qt::CaseInsensitive)) {
        QString programFolder = Manager().GetReportProgramFolder();
        if (!programFolder.endsWith(u'/'))
            programFolder += u'/';
        folder.replace(macro, programFolder, Qt::CaseInsensitive);
    }
    folder.replace(u'\\', u'/');
    folder += u'/';
    static const QRegularExpression doubled(QStringLiteral("//+"));
    // Example: Path "$appdir\logs" with program folder "C:/Prog" gives "C:/Prog/\logs", then
    // "C:/Prog//logs" and "C:/Prog//logs/", and after collapsing "C:/Prog/logs/".
    folder.replace(doubled, QStringLiteral("/"));
    return folder;
}

void TExceptionSendFile::Send(const QByteArray &Data)
{
    const QString folder = Folder();
    if (!QDir().mkpath(folder))
        throw ReportFileException(
            QCoreApplication::translate("TExceptionSendFile", "Не удалось создать каталог %1").arg(folder));
    const QString fileName = folder + ReportFileName();
    try {
        writeFileWhole(fileName, Data);
    } catch (const Exception &e) {
        // The message is kept, but the type becomes ReportFileException, so every failure of this
        // destination arrives as one exception type.
        throw ReportFileException(e.message());
    }
}

} // namespace qv
