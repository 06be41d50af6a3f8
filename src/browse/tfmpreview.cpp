/*
 * Shows the page addresses that the stored procedure sp_APP_GetInstanceURL returns for one
 * instance, in a read-only grid, and opens the current one in a browser. ShowInstancePreviewDialog
 * sets @IdInstance, opens the procedure and runs the dialog modally. The procedure's AfterOpen and
 * AfterScroll hooks enable "Просмотр" only on a row with a positive IdPageInstance. That action
 * and a double click on a row both lead to iPreviewClick, which checks the text with WebAddress
 * before handing it to the replaceable OpenUrl.
 */
#include "browse/tfmpreview.h"

#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/datasets/storedproc.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/datasetactions/trefreshdataset.h"
#include "qel_common/gridactions/output/tdxcontrolprint.h"
#include "qel_common/gridactions/output/tdxcontrolpreview.h"
#include "qel_common/gridactions/view/tdxdbgridautofilter.h"
#include "qel_common/gridactions/view/tdxdbgridautosearch.h"
#include "qel_common/gridactions/view/tdxdbgridautowidth.h"
#include "qel_common/gridactions/view/tdxdbgridcustomize.h"
#include "qel_common/gridactions/view/tdxdbgridgroups.h"
#include "qel_common/gridactions/output/tdxdbgridsave.h"
#include "qel_common/gridactions/search/tdxdbgridsearchdlg.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/ui/timagelist.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"

#include <QAction>
#include <QDesktopServices>
#include <QToolBar>
#include <QVBoxLayout>

// The default opener passes the address to the desktop's registered handler. Its boolean result
// decides whether iPreviewClick shows the "could not open" warning.
std::function<bool(const QUrl &)> TfmPreview::OpenUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

QUrl TfmPreview::WebAddress(const QString &Text)
{
    // The text is trimmed first, so surrounding blanks cannot turn an address into a relative one.
    // TolerantMode lets QUrl correct some common mistakes in typed addresses.
    const QUrl url(Text.trimmed(), QUrl::TolerantMode);
    // Relative text such as "pages/a.html", or an address without a host, yields an empty, invalid
    // QUrl, which callers treat as a refusal.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return {};
    // The scheme is lower-cased, so the check ignores its case.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    return url;
}

TfmPreview::TfmPreview(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPreview"));
    setWindowTitle(tr("Просмотр объекта"));
    resize(580, 406);

    spPreview = new qv::data::StoredProc(this);
    spPreview->setObjectName(QStringLiteral("spPreview"));
    // Without the data module, the procedure is left without a connection.
    if (dm)
        spPreview->setConnection(&dm->Connection());
    spPreview->setProcedureName(QStringLiteral("sp_APP_GetInstanceURL"));
    // The only input parameter. ShowInstancePreviewDialog fills it before opening.
    spPreview->parameters().add(QStringLiteral("@IdInstance"), qv::data::FieldType::Integer,
                                qv::data::ParameterDirection::Input);
    spPreview->setReadOnly(true);
    (new qv::data::Field(spPreview, QStringLiteral("IdPageInstance"), qv::data::FieldType::Integer))->setDisplayLabel(tr("Код"));
    (new qv::data::Field(spPreview, QStringLiteral("URL"), qv::data::FieldType::String, 1000))->setDisplayLabel(tr("Путь"));
    dsPreview = new qv::data::DataSource(this, spPreview);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    iPreview = new QAction(ProgramImages().Icon(42), tr("Просмотр"), this);
    iPreview->setObjectName(QStringLiteral("iPreview"));
    iPreview->setEnabled(false);
    connect(iPreview, &QAction::triggered, this, [this] { GuardedCall([this] { iPreviewClick(); }); });
    // The main window's shared data and grid commands are added only when it exists. Otherwise the
    // toolbar holds just "Просмотр".
    TMainActions *a = MainForm ? MainForm->Actions : nullptr;
    if (a) {
        ToolBar->addAction(a->RefreshDataSet1);
        ToolBar->addSeparator();
        ToolBar->addActions(QList<QAction *>{a->dxDBGridPreview1, a->dxDBGridPrint1, a->dxDBGridSave1});
        ToolBar->addSeparator();
    }
    ToolBar->addAction(iPreview);
    if (a) {
        ToolBar->addSeparator();
        ToolBar->addActions(QList<QAction *>{a->dxDBGridAutoFilter1, a->dxDBGridGroups1});
    }
    layout->addWidget(ToolBar);

    dxDBGrid1 = new qv::grid::DBGrid(this);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setOption(qv::grid::TreeListOption::Editing, false);
    dxDBGrid1->setOption(qv::grid::TreeListOption::RowSelect, true);
    // Rows are keyed by IdPageInstance and are sorted by address, ascending.
    dxDBGrid1->setKeyField(QStringLiteral("IdPageInstance"));
    dxDBGrid1->createColumn(QStringLiteral("URL"))->setSorted(qv::grid::SortOrder::Ascending);
    dxDBGrid1->columnByFieldName(QStringLiteral("URL"))->setWidth(540);
    dxDBGrid1->setDataSource(dsPreview);
    layout->addWidget(dxDBGrid1, 1);
    connect(dxDBGrid1, &qv::grid::TreeListControl::nodeDoubleClicked, this, [this] {
        // This is the same test that spPreviewAfterScroll uses to enable the action, so a double
        // click on an empty or code-less row does nothing.
        if (spPreview->active() && !spPreview->isEmpty() && spPreview->fieldByName(u"IdPageInstance")->value().toInt() > 0)
            iPreview->trigger();
    });

    // Both opening and every move to another row re-evaluate the action. That keeps it correct for
    // the first row and for every row after it.
    spPreview->AfterOpen = [this](qv::data::DataSet *) { spPreviewAfterScroll(); };
    spPreview->AfterScroll = [this](qv::data::DataSet *) { spPreviewAfterScroll(); };
}

TfmPreview::~TfmPreview() = default;

void TfmPreview::spPreviewAfterScroll()
{
    // The action stays off for a closed or empty result, and for a row whose code is 0 or
    // negative.
    iPreview->setEnabled(spPreview->active() && !spPreview->isEmpty() &&
                         spPreview->fieldByName(u"IdPageInstance")->value().toInt() > 0);
}

void TfmPreview::iPreviewClick()
{
    // The test is repeated here because the method can be called without going through the action.
    if (!spPreview->active() || spPreview->isEmpty() || spPreview->fieldByName(u"IdPageInstance")->value().toInt() <= 0)
        return;
    const QString text = spPreview->fieldByName(u"URL")->value().toString().trimmed();
    // An empty address does nothing and shows no message.
    if (text.isEmpty())
        return;
    const QUrl url = WebAddress(text);
    if (!url.isValid()) {
        ShowWarning(tr("Адрес страницы \"%1\" не открывается: открыть можно только адрес http или https").arg(text));
        return;
    }
    // If OpenUrl is empty, an accepted address is simply not opened. A false result from the
    // opener produces the second warning.
    if (OpenUrl && !OpenUrl(url))
        ShowWarning(tr("Не удалось открыть адрес страницы \"%1\"").arg(text));
}

void ShowInstancePreviewDialog(int IdInstance)
{
    // The dialog is parented to the main window and lives on the stack, so it is destroyed when
    // exec returns.
    TfmPreview form(MainForm);
    form.spPreview->parameters().paramByName(u"@IdInstance")->setValue(IdInstance);
    form.spPreview->open();
    form.exec();
}
