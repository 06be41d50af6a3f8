/*
 * Shows the version history of one instance in a modal dialog. A read-only query over the
 * version-history view feeds the grid through a data source, and the instance id is bound to the
 * query just before each open. Three actions act on the focused row through the data module: roll
 * back to it, make it current, or purge the versions before the current one. Each asks a yes/no
 * question first, then re-reads the rows or closes the dialog. The query's open, scroll and close
 * hooks decide which actions are enabled. The grid layout is read from the registry when the
 * dialog is built and written back when it finishes.
 */
#include "browse/tfmversion.h"

#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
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
#include "qel_common/ui/messageboxes.h"
#include "shell/main/shelltexts.h"
#include "shell/datamodule/tdm.h"
#include "shell/ui/timagelist.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

QString TfmVersion::LayoutKey()
{
    // The key is the shell's registry root followed by "Layout". The constructor and done() both
    // append "\fmVersion\dxDBGrid1" to it, so the layout is read from and written to the same
    // entry.
    return ShellText::RegistryRoot() + QStringLiteral("Layout");
}

TfmVersion::TfmVersion(int IdInstance, QWidget *parent) : QDialog(parent), IdInstance(IdInstance)
{
    setObjectName(QStringLiteral("fmVersion"));
    setWindowTitle(tr("Версии объекта"));
    resize(560, 340);

    Version = new TQELADOQuery(this);
    Version->setObjectName(QStringLiteral("Version"));
    if (dm)
        Version->setConnection(&dm->Connection());
    Version->setSqlText(QStringLiteral("SELECT * FROM vw_APP_InstanceVersionHistory where IdInstance = :IdInstance"));
    Version->setKeyField(QStringLiteral("IdInstanceVersion"));
    Version->setIndexFieldNames(QStringLiteral("Created"));
    Version->setReadOnly(true);
    // Only the parameter's type is fixed here. Its value is set in BeforeOpen.
    Version->parameters().paramByName(u"IdInstance")->setDataType(qv::data::FieldType::Integer);
    using qv::data::FieldType;
    // The fields are declared before the query opens. The grid columns created further down are
    // bound to them by field name.
    new qv::data::Field(Version, QStringLiteral("IdInstanceVersion"), FieldType::Integer);
    new qv::data::Field(Version, QStringLiteral("IdInstance"), FieldType::Integer);
    (new qv::data::Field(Version, QStringLiteral("VersionNumber"), FieldType::Integer))->setDisplayLabel(tr("Версия"));
    // Both date fields get the same treatment. QT_TR_NOOP only marks the captions for translation;
    // tr() translates them when the field is made.
    for (const auto &[name, label] : {std::pair{"Created", QT_TR_NOOP("Создана")}, std::pair{"LastModified", QT_TR_NOOP("Изменена")}}) {
        auto *f = new qv::data::Field(Version, QString::fromLatin1(name), FieldType::DateTime);
        f->setDisplayLabel(tr(label));
        f->setDisplayFormat(QStringLiteral("dd.mm.yyyy hh:nn"));
    }
    (new qv::data::Field(Version, QStringLiteral("LastUser"), FieldType::String, 100))->setDisplayLabel(tr("Автор"));
    (new qv::data::Field(Version, QStringLiteral("IsCurrent"), FieldType::String, 1))->setDisplayLabel(tr("Текущая"));
    // The id is bound in BeforeOpen rather than once. Every open or refresh therefore reads
    // IdInstance as it stands at that moment.
    Version->BeforeOpen = [this](qv::data::DataSet *) {
        Version->parameters().paramByName(u"IdInstance")->setValue(this->IdInstance);
    };
    dsVersion = new qv::data::DataSource(this, Version);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar = new QToolBar(tr("Сервис"), this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    // make builds an action owned by the dialog. Its icon comes from the program's image list by
    // index, and its caption doubles as the tooltip.
    auto make = [this](const char *name, const QString &caption, int image) {
        auto *a = new QAction(ProgramImages().Icon(image), caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(caption);
        addAction(a);
        return a;
    };
    aRollback = make("aRollback", tr("Откат к выбранной версии"), 72);
    aPurge = make("aPurge", tr("Удалить предыдущие версии"), 71);
    aCurrent = make("aCurrent", tr("Сделать версию текущей"), 46);
    // Each trigger runs its handler inside GuardedCall rather than calling it directly.
    connect(aRollback, &QAction::triggered, this, [this] { GuardedCall([this] { aRollbackExecute(); }); });
    connect(aCurrent, &QAction::triggered, this, [this] { GuardedCall([this] { aCurrentExecute(); }); });
    connect(aPurge, &QAction::triggered, this, [this] { GuardedCall([this] { aPurgeExecute(); }); });
    // The main window's shared grid actions and a separator come first, but only when the main
    // form and its action set exist. The dialog's own three actions are added in every case.
    if (MainForm && MainForm->Actions) {
        TMainActions *a = MainForm->Actions;
        ToolBar->addActions(QList<QAction *>{a->RefreshDataSet1, a->dxDBGridSave1, a->dxDBGridPreview1, a->dxDBGridPrint1,
                                             a->dxDBGridSearchDlg1, a->dxDBGridAutoSearch1, a->dxDBGridAutoFilter1,
                                             a->dxDBGridGroups1, a->dxDBGridAutoWidth1, a->dxDBGridCustomize1});
        ToolBar->addSeparator();
    }
    ToolBar->addActions(QList<QAction *>{aCurrent, aPurge, aRollback});
    layout->addWidget(ToolBar);

    dxDBGrid1 = new qv::grid::DBGrid(this);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    // With editing off and row selection on, the grid only browses. Versions change only through
    // the three actions.
    dxDBGrid1->setOption(qv::grid::TreeListOption::Editing, false);
    dxDBGrid1->setOption(qv::grid::TreeListOption::RowSelect, true);
    dxDBGrid1->setKeyField(QStringLiteral("IdInstanceVersion"));
    dxDBGrid1->beginUpdate();
    for (const char *name : {"VersionNumber", "LastUser", "IsCurrent", "Created", "LastModified"})
        dxDBGrid1->createColumn(QString::fromLatin1(name))->setReadOnly(true);
    // IsCurrent is a one-character string field. The check column shows it checked for "1" and
    // unchecked for "0".
    qv::grid::GridColumn *current = dxDBGrid1->columnByFieldName(QStringLiteral("IsCurrent"));
    current->setKind(qv::grid::GridColumn::Kind::Check);
    current->setValueChecked(QStringLiteral("1"));
    current->setValueUnchecked(QStringLiteral("0"));
    for (const char *name : {"Created", "LastModified"})
        dxDBGrid1->columnByFieldName(QString::fromLatin1(name))->setDisplayFormat(QStringLiteral("dd.mm.yyyy hh:nn"));
    dxDBGrid1->endUpdate();
    dxDBGrid1->setDataSource(dsVersion);
    // The result is kept so that AfterOpen can tell whether a stored layout was found.
    m_storedLayout = dxDBGrid1->restoreFromRegistry(LayoutKey() + QStringLiteral("\\fmVersion\\dxDBGrid1"));
    layout->addWidget(dxDBGrid1, 1);

    // AfterScroll, AfterOpen and AfterClose all call aRollbackUpdate. This keeps the enabled state
    // of the actions tied to the focused row and to whether the query is open.
    Version->AfterScroll = [this](qv::data::DataSet *) { aRollbackUpdate(); };
    Version->AfterOpen = [this](qv::data::DataSet *) {
        // Without a stored layout the columns fit their contents.
        if (!m_storedLayout)
            dxDBGrid1->applyBestFit();
        aRollbackUpdate();
    };
    Version->AfterClose = [this](qv::data::DataSet *) { aRollbackUpdate(); };
    // The query is still closed at this point, so this call leaves all three actions disabled.
    aRollbackUpdate();
}

TfmVersion::~TfmVersion() = default;

void TfmVersion::done(int result)
{
    // QDialog sends accept, reject and closing through done(). The layout is therefore saved
    // however the dialog ends, including the close() in aPurgeExecute.
    dxDBGrid1->saveToRegistry(LayoutKey() + QStringLiteral("\\fmVersion\\dxDBGrid1"));
    QDialog::done(result);
}

int TfmVersion::currentVersionId() const
{
    // Zero means "no row": the query is closed or empty. Every caller treats an id of zero or less
    // as nothing to act on.
    if (!Version->active() || Version->isEmpty())
        return 0;
    return Version->fieldByName(u"IdInstanceVersion")->value().toInt();
}

QString TfmVersion::currentVersionNumber() const
{
    // This does not check whether the query is open. It is called only after currentVersionId()
    // has returned a positive id.
    return Version->fieldByName(u"VersionNumber")->value().toString();
}

void TfmVersion::aRollbackUpdate()
{
    // All three actions share one condition: an open query with a focused row that has a positive
    // id.
    const bool on = Version->active() && currentVersionId() > 0;
    for (QAction *a : {aRollback, aPurge, aCurrent})
        a->setEnabled(on);
    // The version that is current already cannot be made current.
    if (on) {
        // The flag may come back as "1" or as a boolean written "True" in any case; either marks
        // the row as current. Only aCurrent is switched off then, and rollback and purge stay
        // enabled.
        const QString current = Version->fieldByName(u"IsCurrent")->asString();
        if (current == QStringLiteral("1") || current.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
            aCurrent->setEnabled(false);
    }
}

void TfmVersion::aRollbackExecute()
{
    if (currentVersionId() <= 0)
        return;
    if (!AskYesNo(tr("Вы действительно хотите отменить изменения объекта и сделать текущей версию \"%1\"?")
                      .arg(currentVersionNumber())))
        return;
    // The rollback changes the stored versions, so the list is read again to pick up the new
    // IsCurrent flags.
    dm->RollbackVersion(currentVersionId());
    RefreshQuery(Version, false);
}

void TfmVersion::aCurrentExecute()
{
    if (currentVersionId() <= 0)
        return;
    if (!AskYesNo(tr("Вы действительно хотите сделать версию \"%1\" текущей?").arg(currentVersionNumber())))
        return;
    dm->SetCurrentVersion(currentVersionId());
    RefreshQuery(Version, false);
}

void TfmVersion::aPurgeExecute()
{
    if (currentVersionId() <= 0)
        return;
    if (!AskYesNo(tr("Вы действительно хотите удалить все предыдущие версии объекта до текущей?")))
        return;
    // The purge acts on the whole instance, not on the focused version. The dialog then closes
    // instead of refreshing, and its layout is saved through done().
    dm->PurgeVersions(IdInstance);
    close();
}

void ShowInstanceVersionsDialog(int IdInstance)
{
    // The dialog lives on the stack with the main form as its parent. exec() blocks until the
    // dialog ends, and the dialog is destroyed when the function returns.
    TfmVersion form(IdInstance, MainForm);
    // The instance name goes into the title only when the data module exists; otherwise the
    // constructor's title stays.
    if (dm)
        form.setWindowTitle(TfmVersion::tr("Версии объекта \"%1\"").arg(dm->GetInstanceName(IdInstance)));
    // Opening before exec() runs BeforeOpen (which binds the id) and AfterOpen (best fit and the
    // enabled state), so the dialog already shows its rows when it appears.
    form.Version->open();
    form.exec();
}
