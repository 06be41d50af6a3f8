/*
 * Save-as action for grids and tree lists. ExecuteControl asks for a file name through a
 * replaceable dialog function, or ExecuteSaveDialog when none is set. It then clamps the chosen
 * filter to the known formats and lets FinalFileName settle the name. It asks before overwriting a
 * file the dialog never confirmed, and finally writes through SaveControl. A data grid may use any
 * of the four TSaveFormat formats, while other tree lists always write text.
 */
#include "qel_common/gridactions/output/tdxdbgridsave.h"

#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/export/controlexportsource.h"
#include "platform/grid/export/gridtextwriters.h"
#include "platform/grid/export/gridxlsxwriter.h"
#include "qel_common/ui/commandicons.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/ui/uihelpers.h"

#include <QFileInfo>

#include <algorithm>

using qv::grid::ControlExportSource;
using qv::grid::DBGrid;
using qv::grid::GridTextWriters;
using qv::grid::GridXlsxWriter;
using qv::grid::TreeListControl;

namespace {

TdxDBGridSave::SaveDialogFunction &saveDialogFunction()
{
    // The function is shared process-wide and starts empty, which selects ExecuteSaveDialog.
    static TdxDBGridSave::SaveDialogFunction function;
    return function;
}

// The position of the extension's point in a path, -1 when its file name has none.
qsizetype extensionPoint(const QString &path)
{
    // Only '/' is taken as a folder separator. Example: "dir.v2/file" has its dot at 3 and its
    // slash at 6, so the result is -1 and the name has no extension.
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype slash = path.lastIndexOf(u'/');
    return dot > slash ? dot : -1;
}

QString changeExtension(const QString &path, const QString &extension)
{
    const qsizetype dot = extensionPoint(path);
    // Example: "out/report.csv" with ".XLSX" becomes "out/report.XLSX", and "out/report" becomes
    // "out/report.XLSX".
    return (dot < 0 ? path : path.left(dot)) + extension;
}

} // namespace

TdxDBGridSave::TdxDBGridSave(QObject *parent) : TdxDBControlAction(parent)
{
    SetCaptionHint(this, tr("Сохранить как..."), tr("Сохранить как...|Сохранить содержимое"));
    setIcon(CommandIcon(QStringLiteral("document-save-as"), text()));
}

QString TdxDBGridSave::GridFilter()
{
    // The entries come in the order of TSaveFormat, so the 1-based filter index the dialog reports
    // equals the format: entry 1 is workbook and entry 4 is text.
    return tr("Файлы MS Excel (*.xlsx)|*.XLSX|Документы XML (*.xml)|*.XML|Документы HTML (*.htm, *.html)|*.HTM;*.HTML|"
              "Текстовые файлы (*.txt)|*.TXT");
}

QString TdxDBGridSave::TreeListFilter()
{
    return tr("Текстовые файлы (*.txt)|*.TXT");
}

QString TdxDBGridSave::FinalFileName(bool dataGrid, int filterIndex, const QString &typed)
{
    // Example: a tree list that is not a data grid turns "list.csv" into "list.TXT", whatever
    // filter was chosen.
    if (!dataGrid)
        return changeExtension(typed, QStringLiteral(".TXT"));
    if (filterIndex == sfWorkbook)
        return changeExtension(typed, QStringLiteral(".XLSX"));
    // Outside the workbook filter, a typed extension is kept as it is. Example: "data.txt" chosen
    // under XML stays "data.txt", while "data" becomes "data.XML".
    if (extensionPoint(typed) >= 0)
        return typed;
    switch (filterIndex) {
    case sfXml:
        return typed + QStringLiteral(".XML");
    case sfHtml:
        return typed + QStringLiteral(".HTM");
    default:
        return typed + QStringLiteral(".TXT");
    }
}

TdxDBGridSave::SaveDialogFunction TdxDBGridSave::SetSaveDialogFunction(SaveDialogFunction function)
{
    SaveDialogFunction previous = std::move(saveDialogFunction());
    saveDialogFunction() = std::move(function);
    return previous;
}

void TdxDBGridSave::SaveControl(TreeListControl *control, const QString &fileName, TSaveFormat format, bool saveAll)
{
    // The source covers every record when saveAll is set, otherwise the selected ones, and is
    // shared by all four writers.
    const ControlExportSource source(control, saveAll);
    switch (format) {
    case sfWorkbook:
        GridXlsxWriter::write(source, fileName);
        break;
    case sfXml:
        GridTextWriters::writeXml(source, fileName);
        break;
    case sfHtml:
        GridTextWriters::writeHtml(source, fileName);
        break;
    case sfText:
        // Tree lists write their lines without the grid's begin and end strings.
        if (qobject_cast<DBGrid *>(control) != nullptr)
            GridTextWriters::writeText(source, fileName, QStringLiteral("\t"), QStringLiteral("|"), QStringLiteral("|"));
        else
            GridTextWriters::writeText(source, fileName, QStringLiteral("\t"), QString(), QString());
        break;
    }
}

void TdxDBGridSave::ExecuteControl(TreeListControl *control)
{
    if (control == nullptr)
        return;
    const bool dataGrid = qobject_cast<DBGrid *>(control) != nullptr;
    const QString filter = dataGrid ? GridFilter() : TreeListFilter();
    const QString title = tr("Сохранить как");
    QString typed;
    // The dialog starts on the first filter, which for a data grid is the workbook.
    int filterIndex = 1;
    const bool confirmed = saveDialogFunction()
                               ? saveDialogFunction()(title, filter, typed, filterIndex)
                               : ExecuteSaveDialog(title, filter, QString(), true, typed, filterIndex);
    // A cancelled dialog or an empty name ends the action without writing anything.
    if (!confirmed || typed.isEmpty())
        return;
    // A filter index outside 1 to 4 is pulled to the nearest format. Example: 0 becomes the
    // workbook and 7 becomes text.
    filterIndex = std::clamp(filterIndex, int(sfWorkbook), int(sfText));
    const QString fileName = FinalFileName(dataGrid, filterIndex, typed);
    // The dialog asked about the name it returned; a changed name may hit another existing file.
    if (QFileInfo(fileName).absoluteFilePath() != QFileInfo(typed).absoluteFilePath() && QFileInfo::exists(fileName) &&
        !AskYesNo(tr("Файл \"%1\" уже существует. Заменить?").arg(fileName)))
        return;
    // The hourglass object lives until SaveControl returns.
    const THourglass hourglass;
    // A tree list that is not a data grid always writes text, whatever filter index the dialog
    // reported.
    SaveControl(control, fileName, dataGrid ? TSaveFormat(filterIndex) : sfText, m_saveAll);
}
