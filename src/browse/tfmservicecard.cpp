/*
 * A modal card for one service, which is the current row of the data module's queue set. The name
 * and description are edited through dm->dsQueue, the service's components in spSteps, and, on the
 * second tab, the shared schedule set together with the current schedule's instances in Inst.
 * spSteps and Inst follow their masters (dm->dsQueue and dsSched), and three ActionLink objects
 * call UpdateActions whenever those sources open, scroll or change state. OpenService must run
 * before exec. Every close passes through done, which asks about unsaved edits and then cancels
 * and closes all the sets, the shared data-module ones included.
 */
#include "browse/tfmservicecard.h"

#include "metadata/trees/tfrmselectinstance.h"
#include "platform/core/exception.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/editors/dbedit.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/data/datasetroutines.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/gridframe/gridpickers.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/ui/uihelpers.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/datamodule/tdm.h"
#include "shell/ui/timagelist.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTreeView>
#include <QLabel>
#include <QSet>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using qv::data::FieldKind;
using qv::data::FieldType;

namespace {

// Builds a persistent field on ds. An empty label leaves the field's own display label in place.
qv::data::Field *serviceCardField(qv::data::DataSet *ds, const char *name, FieldType type, int size,
                                  const QString &label = {}, bool required = false, bool readOnly = false)
{
    auto *f = new qv::data::Field(ds, QString::fromLatin1(name), type, size);
    if (!label.isEmpty())
        f->setDisplayLabel(label);
    f->setRequired(required);
    f->setReadOnly(readOnly);
    return f;
}

// True only while ds is in Edit or Insert state. A null set gives false.
bool serviceCardEditing(const qv::data::DataSet *ds)
{
    return ds && (ds->state() == qv::data::DataSetState::Edit || ds->state() == qv::data::DataSetState::Insert);
}

} // namespace

// Keeps the card's actions in step with a data set (scrolling, opening, editing).
class TfmServiceCard::ActionLink : public qv::data::DataLink {
public:
    // The link attaches to its source at once, so UpdateActions has to be callable by the time a
    // link is created.
    ActionLink(TfmServiceCard *card, qv::data::DataSource *source) : m_card(card) { setDataSource(source); }

protected:
    void activeChanged() override { m_card->UpdateActions(); }
    void dataSetChanged() override { m_card->UpdateActions(); }
    void dataSetScrolled(int) override { m_card->UpdateActions(); }
    void editingChanged() override { m_card->UpdateActions(); }

private:
    TfmServiceCard *m_card;
};

// Without a parent, the main window becomes the parent.
TfmServiceCard::TfmServiceCard(QWidget *parent) : QDialog(parent ? parent : static_cast<QWidget *>(MainForm))
{
    setObjectName(QStringLiteral("fmServiceCard"));
    setWindowTitle(tr("Свойства службы"));
    setModal(true);
    resize(900, 560);

    // The picker, the status choice and the opening of an instance card are held in members, so
    // they can be swapped for other callables. An empty one makes its step do nothing.
    SelectInstances = [](TSelectedInstances &List) { return SelectInstancesDialog(List); };
    SelectStatus = [](qv::data::DataSet *States, const QString &Caption) { return SelectFromQuery(States, Caption); };
    OpenInstance = [](int IdInstance, int IdBaseType) { ShowInstanceCardModal(IdInstance, IdBaseType, nullptr, true); };

    spComp = new qv::data::Query(this);
    spComp->setObjectName(QStringLiteral("spComp"));
    // Unlike the preview dialog, the card dereferences dm without a check, so the data module must
    // exist.
    spComp->setConnection(&dm->Connection());
    spComp->setSql({QStringLiteral("SELECT IdSiteComp, SiteCompName FROM vw_CFG_SiteComponents ORDER BY SiteCompName")});
    spComp->setReadOnly(true);
    dsComp = new qv::data::DataSource(this, spComp);

    spSteps = new TQELADOQuery(this);
    spSteps->setObjectName(QStringLiteral("spSteps"));
    spSteps->setConnection(&dm->Connection());
    // The steps of the current queue row, which spSteps follows through its master source
    // dm->dsQueue.
    spSteps->setSql({QStringLiteral("SELECT * FROM vw_CFG_QueueSteps WHERE IdQueue = :IdQueue"), QStringLiteral("ORDER BY ordinal")});
    spSteps->parameters().paramByName(u"IdQueue")->setDataType(FieldType::Integer);
    // In all three statements, the last argument of st_CFG_QueueSteps is 0, 1 or 2, and each
    // statement passes a different one. On insert, IdStep comes back as an output.
    spSteps->setSQLInsert({QStringLiteral("EXEC st_CFG_QueueSteps :IdStep OUTPUT , :IdQueue, :IdSiteComp, :Ordinal, 0")});
    spSteps->setSQLUpdate({QStringLiteral("EXEC st_CFG_QueueSteps :IdStep, :IdQueue, :IdSiteComp, :Ordinal, 1")});
    spSteps->setSQLDelete({QStringLiteral("EXEC st_CFG_QueueSteps :IdStep, :IdQueue, :IdSiteComp, :Ordinal, 2")});
    spSteps->setKeyField(QStringLiteral("IdStep"));
    spSteps->setMasterSource(dm->dsQueue);
    serviceCardField(spSteps, "IdStep", FieldType::AutoInc, 0, tr("Код"), false, true);
    serviceCardField(spSteps, "IdQueue", FieldType::Integer, 0, tr("Код службы"), true)->setVisible(false);
    serviceCardField(spSteps, "IdSiteComp", FieldType::Integer, 0, tr("Компонент"), true)->setVisible(false);
    // Shows the component's name, found in spComp by IdSiteComp. spComp must be open, which is why
    // OpenService opens it before spSteps.
    auto *siteComp = new qv::data::Field(spSteps, QStringLiteral("SiteCompName"), FieldType::String, 100, FieldKind::Lookup);
    siteComp->setDisplayLabel(tr("Компонент"));
    siteComp->setLookupDataSet(spComp);
    siteComp->setKeyFields(QStringLiteral("IdSiteComp"));
    siteComp->setLookupKeyFields(QStringLiteral("IdSiteComp"));
    siteComp->setLookupResultField(QStringLiteral("SiteCompName"));
    serviceCardField(spSteps, "Ordinal", FieldType::Integer, 0, tr("Порядковый №"));
    spSteps->BeforeInsert = [](qv::data::DataSet *) {
        // An unsaved queue row is posted first, so a new step refers to a stored queue and can
        // take its IdQueue.
        if (serviceCardEditing(dm->spQueue))
            dm->spQueue->post();
    };
    spSteps->OnNewRecord = [this](qv::data::DataSet *) {
        // Each new step takes the IdQueue of the current queue row.
        spSteps->fieldByName(u"IdQueue")->setValue(dm->spQueue->fieldByName(u"IdQueue")->value());
    };
    dsSteps = new qv::data::DataSource(this, spSteps);

    // dsSched wraps the data module's shared schedule set and is the master of Inst.
    dsSched = new qv::data::DataSource(this, dm->spSched);

    Inst = new TQELADOQuery(this);
    Inst->setObjectName(QStringLiteral("Inst"));
    Inst->setConnection(&dm->Connection());
    // Joins each schedule link with the instance view. InstanceName and BaseTypeName are read-only
    // and are filled only when the query is read again.
    Inst->setSql({QStringLiteral("SELECT s.IdInstance, i.InstanceName, i.IdBaseType, i.BaseTypeName, s.IdSchedule, s.GeneratorStatus "),
                  QStringLiteral("FROM vw_CFG_ScheduleInstances s, vw_APP_InterfaceInstances i"),
                  QStringLiteral("WHERE s.IdSchedule = :IdSchedule AND i.IdInstance = s.IdInstance")});
    Inst->parameters().paramByName(u"IdSchedule")->setDataType(FieldType::Integer);
    // The last argument of st_CFG_ScheduleInstances is 0, 1 or 2, and each of the three statements
    // passes a different one. GeneratorStatus is passed in every case.
    Inst->setSQLInsert({QStringLiteral("EXEC st_CFG_ScheduleInstances :IdInstance, :IdSchedule, :GeneratorStatus, 0")});
    Inst->setSQLUpdate({QStringLiteral("EXEC st_CFG_ScheduleInstances :IdInstance, :IdSchedule, :GeneratorStatus, 1")});
    Inst->setSQLDelete({QStringLiteral("EXEC st_CFG_ScheduleInstances :IdInstance, :IdSchedule, :GeneratorStatus, 2")});
    Inst->setKeyField(QStringLiteral("IdInstance"));
    Inst->setMasterSource(dsSched);
    serviceCardField(Inst, "IdInstance", FieldType::Integer, 0, tr("Код"), true);
    serviceCardField(Inst, "InstanceName", FieldType::String, 250, tr("Наименование"), false, true);
    serviceCardField(Inst, "IdBaseType", FieldType::Integer, 0, {}, false, true)->setVisible(false);
    serviceCardField(Inst, "BaseTypeName", FieldType::String, 100, tr("Базовый тип"), false, true);
    serviceCardField(Inst, "IdSchedule", FieldType::Integer, 0, tr("Расписание"), true)->setVisible(false);
    serviceCardField(Inst, "GeneratorStatus", FieldType::Integer, 0, tr("Статус"), true)->setVisible(false);
    // The status name comes from dm->stat, matching GeneratorStatus against InstanceStatus.
    auto *statusName = new qv::data::Field(Inst, QStringLiteral("StatusName"), FieldType::String, 50, FieldKind::Lookup);
    statusName->setDisplayLabel(tr("Статус"));
    statusName->setLookupDataSet(dm->stat);
    statusName->setKeyFields(QStringLiteral("GeneratorStatus"));
    statusName->setLookupKeyFields(QStringLiteral("InstanceStatus"));
    statusName->setLookupResultField(QStringLiteral("StatusName"));
    // Without a saved schedule nothing is inserted (silently).
    Inst->BeforeInsert = [](qv::data::DataSet *) {
        // A schedule that is still being edited is posted first, so a newly typed schedule has its
        // IdSchedule before the check below.
        if (serviceCardEditing(dm->spSched))
            dm->spSched->post();
        // This covers a closed or empty schedule set and a schedule whose IdSchedule is 0 or less.
        // SilentAbort stops the insert without a message.
        if (!dm->spSched->active() || dm->spSched->isEmpty() || dm->spSched->fieldByName(u"IdSchedule")->value().toInt() < 1)
            throw qv::data::SilentAbort();
    };
    Inst->OnNewRecord = [this](qv::data::DataSet *) {
        Inst->fieldByName(u"IdSchedule")->setValue(dm->spSched->fieldByName(u"IdSchedule")->value());
    };
    // A row inserted by the user (the grid's Insert) becomes the instance picker instead.
    Inst->AfterInsert = [this](qv::data::DataSet *) {
        // While aInstAddExecute runs, AddingInstances lets its own inserts through. Any other
        // insert, from the grid or the shared toolbar command, is cancelled and replaced by the
        // picker.
        if (AddingInstances)
            return;
        Inst->cancel();
        aInstAddExecute();
    };
    dsInst = new qv::data::DataSource(this, Inst);

    createControls();
    // The links are created after createControls because UpdateActions reads the actions, which
    // exist only from then on.
    m_queueLink = std::make_unique<ActionLink>(this, dm->dsQueue);
    m_schedLink = std::make_unique<ActionLink>(this, dsSched);
    m_instLink = std::make_unique<ActionLink>(this, dsInst);
    UpdateActions();
}

TfmServiceCard::~TfmServiceCard()
{
    // The links are released first, so that the cancels and closes done by FormClose no longer
    // reach UpdateActions.
    m_queueLink.reset();
    m_schedLink.reset();
    m_instLink.reset();
    // A card destroyed without passing through done still drops its edits and closes its sets.
    if (!m_closed)
        FormClose();
}

// An editable grid that allows insert, delete and navigation, and has LoadAllRecords set.
qv::grid::DBGrid *TfmServiceCard::createGrid(QWidget *parent, qv::data::DataSource *source, const char *name)
{
    auto *grid = new qv::grid::DBGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setDataSource(source);
    grid->setOption(qv::grid::TreeListOption::Editing, true);
    grid->setOption(qv::grid::TreeListOption::CanInsert, true);
    grid->setOption(qv::grid::TreeListOption::CanDelete, true);
    grid->setOption(qv::grid::TreeListOption::CanNavigation, true);
    grid->setOption(qv::grid::TreeListOption::LoadAllRecords, true);
    return grid;
}

void TfmServiceCard::createControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    // Each action is added to the dialog so that its shortcut works anywhere in the card. An image
    // below 0 leaves the action without a program icon.
    auto action = [this](const char *name, const QString &text, int image, const QKeySequence &shortcut = {}) {
        auto *a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        if (image >= 0)
            a->setIcon(ProgramImages().Icon(image));
        if (!shortcut.isEmpty())
            a->setShortcut(shortcut);
        addAction(a);
        return a;
    };
    aInstAdd = action("aInstAdd", tr("Добавить экземпляры"), 79, QKeySequence(Qt::CTRL | Qt::Key_I));
    connect(aInstAdd, &QAction::triggered, this, [this] { GuardedCall([this] { aInstAddExecute(); }); });
    aFirst = action("aFirst", tr("На первую запись"), -1);
    aPrior = action("aPrior", tr("На предыдущую запись"), -1);
    aNext = action("aNext", tr("На следующую запись"), -1);
    aLast = action("aLast", tr("На последнюю запись"), -1);
    aFirst->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    aPrior->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    aNext->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    aLast->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
    // The navigation buttons move only dm->spQueue, whichever tab is showing. The step and
    // instance grids follow through their masters.
    auto move = [this](QAction *a, void (qv::data::DataSet::*step)()) {
        connect(a, &QAction::triggered, this, [this, step] {
            GuardedCall([this, step] {
                qv::data::DataSet *queue = dm->spQueue;
                (queue->*step)();
                UpdateActions();
            });
        });
    };
    move(aFirst, &qv::data::DataSet::first);
    move(aPrior, &qv::data::DataSet::prior);
    move(aNext, &qv::data::DataSet::next);
    move(aLast, &qv::data::DataSet::last);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    // The main window's data commands, by name (none in a card made without the main window); they act
    // on the data set of the focused control.
    QObject *shared = MainForm ? static_cast<QObject *>(MainForm->Actions) : nullptr;
    auto addShared = [&](std::initializer_list<const char *> names) {
        for (const char *name : names)
            if (QAction *a = shared ? shared->findChild<QAction *>(QString::fromLatin1(name)) : nullptr)
                ToolBar->addAction(a);
    };
    addShared({"RefreshDataSet1", "ADOInsertDataset1", "ADODeleteDataset1"});
    ToolBar->addAction(aInstAdd);
    addShared({"PostDataSet1", "CancelDataSet1"});
    ToolBar->addSeparator();
    ToolBar->addActions({aFirst, aPrior, aNext, aLast});
    layout->addWidget(ToolBar);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *form = new QVBoxLayout(Panel1);
    form->setContentsMargins(8, 0, 8, 0);
    auto *nameLabel = new QLabel(tr("Наименование службы"), Panel1);
    edQueueName = new qv::grid::DBEdit(Panel1);
    edQueueName->setObjectName(QStringLiteral("edQueueName"));
    // Both editors bind to the shared queue source. Their edits are what FormCloseQuery finds in
    // dm->spQueue.
    edQueueName->setDataSource(dm->dsQueue);
    edQueueName->setDataField(QStringLiteral("QueueName"));
    nameLabel->setBuddy(edQueueName);
    auto *descLabel = new QLabel(tr("Описание службы"), Panel1);
    edQueueDesc = new qv::grid::DBMemo(Panel1);
    edQueueDesc->setObjectName(QStringLiteral("edQueueDesc"));
    edQueueDesc->setDataSource(dm->dsQueue);
    edQueueDesc->setDataField(QStringLiteral("QueueDesc"));
    edQueueDesc->setMaximumHeight(60);
    descLabel->setBuddy(edQueueDesc);
    form->addWidget(nameLabel);
    form->addWidget(edQueueName);
    form->addWidget(descLabel);
    form->addWidget(edQueueDesc);
    layout->addWidget(Panel1);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setDocumentMode(true);
    tsSteps = new QWidget(PageControl);
    tsSteps->setObjectName(QStringLiteral("tsSteps"));
    auto *stepsLayout = new QVBoxLayout(tsSteps);
    stepsLayout->setContentsMargins(0, 0, 0, 0);
    dxDBGrid1 = createGrid(tsSteps, dsSteps, "dxDBGrid1");
    dxDBGrid1->createColumn(QStringLiteral("SiteCompName"))->setWidth(300);
    dxDBGrid1->createColumn(QStringLiteral("Ordinal"))->setSorted(qv::grid::SortOrder::Ascending);
    stepsLayout->addWidget(dxDBGrid1);
    PageControl->addTab(tsSteps, tr("Компоненты службы"));

    tsSched = new QWidget(PageControl);
    tsSched->setObjectName(QStringLiteral("tsSched"));
    auto *schedLayout = new QHBoxLayout(tsSched);
    schedLayout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal, tsSched);
    dxDBGrid2 = createGrid(splitter, dsSched, "dxDBGrid2");
    dxDBGrid2->createColumn(QStringLiteral("ScheduleName"))->setWidth(150);
    qv::grid::GridColumn *schedule = dxDBGrid2->createColumn(QStringLiteral("Schedule"));
    schedule->setSorted(qv::grid::SortOrder::Ascending);
    schedule->setWidth(115);
    qv::grid::GridColumn *enabled = dxDBGrid2->createColumn(QStringLiteral("Enabled"));
    enabled->setWidth(65);
    enabled->setKind(qv::grid::GridColumn::Kind::Check);
    // The check column stores "1" when checked and "0" when unchecked.
    enabled->setValueChecked(QStringLiteral("1"));
    enabled->setValueUnchecked(QStringLiteral("0"));
    auto *instPanel = new QWidget(splitter);
    auto *instLayout = new QVBoxLayout(instPanel);
    instLayout->setContentsMargins(0, 0, 0, 0);
    lbInst = new QLabel(tr("Экземпляры для выбранного расписания"), instPanel);
    lbInst->setObjectName(QStringLiteral("lbInst"));
    dxDBGrid3 = createGrid(instPanel, dsInst, "dxDBGrid3");
    qv::grid::GridColumn *idColumn = dxDBGrid3->createColumn(QStringLiteral("IdInstance"));
    idColumn->setReadOnly(true);
    idColumn->setWidth(50);
    dxDBGrid3->createColumn(QStringLiteral("InstanceName"))->setSorted(qv::grid::SortOrder::Ascending);
    dxDBGrid3->createColumn(QStringLiteral("BaseTypeName"))->setReadOnly(true);
    dxDBGrid3->createColumn(QStringLiteral("StatusName"))->setWidth(140);
    dxDBGrid3->columnByFieldName(QStringLiteral("InstanceName"))->setReadOnly(true);
    dxDBGrid3->columnByFieldName(QStringLiteral("InstanceName"))->setWidth(200);
    dxDBGrid3->columnByFieldName(QStringLiteral("BaseTypeName"))->setWidth(90);
    // Insert in the instance grid adds a row, which the picker replaces.
    dxDBGrid3->view()->installEventFilter(this);
    connect(dxDBGrid3, &qv::grid::TreeListControl::nodeDoubleClicked, this,
            [this](const QModelIndex &) { GuardedCall([this] { dxDBGrid3DblClick(); }); });
    instLayout->addWidget(lbInst);
    instLayout->addWidget(dxDBGrid3, 1);
    splitter->addWidget(dxDBGrid2);
    splitter->addWidget(instPanel);
    // The two panes get 340 and 560 pixels, 900 in all, matching the dialog's width. Spare width
    // is shared out one to two.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({340, 560});
    schedLayout->addWidget(splitter);
    PageControl->addTab(tsSched, tr("Расписание службы"));
    // The tab matters to UpdateActions: aInstAdd is enabled only on the schedule tab.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { UpdateActions(); });
    layout->addWidget(PageControl, 1);
}

void TfmServiceCard::OpenService(int IdService)
{
    // Lookup sets open before the sets that use them. The shared data-module sets are opened only
    // if they are closed.
    if (!dm->stat->active())
        dm->stat->open();
    spComp->open();
    if (!dm->spQueue->active())
        dm->spQueue->open();
    // The queue moves to the service before spSteps opens, so the steps shown belong to that
    // service.
    LocateFieldValue(dm->spQueue, QStringLiteral("IdQueue"), IdService);
    spSteps->open();
    if (!dm->spSched->active())
        dm->spSched->open();
    Inst->open();
    UpdateActions();
}

bool TfmServiceCard::FormCloseQuery()
{
    const QList<qv::data::DataSet *> sets{dm->spQueue, spSteps, dm->spSched, Inst};
    bool editing = false;
    // The first set found in Edit or Insert state ends the check through short-circuiting.
    for (qv::data::DataSet *ds : sets)
        editing = editing || serviceCardEditing(ds);
    if (!editing)
        return true;
    // "Yes" posts the sets in this order: queue, steps, schedule, instances. The first failure
    // stops the loop and keeps the card open, and sets posted before it stay saved. Any other
    // answer except Cancel drops the edits.
    switch (AskYesNoCancel(tr("Были сделаны изменения. Хотите их сохранить?"))) {
    case mrCancel:
        return false;
    case mrYes:
        try {
            for (qv::data::DataSet *ds : sets)
                if (serviceCardEditing(ds))
                    ds->post();
        } catch (const qv::data::SilentAbort &) {
            return false;
        } catch (const qv::Exception &e) {
            // The error is shown and the card stays open, so the user can correct the row.
            ShowError(e.message());
            return false;
        }
        return true;
    default:
        // Closing without saving: the edits are dropped.
        for (qv::data::DataSet *ds : sets)
            if (serviceCardEditing(ds))
                ds->cancel();
        return true;
    }
}

void TfmServiceCard::FormClose()
{
    // Set first, so that done and the destructor do not run the close a second time.
    m_closed = true;
    // Pending edits are cancelled before each set is closed. Closing the shared data-module sets
    // means any user of them finds them closed and must reopen them, as OpenService does.
    for (qv::data::DataSet *ds : QList<qv::data::DataSet *>{dm->spSched, dm->spQueue, spSteps, Inst, dm->stat})
        if (ds->active()) {
            if (serviceCardEditing(ds))
                ds->cancel();
            ds->close();
        }
}

void TfmServiceCard::done(int result)
{
    // A Cancel answer or a failed post leaves the dialog open, and QDialog::done is not reached.
    if (!m_closed && !FormCloseQuery())
        return;
    if (!m_closed)
        FormClose();
    QDialog::done(result);
}

void TfmServiceCard::closeEvent(QCloseEvent *event)
{
    // The title bar's close goes through reject, and therefore through done, the same as Esc.
    event->ignore();
    reject();
}

bool TfmServiceCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dxDBGrid3->view() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only a plain Insert, and only while Inst is open, is taken. The key is consumed so that
        // the grid's own insert does not run. Inst->insert then reaches AfterInsert, which opens
        // the picker.
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier && Inst->active()) {
            GuardedCall([this] { Inst->insert(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmServiceCard::UpdateActions()
{
    const bool schedPage = PageControl && PageControl->currentWidget() == tsSched;
    // A current schedule must be a real row with a positive IdSchedule, the same condition that
    // BeforeInsert enforces.
    const bool hasSchedule = dm->spSched->active() && !dm->spSched->isEmpty() &&
                             dm->spSched->fieldByName(u"IdSchedule")->value().toInt() > 0;
    // The picker is offered only while the instance set is browsing, not while a row is being
    // edited or inserted.
    aInstAdd->setEnabled(schedPage && hasSchedule && Inst->active() && Inst->state() == qv::data::DataSetState::Browse);
    const bool queue = dm->spQueue->active() && !dm->spQueue->isEmpty() && !serviceCardEditing(dm->spQueue);
    // recNo counts from 1. With 3 rows, at row 1 only Next and Last are on; at row 3 only First
    // and Prior are on. While the queue is being edited, all four are off.
    const int position = queue ? dm->spQueue->recNo() : -1;
    const bool notFirst = queue && position > 1;
    // A position below 1 leaves Next and Last off.
    const bool notLast = queue && position >= 1 && position < dm->spQueue->recordCount();
    aFirst->setEnabled(notFirst);
    aPrior->setEnabled(notFirst);
    aNext->setEnabled(notLast);
    aLast->setEnabled(notLast);
}

void TfmServiceCard::aInstAddExecute()
{
    // The Reset guard clears the flag on every exit, including an exception.
    AddingInstances = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{AddingInstances};

    TSelectedInstances list;
    // A cancelled picker, or no picker at all, ends here silently.
    if (!SelectInstances || !SelectInstances(list))
        return;
    if (list.empty()) {
        ShowWarning(tr("Не выбрано ни одного экземпляра для добавления"));
        return;
    }
    if (!dm->stat->active())
        dm->stat->open();
    if (!SelectStatus || !SelectStatus(dm->stat, tr("Выберите статус для новых экземпляров")))
        return;
    // The status is read from the row of dm->stat that is current after the choice.
    const QVariant status = dm->stat->fieldByName(u"InstanceStatus")->value();

    QSet<int> present;
    // Walking Inst moves its current row. The ids collected here are skipped below, as are ids
    // repeated within the list.
    for (Inst->first(); !Inst->eof(); Inst->next())
        present.insert(Inst->fieldByName(u"IdInstance")->value().toInt());

    dxDBGrid3->setEnabled(false);
    struct Restore {
        QWidget *grid;
        ~Restore()
        {
            // On every exit the cursor is restored and the grid is enabled again.
            RestoreProgressCursor();
            grid->setEnabled(true);
        }
    } restore{dxDBGrid3};
    int added = 0;
    const int count = int(list.size());
    for (int i = 0; i < count; ++i) {
        SetProgressCursor(0, count, i);
        bool ok = false;
        // Each chosen item's Text is read as an instance id. For example, "12", "abc", "12" adds
        // one row: "abc" fails to parse and the second "12" is already present.
        const int id = list[size_t(i)].Text.toInt(&ok);
        if (!ok || id <= 0 || present.contains(id))
            continue;
        // The flag lets this insert past AfterInsert. An exception from BeforeInsert or from post
        // ends the loop, and the rows posted before it stay.
        Inst->insert();
        Inst->fieldByName(u"IdInstance")->setValue(id);
        Inst->fieldByName(u"GeneratorStatus")->setValue(status);
        Inst->post();
        present.insert(id);
        ++added;
    }
    // The new rows get their names and types.
    if (added > 0)
        RefreshQuery(Inst, false);
}

void TfmServiceCard::dxDBGrid3DblClick()
{
    // Without a current instance row, or with an id below 1, the double click does nothing.
    if (!Inst->active() || Inst->isEmpty())
        return;
    const int id = Inst->fieldByName(u"IdInstance")->value().toInt();
    if (id < 1)
        return;
    if (OpenInstance)
        OpenInstance(id, Inst->fieldByName(u"IdBaseType")->value().toInt());
}

void ShowServiceCard(int IdService)
{
    // The card lives on the stack. Its data is opened before exec, and done has already closed the
    // sets by the time the destructor runs.
    TfmServiceCard card;
    card.OpenService(IdService);
    card.exec();
}
