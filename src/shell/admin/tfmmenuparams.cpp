/*
 * Sets up the window that edits the menu parameter list. One query reads vw_APP_MenuParams and
 * sends its inserts, updates and deletes through st_APP_MenuParams. A toolbar combines the main
 * window's shared data-set actions with a customise action, and an editable grid shows the query.
 * The constructor opens the data only when the data module's connection is already up. SaveLayout
 * and LoadLayout keep the grid's columns and the toolbar's hidden items under the window's layout
 * key.
 */
#include "shell/admin/tfmmenuparams.h"

#include "platform/data/connection/connection.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/datasetactions/tadodeletedataset.h"
#include "qel_common/datasetactions/tadoinsertdataset.h"
#include "qel_common/datasetactions/tcanceldataset.h"
#include "qel_common/datasetactions/tpostdataset.h"
#include "qel_common/datasetactions/trefreshdataset.h"
#include "qel_common/ui/commandicons.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"
#include "shell/ui/tregistryinifile.h"
#include "shell/ui/ttoolbarcustomize.h"

#include <QAction>
#include <QCoreApplication>
#include <QToolBar>
#include <QVBoxLayout>

using qv::data::Field;
using qv::data::FieldType;

TfmMenuParams::TfmMenuParams(QWidget *parent) : TfmMDIOwner(parent)
{
    setObjectName(QStringLiteral("fmMenuParams"));
    setWindowTitle(tr("Параметры меню"));

    spData = new TQELADOQuery(this);
    spData->setObjectName(QStringLiteral("spData"));
    // Without the data module the query has no connection, and the constructor's open below is
    // skipped.
    if (dm)
        spData->setConnection(&dm->Connection());
    spData->setSqlText(QStringLiteral("select * from vw_APP_MenuParams"));
    spData->setKeyField(QStringLiteral("IdMenuParam"));
    // The trailing number selects the action: 0 here, 1 for the update and 2 (passed by name as
    // @Action) for the delete. On insert the new id comes back through the output parameter.
    spData->setSQLInsert({QStringLiteral("exec st_APP_MenuParams :IdMenuParam output, :ParamName, :ParamValue, 0")});
    spData->setSQLUpdate({QStringLiteral("exec st_APP_MenuParams :IdMenuParam, :ParamName, :ParamValue, 1")});
    spData->setSQLDelete({QStringLiteral("exec st_APP_MenuParams :IdMenuParam, @Action = 2")});
    // The key is auto-increment and read-only. Its value is filled from the insert's output
    // parameter, not typed in.
    auto *id = new Field(spData, QStringLiteral("IdMenuParam"), FieldType::AutoInc);
    id->setDisplayLabel(tr("Код"));
    id->setReadOnly(true);
    auto *name = new Field(spData, QStringLiteral("ParamName"), FieldType::String, 100);
    name->setDisplayLabel(tr("Наименование"));
    name->setRequired(true);
    // Values may be long texts of up to 7000 characters, so the grid's rows are set to grow to
    // their content.
    auto *value = new Field(spData, QStringLiteral("ParamValue"), FieldType::String, 7000);
    value->setDisplayLabel(tr("Значение"));
    value->setRequired(true);
    dsData = new qv::data::DataSource(this, spData);

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    aCustomize =
        new QAction(CommandIcon(QStringLiteral("preferences-system"), tr("Настройка...")), tr("Настройка..."), this);
    aCustomize->setObjectName(QStringLiteral("aCustomize"));
    ToolBar = new QToolBar(tr("Сервис"), ClientArea);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    // The shared actions are added only when the main window and its action set exist. Without
    // them the toolbar holds just the customise action.
    if (MainForm && MainForm->Actions) {
        TMainActions *a = MainForm->Actions;
        ToolBar->addActions(QList<QAction *>{a->RefreshDataSet1, a->dxDBGridSave1, a->dxDBGridPreview1, a->dxDBGridPrint1});
        ToolBar->addSeparator();
        ToolBar->addActions(QList<QAction *>{a->ADODeleteDataset1, a->PostDataSet1, a->CancelDataSet1});
        ToolBar->addSeparator();
        ToolBar->addActions(QList<QAction *>{a->dxDBGridAutoSearch1, a->dxDBGridSearchDlg1});
        ToolBar->addSeparator();
    }
    ToolBar->addAction(aCustomize);
    // The toolbar's layout has a key of its own, apart from the menu set-up's.
    connect(aCustomize, &QAction::triggered, this, [this] {
        // The choice is written at once, under the same key and entry that SaveLayout writes and
        // LoadLayout reads.
        CustomizeToolBarItems(ToolBar, aCustomize, this);
        TRegistryIniFile ini(GetLayoutKey());
        ini.WriteString(QStringLiteral("ToolBar"), QStringLiteral("Hidden"), HiddenToolBarItems(ToolBar).join(u','));
    });
    layout->addWidget(ToolBar);

    Grid = new qv::grid::DBGrid(ClientArea);
    Grid->setObjectName(QStringLiteral("Grid"));
    using O = qv::grid::TreeListOption;
    Grid->setOption(O::Editing, true);
    // RowAutoHeight lets a row grow in height until it shows all of a long value.
    Grid->setOption(O::RowAutoHeight, true);
    Grid->setOption(O::Indicator, true);
    Grid->setOption(O::CanInsert, true);
    Grid->setOption(O::CanDelete, true);
    Grid->setDataSource(dsData);
    Grid->setKeyField(QStringLiteral("IdMenuParam"));
    Grid->beginUpdate();
    auto *idColumn = Grid->createColumn(QStringLiteral("IdMenuParam"));
    // The id column has no editor, matching the read-only key field.
    idColumn->setDisableEditor(true);
    idColumn->setWidth(60);
    Grid->createColumn(QStringLiteral("ParamName"))->setWidth(200);
    Grid->createColumn(QStringLiteral("ParamValue"))->setWidth(340);
    Grid->endUpdate();
    layout->addWidget(Grid, 1);

    AskBeforeClosing(spData);
    // The query is opened only over a live connection; otherwise the window starts with a closed
    // data set.
    if (dm && dm->Connection().connected())
        spData->open();
}

TfmMenuParams::~TfmMenuParams() = default;

void TfmMenuParams::SaveLayout(TRegistryIniFile &IniFile)
{
    // The base class's layout is saved first. The grid's columns then go under a sub-key of the
    // window's layout key, and the toolbar's hidden items go into the ini file given.
    TfmMDIOwner::SaveLayout(IniFile);
    Grid->saveToRegistry(GetLayoutKey() + QStringLiteral("\\Grid"));
    IniFile.WriteString(QStringLiteral("ToolBar"), QStringLiteral("Hidden"), HiddenToolBarItems(ToolBar).join(u','));
}

void TfmMenuParams::LoadLayout(TRegistryIniFile &IniFile)
{
    TfmMDIOwner::LoadLayout(IniFile);
    Grid->restoreFromRegistry(GetLayoutKey() + QStringLiteral("\\Grid"));
    // Hidden items are stored comma-joined. SkipEmptyParts turns an empty or missing entry into an
    // empty list rather than a list with one empty name.
    SetHiddenToolBarItems(ToolBar, IniFile.ReadString(QStringLiteral("ToolBar"), QStringLiteral("Hidden"), QString())
                                       .split(u',', Qt::SkipEmptyParts),
                          aCustomize);
}
