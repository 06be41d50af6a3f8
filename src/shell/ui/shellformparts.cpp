/*
 * Builds pieces shared by the shell's editing windows: the persistent fields of a data set from a
 * compact table, and a toolbar that reuses the main window's data actions. EditToolBar calls
 * AddEditCommands and then appends its own customize action, so that action comes last, after the
 * final separator.
 */
#include "shell/ui/shellformparts.h"

#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"
#include "qel_common/datasetactions/tadodeletedataset.h"
#include "qel_common/datasetactions/tadoinsertdataset.h"
#include "qel_common/datasetactions/tcanceldataset.h"
#include "qel_common/datasetactions/tpostdataset.h"
#include "qel_common/datasetactions/trefreshdataset.h"
#include "qel_common/gridactions/output/tdxcontrolpreview.h"
#include "qel_common/gridactions/output/tdxcontrolprint.h"
#include "qel_common/gridactions/output/tdxdbgridsave.h"
#include "qel_common/gridactions/search/tdxdbgridsearchdlg.h"
#include "qel_common/gridactions/view/tdxdbgridautosearch.h"
#include "qel_common/ui/commandicons.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"
#include "shell/ui/ttoolbarbuttons.h"

#include <QCoreApplication>
#include <QAction>
#include <QToolBar>

namespace ShellFormParts {

void AddFields(qv::data::DataSet *dataSet, const char *context, std::initializer_list<FieldDef> defs)
{
    for (const FieldDef &d : defs) {
        // Names must be Latin-1; fields are created in the order of defs.
        auto *f = new qv::data::Field(dataSet, QString::fromLatin1(d.name), d.type, d.size);
        f->setDisplayLabel(QCoreApplication::translate(context, d.label));
        f->setRequired(d.required);
        if (d.type == qv::data::FieldType::AutoInc)
            f->setReadOnly(true);
    }
}

void AddEditCommands(QToolBar *bar)
{
    if (!MainForm || !MainForm->Actions)
        return;
    TMainActions *a = MainForm->Actions;
    // These are the main window's own QAction objects, so their enabled state and triggers are
    // shared with every bar that shows them.
    bar->addActions(QList<QAction *>{a->RefreshDataSet1, a->dxDBGridSave1, a->dxDBGridPreview1, a->dxDBGridPrint1});
    bar->addSeparator();
    bar->addActions(QList<QAction *>{a->ADOInsertDataset1, a->ADODeleteDataset1, a->PostDataSet1, a->CancelDataSet1});
    bar->addSeparator();
    bar->addActions(QList<QAction *>{a->dxDBGridAutoSearch1, a->dxDBGridSearchDlg1});
    bar->addSeparator();
}

QToolBar *EditToolBar(QWidget *parent, QAction **customize, const QString &layoutKey)
{
    // The bar's title and the action's caption are translated in the context "ShellFormParts".
    auto *bar = new QToolBar(QCoreApplication::translate("ShellFormParts", "Сервис"), parent);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setIconSize(QSize(16, 16));
    const QString caption = QCoreApplication::translate("ShellFormParts", "Настройка...");
    auto *action = new QAction(CommandIcon(QStringLiteral("preferences-system"), caption), caption, bar);
    action->setObjectName(QStringLiteral("aCustomize"));
    // layoutKey is captured by value, so the caller's string need not outlive the bar.
    QObject::connect(action, &QAction::triggered, bar,
                     [bar, action, layoutKey] { ToolBarButtons::Customize(bar, action, layoutKey); });
    AddEditCommands(bar);
    bar->addAction(action);
    *customize = action;
    return bar;
}

} // namespace ShellFormParts
