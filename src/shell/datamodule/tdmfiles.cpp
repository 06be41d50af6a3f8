// The data module's file services: saving binary values of instances into files, and the page-template
// copy.

#include "shell/datamodule/tdm.h"

#include "platform/data/datasets/query.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/util/econverterror.h"
#include "qel_common/util/utils.h"
#include "shell/admin/tfmsavefiles.h"
#include "shell/datamodule/tpagetemplatecopy.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>

namespace {

// Gives the file's messages a static tr() whose translation context is Tdm, so they are translated
// along with the rest of the Tdm class rather than under a context of their own.
struct DmFilesText {
    Q_DECLARE_TR_FUNCTIONS(Tdm)
};

const QStringList &inFileSqlLines()
{
    // Built once, on the first call, as a function-local static. SaveInstanceFiles copies the list
    // and replaces element 3, the IdInstance condition, so these four lines must stay in this
    // order.
    static const QStringList lines{QStringLiteral("SELECT p.IdBaseAttrib, p.IdInstance, p.FileName, b.BaseAttribAlias, b.IdBaseType"),
                                   QStringLiteral("FROM vw_MD_InFile p, vw_MD_BaseAttribs b"),
                                   QStringLiteral("WHERE b.idBaseAttrib = p.IdBaseAttrib"),
                                   QStringLiteral("AND IdInstance = 0")};
    return lines;
}

} // namespace

void Tdm::createFileDataSets()
{
    // Parented to this data module, so Qt deletes the query together with the module.
    spMDInFile = new qv::data::Query(this);
    spMDInFile->setObjectName(QStringLiteral("spMDInFile"));
    spMDInFile->setConnection(&m_connection);
    spMDInFile->setParamCheck(false);
    spMDInFile->setSql(inFileSqlLines());
    spMDInFile->setReadOnly(true);
    // Folder selection goes through this callable rather than a direct dialog call.
    // QFileDialog::getExistingDirectory returns an empty string on cancel, and SaveInstanceFiles
    // treats that as the user giving up.
    ChooseFolder = [](const QString &Title) {
        return QFileDialog::getExistingDirectory(QApplication::activeWindow(), Title, QString());
    };
}

void Tdm::SaveInstanceFiles(const QStringList &Ids)
{
    // An empty selection returns before the query is touched or any dialog is shown.
    if (Ids.isEmpty())
        return;
    // Only numbers reach the statement.
    QStringList numbers;
    for (const QString &id : Ids) {
        bool ok = false;
        // Each id is trimmed and re-formatted before use. For example, " 42 " becomes 42 and "007"
        // becomes 7. An entry such as "4a" throws EConvertError quoting the text exactly as the
        // caller gave it.
        const int number = id.trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(DmFilesText::tr("'%1' не является целым числом").arg(id));
        numbers << QString::number(number);
    }
    spMDInFile->close();
    QStringList sql = inFileSqlLines();
    // With Ids {"12", "7"}, the condition reads AND p.IdInstance IN (12,7).
    sql[3] = QStringLiteral("AND p.IdInstance IN (") + numbers.join(u',') + u')';
    // The files are written, and their overwrite questions asked, in a fixed order: the server's own
    // order of a join changes with its plan.
    sql << QStringLiteral("ORDER BY p.IdInstance, p.IdBaseAttrib");
    spMDInFile->setSql(sql);
    spMDInFile->open();
    // Closes the query on every exit after open: the early returns, the rethrown failure and any
    // other exception.
    struct CloseFiles {
        qv::data::Query *query;
        ~CloseFiles() { query->close(); }
    } closeFiles{spMDInFile};
    // With no matching rows, the user gets a warning and is never asked for a folder.
    if (spMDInFile->isEmpty()) {
        ShowWarning(DmFilesText::tr("В выбранных экземплярах отсутствуют бинарные данные"));
        return;
    }
    const QString folder = ChooseFolder(DmFilesText::tr("Выберите каталог для сохрания данных"));
    if (folder.isEmpty())
        return;
    // The form takes the open query's rows. For each file it calls back into LoadAttributeData to
    // write one attribute's data into the stream, passing a size of 0 and an empty checksum.
    TfmSaveFiles form(
        *spMDInFile,
        [this](int IdInstance, const QString &AttribAlias, QIODevice &Stream, const TDataProgressEvent &Progress) {
            LoadAttributeData(IdInstance, AttribAlias, Stream, 0, QByteArray(), Progress);
        },
        QApplication::activeWindow());
    form.FolderPath = AddBackslash(folder);
    form.exec();
    // Failure is an exception pointer. When set, it is rethrown once exec returns, so the error
    // reaches this method's caller, and closeFiles still closes the query while the stack unwinds.
    if (form.Failure)
        std::rethrow_exception(form.Failure);
}

int Tdm::CopyPageTemplate(int IdTemplate, const QString &NewName, const QString &NewAlias)
{
    // The new template's id, as reported by the copier, is returned unchanged.
    return m_pageCopy->CopyPageTemplate(IdTemplate, NewName, NewAlias);
}
