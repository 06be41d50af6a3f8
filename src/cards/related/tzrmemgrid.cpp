/*
 * Builds an editable grid over an in-memory table: a MemoryTable behind a DataSource feeds the DB
 * grid, and fifteen commands are bound either to the grid or to the data source and placed on both
 * the toolbar and the frame. Table events are routed into private handlers. These keep the
 * "rec_state" marks, collect the keys of deleted loaded rows, fill required fields of new rows,
 * and raise Modified and OnOwnerChange, but only while m_loading is false. LoadFrom copies rows
 * from another data set and rebuilds the columns only when the column names differ; it restores
 * and saves the column layout around that rebuild. Focus entering or leaving the frame, tracked
 * through the application's focusChanged signal, starts or finishes a row.
 */
#include "cards/related/tzrmemgrid.h"

#include "platform/core/variant.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/memorytable.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "qel_common/datasetactions/tadoinsertdataset.h"
#include "qel_common/datasetactions/tcanceldataset.h"
#include "qel_common/datasetactions/tpostdataset.h"
#include "qel_common/gridactions/view/tdxdbgridautofilter.h"
#include "qel_common/gridactions/view/tdxdbgridautoheight.h"
#include "qel_common/gridactions/view/tdxdbgridautosearch.h"
#include "qel_common/gridactions/view/tdxdbgridautowidth.h"
#include "qel_common/gridactions/view/tdxdbgridcustomize.h"
#include "qel_common/gridactions/view/tdxdbgridfooter.h"
#include "qel_common/gridactions/view/tdxdbgridgroups.h"
#include "qel_common/gridactions/view/tdxdbgridnewitemrow.h"
#include "qel_common/gridactions/output/tdxdbgridsave.h"
#include "qel_common/gridactions/search/tdxdbgridsearchdlg.h"
#include "qel_common/gridframe/tfrmgrid.h"
#include "qel_common/recordview/tdxrecordviewaction.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/main/shelltexts.h"

#include <QApplication>
#include <QDateTime>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Name of the optional mark column; every handler looks it up by name, so a table without it keeps
// no marks and collects no deleted keys.
const QString memGridRecState = QStringLiteral("rec_state");

// The widget-with-children context makes a shortcut fire only while focus is inside a widget the
// action was added to, so two grids on one card do not take each other's keys.
void memGridSetup(QAction *action, const char *name, const QString &caption, const QString &hint,
                  const QKeySequence &shortcut = QKeySequence())
{
    action->setObjectName(QString::fromLatin1(name));
    TdxDBControlAction::SetCaptionHint(action, caption, hint);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
}

} // namespace

TZRMemGrid::TZRMemGrid(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ZRMemGrid"));
    Data = new qv::data::MemoryTable(this);
    Data->setObjectName(QStringLiteral("Data"));
    dsData = new qv::data::DataSource(this);
    dsData->setObjectName(QStringLiteral("dsData"));
    dsData->setDataSet(Data);

    Grid = new qv::grid::DBGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setDataSource(dsData);
    using O = qv::grid::TreeListOption;
    Grid->setOptions(O::AutoSort | O::Editing | O::EnterShowEditor | O::ImmediateEditor | O::CanDelete |
                     O::CanInsert | O::CanNavigation | O::LoadAllRecords | O::ColumnMoving | O::Indicator);
    // aRecView starts disabled below, so a double click opens nothing until other code enables it.
    connect(Grid, &qv::grid::TreeListControl::nodeDoubleClicked, this, [this] {
        if (aRecView->isEnabled())
            aRecView->trigger();
    });

    const QColor blue(0x1E, 0x5A, 0xA8), green(0x2E, 0x7D, 0x32), red(0xB7, 0x1C, 0x1C), grey(0x40, 0x40, 0x40);

    aSave = new TdxDBGridSave(this);
    memGridSetup(aSave, "aSave", tr("Сохранить как..."), tr("Сохранить как...|Сохранить содержимое"));
    aSave->setSaveAll(false);
    aSave->setIcon(GridCommandIcon(QStringLiteral("⤓"), blue));
    aInsert = new TADOInsertDataset(this);
    memGridSetup(aInsert, "aInsert", tr("Добавить запись"), tr("Добавить запись"), QKeySequence(Qt::Key_F6));
    aInsert->setIcon(GridCommandIcon(QStringLiteral("+"), green));
    aDel = new QAction(this);
    memGridSetup(aDel, "aDel", tr("Удалить запись"), tr("Удалить запись"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    aDel->setIcon(GridCommandIcon(QStringLiteral("−"), red));
    // Deletion is a plain action so that DeleteRecord can recheck the state and ask for
    // confirmation before deleting.
    connect(aDel, &QAction::triggered, this, [this] { DeleteRecord(); });
    aPost = new TPostDataSet(this);
    memGridSetup(aPost, "aPost", tr("Сохранить изменения"), tr("Сохранить изменения"), QKeySequence(Qt::Key_F2));
    aPost->setShowQuestion(false);
    aPost->setIcon(GridCommandIcon(QStringLiteral("✓"), green));
    aCancel = new TCancelDataSet(this);
    memGridSetup(aCancel, "aCancel", tr("Отменить изменения"), tr("Отменить изменения"));
    aCancel->setIcon(GridCommandIcon(QStringLiteral("✗"), red));
    // Only these three commands act on the data source; the grid commands get the grid itself in
    // the loop below.
    aInsert->setDataSource(dsData);
    aPost->setDataSource(dsData);
    aCancel->setDataSource(dsData);

    aAutoFilter = new TdxDBGridAutoFilter(this);
    memGridSetup(aAutoFilter, "aAutoFilter", tr("Режим фильтра"),
                 tr("Режим фильтра|Включение/Отключение режима автофильтра"));
    aAutoSearch = new TdxDBGridAutoSearch(this);
    memGridSetup(aAutoSearch, "aAutoSearch", tr("Режим поиска"),
                 tr("Режим поиска|Включение/Отключение режима поиска по первым буквам"));
    aNewItemRow = new TdxDBGridNewItemRow(this);
    memGridSetup(aNewItemRow, "aNewItemRow", tr("Строка для новой записи"),
                 tr("Строка для новой записи|Показывать строку для новой записи"));
    aNewItemRow->setIcon(GridCommandIcon(QStringLiteral("*"), blue));
    aAutoWidth = new TdxDBGridAutoWidth(this);
    memGridSetup(aAutoWidth, "aAutoWidth", tr("Подобрать ширину"),
                 tr("Подобрать ширину колонок|Подобрать ширину колонок на основе их содержимого"));
    aAutoWidth->setIcon(GridCommandIcon(QStringLiteral("↔"), grey));
    aAutoHeight = new TdxDBGridAutoHeight(this);
    memGridSetup(aAutoHeight, "aAutoHeight", tr("Подбирать высоту строк"),
                 tr("Подбирать высоту строк|Автоматический подбор высоты строк"));
    aAutoHeight->setIcon(GridCommandIcon(QStringLiteral("↕"), grey));
    aGroups = new TdxDBGridGroups(this);
    memGridSetup(aGroups, "aGroups", tr("Панель группировки"), tr("Панель группировки|Показать/скрыть панель группировки"));
    aGroups->setIcon(GridCommandIcon(QStringLiteral("▤"), blue));
    aFooter = new TdxDBGridFooter(this);
    memGridSetup(aFooter, "aFooter", tr("Итоги..."), tr("Итоги...|Настройка итогов по выбранной колонке"));
    aFooter->setCanLoadAllRecords(true);
    aFooter->setIcon(GridCommandIcon(QStringLiteral("Σ"), blue));
    aFind = new TdxDBGridSearchDlg(this);
    memGridSetup(aFind, "aFind", tr("Поиск..."), tr("Поиск...|Диалог поиска"), QKeySequence(Qt::CTRL | Qt::Key_F));
    aFind->setIcon(GridCommandIcon(QStringLiteral("?"), blue));
    aRecView = new TdxRecordViewAction(this);
    memGridSetup(aRecView, "aRecView", tr("Карточка"), tr("Просмотр в виде карточки"));
    aRecView->setChangeColor(false);
    aRecView->setRecButtons(TdxRecButton::rbFirst | TdxRecButton::rbPrev | TdxRecButton::rbNext |
                            TdxRecButton::rbLast | TdxRecButton::rbInsert | TdxRecButton::rbDelete |
                            TdxRecButton::rbEdit | TdxRecButton::rbPost | TdxRecButton::rbCancel |
                            TdxRecButton::rbRefresh);
    aRecView->setCardCaption(tr("Карточка"));
    aRecView->setIcon(GridCommandIcon(QStringLiteral("▭"), grey));
    // Running the card command hands its done flag to OnRecordView; with no handler the flag is
    // left as the action passed it.
    aRecView->OnExecuteTarget = [this](QObject *, QObject *, bool &done) {
        if (OnRecordView)
            OnRecordView(this, done);
    };
    aCustomize = new TdxDBGridCustomize(this);
    memGridSetup(aCustomize, "aCustomize", tr("Настроить вид списка..."),
                 tr("Настроить вид списка...|Настроить вид списка..."));
    aCustomize->setIcon(GridCommandIcon(QStringLiteral("⚙"), grey));
    // aInsert, aDel, aPost and aCancel are not here because they work through dsData rather than
    // the grid.
    for (TdxDBControlAction *a :
         {static_cast<TdxDBControlAction *>(aSave), static_cast<TdxDBControlAction *>(aAutoFilter),
          static_cast<TdxDBControlAction *>(aAutoSearch), static_cast<TdxDBControlAction *>(aNewItemRow),
          static_cast<TdxDBControlAction *>(aAutoWidth), static_cast<TdxDBControlAction *>(aAutoHeight),
          static_cast<TdxDBControlAction *>(aGroups), static_cast<TdxDBControlAction *>(aFooter),
          static_cast<TdxDBControlAction *>(aFind), static_cast<TdxDBControlAction *>(aRecView),
          static_cast<TdxDBControlAction *>(aCustomize)})
        a->SetControl(Grid);
    // Nothing in this file enables these two again; aDel, by contrast, follows the table through
    // UpdateDelAction.
    aInsert->setEnabled(false);
    aRecView->setEnabled(false);

    // The order is the toolbar order, and the separator indices below depend on it: 0 aSave, 4
    // aCancel, 11 aFooter, 13 aRecView, which gives the groups save | insert…cancel |
    // filter…footer | find, card | customize.
    Actions = {aSave,       aInsert,     aDel,    aPost,   aCancel, aAutoFilter, aAutoSearch, aNewItemRow,
               aAutoWidth, aAutoHeight, aGroups, aFooter, aFind,   aRecView,    aCustomize};
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    for (int i = 0; i < Actions.size(); ++i) {
        ToolBar1->addAction(Actions[i]);
        // Adding each action to the frame as well makes its shortcut live while focus is anywhere
        // inside the frame, not only on the toolbar.
        addAction(Actions[i]);
        if (i == 0 || i == 4 || i == 11 || i == 13)
            ToolBar1->addSeparator();
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Grid, 1);
    setFocusProxy(Grid);

    // These callbacks capture this, so the destructor clears each one before the table outlives
    // the handlers.
    Data->BeforePost = [this](qv::data::DataSet *) { BeforePost(); };
    Data->BeforeDelete = [this](qv::data::DataSet *) { BeforeDelete(); };
    Data->OnNewRecord = [this](qv::data::DataSet *) { NewRecord(); };
    Data->AfterInsert = [this](qv::data::DataSet *) { AfterInsert(); };
    Data->AfterPost = [this](qv::data::DataSet *) { AfterChange(); };
    Data->AfterDelete = [this](qv::data::DataSet *) { AfterChange(); };
    Data->AfterScroll = [this](qv::data::DataSet *) { UpdateDelAction(); };
    Data->AfterOpen = [this](qv::data::DataSet *) { UpdateDelAction(); };
    Data->AfterClose = [this](qv::data::DataSet *) { UpdateDelAction(); };
    // Every state change, including the edit and post steps LoadFrom performs on each row, updates
    // Inserting and aDel; only the owner notification is held back during a load.
    dsData->OnStateChange = [this](qv::data::DataSource *) {
        Inserting = Data->state() == qv::data::DataSetState::Insert;
        UpdateDelAction();
        if (!m_loading && OnOwnerChange)
            OnOwnerChange();
    };
    // A focus change to no widget at all (now is null, as when another application is activated)
    // leaves m_entered set, so switching windows neither posts nor cancels the row. A move to a
    // widget outside the frame calls GridExit.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        const bool inside = now && (now == this || isAncestorOf(now));
        if (inside && !m_entered) {
            m_entered = true;
            GridEnter();
        } else if (!inside && m_entered && now) {
            m_entered = false;
            GridExit();
        }
    });
    // Gives aDel its first state from the table before any data is loaded.
    UpdateDelAction();
}

TZRMemGrid::~TZRMemGrid()
{
    // The layout is saved first, while the grid and its columns still exist.
    SaveLayout();
    // Cleared so that closing or destroying the table after this body cannot call handlers of a
    // frame that is half destroyed.
    Data->BeforePost = nullptr;
    Data->BeforeDelete = nullptr;
    Data->OnNewRecord = nullptr;
    Data->AfterInsert = nullptr;
    Data->AfterPost = nullptr;
    Data->AfterDelete = nullptr;
    Data->AfterScroll = nullptr;
    Data->AfterOpen = nullptr;
    Data->AfterClose = nullptr;
    dsData->OnStateChange = nullptr;
    // The grid goes before the data it shows.
    delete Grid;
    // Nulled so that a later LayoutKey or SaveLayout sees no grid instead of a deleted one.
    Grid = nullptr;
}

QString TZRMemGrid::LayoutKey() const
{
    // The constructor names the grid "Grid", so no layout is stored until other code gives it its
    // own name. For example, a grid named "Orders" maps to RegistryRoot +
    // "Application\Layout\Orders".
    const QString name = Grid ? Grid->objectName() : QString();
    if (name.isEmpty() || name == QStringLiteral("Grid"))
        return QString();
    return ShellText::RegistryRoot() + QStringLiteral("Application\\Layout\\") + name;
}

void TZRMemGrid::SaveLayout() const
{
    const QString key = LayoutKey();
    // Saving waits until a load has restored the layout at least once, so the grid's default
    // columns never overwrite a layout that was saved earlier.
    if (!key.isEmpty() && Grid && Grid->columnCount() > 0 && m_layoutRestored)
        Grid->saveToRegistry(key);
}

// Compares the names in order: all own fields against only the source's data fields. For example,
// own [id, name] against source [name, id] is a difference and forces a rebuild, while extra
// calculated or lookup fields in the source do not.
bool TZRMemGrid::SameColumns(const qv::data::DataSet &Source) const
{
    QStringList own, theirs;
    for (const qv::data::Field *f : Data->fields())
        own << f->fieldName();
    for (const qv::data::Field *f : Source.fields())
        if (f->fieldKind() == qv::data::FieldKind::Data)
            theirs << f->fieldName();
    return own == theirs;
}

void TZRMemGrid::LoadFrom(qv::data::DataSet &Source)
{
    // Deleted keys belong to the previous rows, so each load starts a fresh list.
    DeletedKeys.clear();
    const bool readOnly = Data->readOnly();
    // Read-only is lifted so the copy and the marking can write; the guard below restores it on
    // every exit, including a thrown exception.
    Data->setReadOnly(false);
    m_loading = true;
    struct Restore {
        TZRMemGrid *self;
        bool readOnly;
        ~Restore()
        {
            self->m_loading = false;
            self->Data->setReadOnly(readOnly);
            self->UpdateDelAction();
        }
    } restore{this, readOnly};
    const bool rebuild = !SameColumns(Source);
    if (rebuild) {
        // The layout is saved under the current key before its columns are dropped.
        SaveLayout();
        Data->close();
        Grid->clearColumns();
        // Fields are rebuilt from the source's data fields only, copying name, type, size, label,
        // visibility and the required flag.
        Data->ClearFields();
        for (const qv::data::Field *f : Source.fields()) {
            if (f->fieldKind() != qv::data::FieldKind::Data)
                continue;
            qv::data::MemoryFieldDef def;
            def.Name = f->fieldName();
            def.Type = f->dataType();
            def.Size = f->size();
            def.Label = f->displayLabel();
            def.Visible = f->visible();
            Data->AddField(def)->setRequired(f->required());
        }
    }
    // Controls are disabled so the grid does not follow every copied and marked row. The catch
    // block enables them again before rethrowing, after which the Restore guard still runs.
    Data->disableControls();
    try {
        Data->LoadFrom(Source);
        // Every loaded row gets -1 through edit and post. BeforePost also writes -1 while
        // m_loading is set, and AfterChange returns early, so a load never sets Modified.
        if (qv::data::Field *mark = Data->findField(memGridRecState)) {
            for (Data->first(); !Data->eof(); Data->next()) {
                Data->edit();
                mark->setValue(-1);
                Data->post();
            }
        }
        Data->first();
    } catch (...) {
        Data->enableControls();
        throw;
    }
    Data->enableControls();
    // Columns and the saved layout are applied only after a rebuild. m_layoutRestored is set even
    // when the key is empty, so saving can start once the grid is named.
    if (rebuild) {
        Grid->createDefaultColumns();
        const QString key = LayoutKey();
        if (!key.isEmpty())
            Grid->restoreFromRegistry(key);
        m_layoutRestored = true;
    }
}

void TZRMemGrid::BeforePost()
{
    qv::data::Field *mark = Data->findField(memGridRecState);
    if (!mark)
        return;
    // State rules: a load gives -1; an edit turns -1 or null into 1, but an inserted row keeps 2;
    // an insert gives 2. For example, a new row that is later edited stays 2 and is still reported
    // as new.
    if (m_loading)
        mark->setValue(-1);
    else if (Data->state() == qv::data::DataSetState::Edit) {
        if (mark->isNull() || mark->asInteger() != 2)
            mark->setValue(1);
    } else if (Data->state() == qv::data::DataSetState::Insert)
        mark->setValue(2);
}

void TZRMemGrid::BeforeDelete()
{
    // Only rows that came from the source (loaded, or loaded and edited) have a key to delete there.
    const qv::data::Field *mark = Data->findField(memGridRecState);
    // A null mark counts as not loaded as well, so such a row adds no key.
    if (!mark || mark->isNull() || mark->asInteger() >= 2)
        return;
    // The key column is the grid's key field; without one, or without that field in the table,
    // nothing is recorded. Keys are stored as strings.
    const qv::data::Field *key = Grid->keyField().isEmpty() ? nullptr : Data->findField(Grid->keyField());
    if (key)
        DeletedKeys << key->asString();
}

void TZRMemGrid::NewRecord()
{
    if (m_loading)
        return;
    // Only required, writable fields that are still empty get a value: false for Boolean, the
    // current date and time for date and time stamp fields. Other types stay empty.
    for (qv::data::Field *f : Data->fields()) {
        if (!f->isNull() || !f->required() || f->readOnly())
            continue;
        if (f->dataType() == qv::data::FieldType::Boolean)
            f->setValue(false);
        else if (f->dataType() == qv::data::FieldType::DateTime || f->dataType() == qv::data::FieldType::TimeStamp)
            f->setValue(QDateTime::currentDateTime());
    }
}

void TZRMemGrid::AfterInsert()
{
    if (m_loading)
        return;
    try {
        // An insert started from outside the grid (for example from the toolbar) moves focus to
        // the grid, but only when the grid is visible. Any exception from this is swallowed so it
        // never leaves the insert.
        if (!Grid->hasFocus() && !Grid->isAncestorOf(QApplication::focusWidget()) && Grid->isVisible())
            Grid->setFocus();
    } catch (...) {
    }
}

void TZRMemGrid::AfterChange()
{
    // aDel is refreshed even during a load, because a post or delete can change whether the table
    // is empty.
    UpdateDelAction();
    if (m_loading)
        return;
    Modified = true;
    if (OnOwnerChange)
        OnOwnerChange();
}

void TZRMemGrid::UpdateDelAction()
{
    // Deletion is possible only from browse state, on a modifiable table that has at least one
    // row.
    aDel->setEnabled(Data->state() == qv::data::DataSetState::Browse && Data->canModify() && !Data->isEmpty());
}

void TZRMemGrid::DeleteRecord()
{
    // DeleteRecord is public and can be called without the action, so the rule is evaluated again
    // here rather than trusting the action's last state.
    UpdateDelAction();
    if (!aDel->isEnabled())
        return;
    if (AskYesNo(tr("Удалить запись?")))
        Data->deleteRecord();
}

void TZRMemGrid::GridEnter()
{
    // The owner runs first so that a read-only state it applies again is in effect before
    // canModify is checked.
    if (OnOwnerEnter)
        OnOwnerEnter();
    // An open, editable, empty table gets a new row as soon as the grid is entered.
    if (Data->active() && Data->state() == qv::data::DataSetState::Browse && Data->canModify() && Data->isEmpty())
        Data->insert();
}

void TZRMemGrid::GridExit()
{
    if (!Data->active())
        return;
    // The untouched row that GridEnter started is dropped; any other edit or insert is posted,
    // which runs BeforePost and the marking rules.
    if (Data->state() == qv::data::DataSetState::Insert && !Data->modified())
        Data->cancel();
    else if (Data->state() == qv::data::DataSetState::Edit || Data->state() == qv::data::DataSetState::Insert)
        Data->post();
}
