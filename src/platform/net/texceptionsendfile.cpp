#include "platform/net/texceptionsendfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>

namespace qv {

void TExceptionSendFile::Assign(const TExceptionSendKind &Source)
{
    TExceptionSendKind::Assign(Source);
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
    folder.replace(doubled, QStringLiteral("/"));
    return folder;
}

void TExceptionSendFile::Send(const QByteArray &Data)
{
    const QString folder = Folder();
    if (!QDir().mkpath(folder))
        throw ReportFileException(
            QCoreApplication::translate("TExceptionSendFile", "Не удалось создать каталог %1").arg(folder));
    QSaveFile file(folder + ReportFileName());
    if (!file.open(QIODevice::WriteOnly) || file.write(Data) != Data.size() || !file.commit())
        throw ReportFileException(QCoreApplication::translate("TExceptionSendFile",
                                                              "Не удалось записать файл %1: %2")
                                      .arg(file.fileName(), file.errorString()));
}

} // namespace qv
