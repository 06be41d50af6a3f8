/*
 * Builds the parts of the instance list windows. A static field table drives a read-only query
 * over APP_InterfaceInstances, and SetupGrid puts columns on a grid fed by that data and then
 * hands the grid to TInstanceListOps. CreateRowActions makes five QActions whose triggers call the
 * operations through GuardedCall. UpdateRowActions enables those actions from the operations'
 * state. SetupGridPopup and CreateToolBar place the actions among the main window's shared grid
 * actions, and leave the shared ones out when there is no main form or it has no Actions. The
 * field names here must match the SELECT list of BaseSql and the field names of the grid's
 * columns.
 */
#include "browse/instancelistgrid.h"

#include "browse/tinstancelistops.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/data/tqeladoquery.h"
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
#include "shell/ui/builtinimages.h"
#include "shell/datamodule/tdm.h"
#include "shell/ui/timagelist.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"

#include <QAction>
#include <QCoreApplication>
#include <QToolBar>

namespace {

// One query field: its column name, its data type, its size (0 for types without a width) and the
// translation source of its display label. An empty label sets no display label.
struct InstanceListFieldDef {
    const char *name;
    qv::data::FieldType type;
    int size;
    const char *label;
};

// The entries follow the order of the SELECT list in BaseSql. The labels are only marked for
// translation here and are translated when CreateQuery builds the fields. IsCheckedOut and
// GeneratorStatusName get no display label, while the single space of IconIndexClosed counts as a
// label.
const InstanceListFieldDef instanceListFields[] = {
    {"IdInstance", qv::data::FieldType::Integer, 0, QT_TRANSLATE_NOOP("InstanceListGrid", "Код")},
    {"BaseTypeName", qv::data::FieldType::String, 100, QT_TRANSLATE_NOOP("InstanceListGrid", "Тип")},
    {"InstanceName", qv::data::FieldType::String, 250, QT_TRANSLATE_NOOP("InstanceListGrid", "Название")},
    {"VersionNumber", qv::data::FieldType::Integer, 0, QT_TRANSLATE_NOOP("InstanceListGrid", "Версия")},
    {"Created", qv::data::FieldType::DateTime, 0, QT_TRANSLATE_NOOP("InstanceListGrid", "Дата создания")},
    {"LastUser", qv::data::FieldType::String, 100, QT_TRANSLATE_NOOP("InstanceListGrid", "Автор")},
    {"LastModified", qv::data::FieldType::DateTime, 0, QT_TRANSLATE_NOOP("InstanceListGrid", "Дата изменения")},
    {"IsCheckedOut", qv::data::FieldType::Integer, 0, ""},
    {"IsSigned", qv::data::FieldType::String, 1, QT_TRANSLATE_NOOP("InstanceListGrid", "ЭЦП")},
    {"CheckedOut", qv::data::FieldType::String, 100, QT_TRANSLATE_NOOP("InstanceListGrid", "Статус")},
    {"GeneratorStatusName", qv::data::FieldType::String, 50, ""},
    {"GeneratorStatus", qv::data::FieldType::Integer, 0, QT_TRANSLATE_NOOP("InstanceListGrid", "Состояние")},
    {"IdBaseType", qv::data::FieldType::Integer, 0, QT_TRANSLATE_NOOP("InstanceListGrid", "Код типа")},
    {"IconIndexClosed", qv::data::FieldType::Integer, 0, " "},
    {"IconIndexOpened", qv::data::FieldType::Integer, 0, QT_TRANSLATE_NOOP("InstanceListGrid", "Открытая иконка")},
};

} // namespace

namespace InstanceListGrid {

QString BaseSql()
{
    // DISTINCT keeps each instance row once. The text ends at the FROM clause, with no WHERE or
    // ORDER BY, so whatever is appended to it forms the condition.
    return QStringLiteral("SELECT DISTINCT IdInstance, BaseTypeName, InstanceName, VersionNumber, Created, LastUser, "
                          "LastModified, IsCheckedOut, IsSigned, CheckedOut, GeneratorStatusName, GeneratorStatus, "
                          "IdBaseType, IconIndexClosed, IconIndexOpened FROM APP_InterfaceInstances");
}

TQELADOQuery *CreateQuery(QObject *parent, const QString &name)
{
    // The query is created with parent as its QObject parent, and CreateQuery keeps no other
    // pointer to it.
    auto *q = new TQELADOQuery(parent);
    q->setObjectName(name);
    // Without the data module no connection is set on the query.
    if (dm)
        q->setConnection(&dm->Connection());
    // IdInstance is the key field, the same key that SetupGrid gives the grid.
    q->setKeyField(QStringLiteral("IdInstance"));
    q->setReadOnly(true);
    for (const InstanceListFieldDef &d : instanceListFields) {
        // Each field gets the query as its parent, and the pointer is not kept here.
        auto *f = new qv::data::Field(q, QString::fromLatin1(d.name), d.type, d.size);
        // Only the first character is tested, so only a truly empty label skips translation; a
        // label of " " passes and is translated.
        if (*d.label)
            f->setDisplayLabel(QCoreApplication::translate("InstanceListGrid", d.label));
        // Created and LastModified are the two DateTime fields, and they get the same format
        // string as their grid columns in SetupGrid.
        if (d.type == qv::data::FieldType::DateTime)
            f->setDisplayFormat(QStringLiteral("dd.mm.yyyy hh:nn"));
    }
    return q;
}

qv::grid::GridColumn *SetupGrid(qv::grid::DBGrid *grid, qv::data::DataSource *source, TInstanceListOps *ops)
{
    // Columns are created for these fields in this order. Apart from the GeneratorStatus, IsSigned
    // and IconIndexClosed columns added after the loop, the other query fields get no column.
    static const char *const shown[] = {"IdInstance", "InstanceName", "BaseTypeName", "VersionNumber", "Created",
                                        "LastModified", "CheckedOut", "LastUser"};
    grid->setKeyField(QStringLiteral("IdInstance"));
    grid->setOption(qv::grid::TreeListOption::AutoSort, true);
    grid->setOption(qv::grid::TreeListOption::CanInsert, false);
    grid->setOption(qv::grid::TreeListOption::CanDelete, false);
    grid->setImages(ProgramImages().Icons());
    // All column changes are made between beginUpdate and endUpdate, and the data source is set
    // only after endUpdate.
    grid->beginUpdate();
    for (const char *name : shown) {
        qv::grid::GridColumn *c = grid->createColumn(QString::fromLatin1(name));
        c->setReadOnly(true);
    }
    // The widths are fixed: 60 for the id, 240 for the name, 115 for each date column, then 70 for
    // status and 40 for the signature column.
    grid->columnByFieldName(QStringLiteral("IdInstance"))->setWidth(60);
    grid->columnByFieldName(QStringLiteral("InstanceName"))->setWidth(240);
    for (const char *name : {"Created", "LastModified"}) {
        grid->columnByFieldName(QString::fromLatin1(name))->setDisplayFormat(QStringLiteral("dd.mm.yyyy hh:nn"));
        grid->columnByFieldName(QString::fromLatin1(name))->setWidth(115);
    }
    // The status column alone gets its own object name, "StatusColumn", and is the column returned
    // to the caller.
    qv::grid::GridColumn *status = grid->createColumn(QStringLiteral("GeneratorStatus"), QStringLiteral("StatusColumn"));
    status->setReadOnly(true);
    status->setWidth(70);
    qv::grid::GridColumn *sign = grid->createColumn(QStringLiteral("IsSigned"));
    // IsSigned is a one-character string field, so the check column reads "1" as checked and "0"
    // as unchecked.
    sign->setKind(qv::grid::GridColumn::Kind::Check);
    sign->setValueChecked(QStringLiteral("1"));
    sign->setValueUnchecked(QStringLiteral("0"));
    sign->setReadOnly(true);
    sign->setWidth(40);
    // IconIndexClosed gets a column that is hidden, so it is on the grid but not shown.
    qv::grid::GridColumn *icon = grid->createColumn(QStringLiteral("IconIndexClosed"));
    icon->setVisible(false);
    grid->endUpdate();
    // The data source is attached once the columns exist, and the operations receive the grid
    // last, with its columns and data in place.
    grid->setDataSource(source);
    ops->AttachGrid(grid);
    return status;
}

TRowActions CreateRowActions(QWidget *owner, TInstanceListOps *ops)
{
    // Each action is parented to owner and added to it. With WidgetWithChildrenShortcut its
    // shortcut works while focus is in owner or its children. The caption doubles as the tooltip.
    auto make = [owner](const char *name, const QString &caption, int image) {
        auto *a = new QAction(caption, owner);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(caption);
        a->setIcon(ProgramImages().Icon(image));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        owner->addAction(a);
        return a;
    };
    TRowActions r;
    r.aProp = make("aProp", QCoreApplication::translate("InstanceListGrid", "Свойства"), BuiltInImage::Properties);
    r.aDelete = make("aDelete", QCoreApplication::translate("InstanceListGrid", "Удалить объект"), BuiltInImage::DeleteRecord);
    r.aVers = make("aVers", QCoreApplication::translate("InstanceListGrid", "Версии объекта"), BuiltInImage::Versions);
    r.aUnlock = make("aUnlock", QCoreApplication::translate("InstanceListGrid", "Разблокировать"), BuiltInImage::Unlock);
    r.aDepend = make("aDepend", QCoreApplication::translate("InstanceListGrid", "Связанные объекты"), BuiltInImage::Related);
    // ops is the context object of each connection, so the connections end when ops is destroyed.
    // Each trigger runs its operation inside GuardedCall.
    QObject::connect(r.aProp, &QAction::triggered, ops, [ops] { GuardedCall([ops] { ops->OpenCurrentInstance(); }); });
    QObject::connect(r.aDelete, &QAction::triggered, ops, [ops] { GuardedCall([ops] { ops->DeleteSelectedInstances(); }); });
    QObject::connect(r.aVers, &QAction::triggered, ops, [ops] { GuardedCall([ops] { ops->ShowVersionsOfCurrent(); }); });
    QObject::connect(r.aUnlock, &QAction::triggered, ops, [ops] { GuardedCall([ops] { ops->UnlockCurrent(); }); });
    QObject::connect(r.aDepend, &QAction::triggered, ops, [ops] { GuardedCall([ops] { ops->ShowDependsOfCurrent(); }); });
    // The struct only holds the pointers; the actions belong to owner.
    return r;
}

void UpdateRowActions(const TRowActions &actions, TInstanceListOps *ops)
{
    // Properties, versions and related objects share one test on the current row. Delete and
    // unlock each have their own test, and the operations then update their status actions
    // themselves.
    const bool current = ops->CanActOnCurrent();
    actions.aProp->setEnabled(current);
    actions.aVers->setEnabled(current);
    actions.aDepend->setEnabled(current);
    actions.aDelete->setEnabled(ops->CanDelete());
    actions.aUnlock->setEnabled(ops->CanUnlockCurrent());
    ops->UpdateStatusActions();
}

void SetupGridPopup(qv::grid::DBGrid *grid, const TRowActions &actions)
{
    // With main actions the menu runs refresh, save grid, delete, search, print preview, print,
    // then properties; without them it holds only delete and properties.
    TMainActions *a = MainForm ? MainForm->Actions : nullptr;
    QList<QAction *> items;
    if (a)
        items << a->RefreshDataSet1 << a->dxDBGridSave1;
    items << actions.aDelete;
    if (a)
        items << a->dxDBGridSearchDlg1 << a->dxDBGridPreview1 << a->dxDBGridPrint1;
    items << actions.aProp;
    // With ActionsContextMenu the context menu lists the grid's actions, so the order of items is
    // the order of the menu.
    grid->addActions(items);
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
}

QToolBar *CreateToolBar(QWidget *parent, const TRowActions &actions)
{
    // The toolbar is parented to parent and uses 16 by 16 icons.
    auto *bar = new QToolBar(QCoreApplication::translate("InstanceListGrid", "Сервис"), parent);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setIconSize(QSize(16, 16));
    TMainActions *a = MainForm ? MainForm->Actions : nullptr;
    if (a)
        bar->addAction(a->RefreshDataSet1);
    // This separator and the next are added whether or not main actions exist.
    bar->addSeparator();
    if (a)
        bar->addActions(QList<QAction *>{a->dxDBGridPreview1, a->dxDBGridPrint1, a->dxDBGridSave1});
    bar->addSeparator();
    if (a)
        bar->addAction(a->dxDBGridSearchDlg1);
    bar->addAction(actions.aDelete);
    bar->addSeparator();
    // The row actions always follow delete in this order: properties, unlock, versions, related
    // objects.
    bar->addActions(QList<QAction *>{actions.aProp, actions.aUnlock, actions.aVers, actions.aDepend});
    if (a) {
        bar->addSeparator();
        // The auto search, auto filter, groups and auto width actions, with their separators, are
        // added only when main actions exist.
        bar->addActions(QList<QAction *>{a->dxDBGridAutoSearch1, a->dxDBGridAutoFilter1, a->dxDBGridGroups1});
        bar->addSeparator();
        bar->addAction(a->dxDBGridAutoWidth1);
    }
    return bar;
}

} // namespace InstanceListGrid
