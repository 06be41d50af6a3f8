/*
 * Gives an instance list window its shared commands: reading the current and selected rows, status
 * actions built from the status table, runs over the selected rows (state change, delete),
 * single-row commands, and the grid hooks for the name cell, hints and Ctrl+A. Each command finds
 * its data through activeQuery(), which prefers the grid from ActiveGrid and otherwise uses the
 * ActiveQuery callback. Runs and row commands end the same way: the query is read again, AfterRun
 * is called and rowsChanged is emitted. Status actions are created once per owner, then enabled
 * and checked from the current row by StatusActionUpdate before each use.
 */
#include "browse/tinstancelistops.h"

#include "platform/core/exception.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/basetypemodel/iconindexmap.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/ui/uihelpers.h"
#include "qel_common/ui/yestoallbox.h"
#include "shell/ui/builtinimages.h"
#include "shell/ui/commandkeys.h"
#include "shell/ui/hourglasscursor.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/datamodule/tdm.h"
#include "shell/ui/timagelist.h"

#include <QCoreApplication>
#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <exception>

namespace {

// Field names shared by the row readers, the status actions and the hints; the property stores
// each status action's image index, which FillStatusColumn later uses to match images to statuses.
const QString ListOpsIdField = QStringLiteral("IdInstance");
const QString ListOpsStatusField = QStringLiteral("GeneratorStatus");
const char *const ListOpsImageProperty = "qvImageIndex";

// The value of a field at a displayed row of the data set; Null without the field.
QVariant listOpsValueAt(qv::data::DataSet *ds, int displayRow, const QString &fieldName)
{
    // A missing data set or field, or a negative display row, gives a null QVariant; otherwise the
    // value is read through withDisplayRow at that row.
    qv::data::Field *f = ds ? ds->findField(fieldName) : nullptr;
    if (!f || displayRow < 0)
        return {};
    return ds->withDisplayRow(displayRow, [f] { return f->value(); });
}

QString listOpsErrorText(const std::exception &e)
{
    // The data layer's own exceptions give their message; any other std::exception gives what()
    // decoded as UTF-8.
    if (const auto *own = dynamic_cast<const qv::Exception *>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

// Restores the data set's controls, the cursor and the update level when a run ends, also after a failure.
class ListOpsRunGuard {
public:
    // The level callback is raised before the controls are disabled, and the destructor undoes
    // both in reverse order; either may be absent.
    ListOpsRunGuard(qv::data::DataSet *ds, const std::function<void(bool)> &level) : m_ds(ds), m_level(level)
    {
        if (m_level)
            m_level(true);
        if (m_ds)
            m_ds->disableControls();
    }
    ~ListOpsRunGuard()
    {
        if (m_ds)
            m_ds->enableControls();
        // Always called, so the progress cursor set row by row in a multi-row run is undone even
        // when the run fails.
        RestoreProgressCursor();
        if (m_level)
            m_level(false);
    }
    // Copying is deleted so the restore happens exactly once.
    ListOpsRunGuard(const ListOpsRunGuard &) = delete;
    ListOpsRunGuard &operator=(const ListOpsRunGuard &) = delete;

private:
    qv::data::DataSet *m_ds;
    std::function<void(bool)> m_level;
};

// Ctrl+A over a grid: selects every row when the grid allows several.
class ListOpsKeyFilter : public QObject {
public:
    // Parented to the grid, so the filter is deleted with it; AttachGrid installs it on the grid's
    // view.
    ListOpsKeyFilter(qv::grid::DBGrid *grid) : QObject(grid), m_grid(grid) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // The modifiers must equal Ctrl alone, so Ctrl+Shift+A passes through; returning true
            // consumes the key so the view does not handle it again.
            if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier &&
                m_grid->testOption(qv::grid::TreeListOption::MultiSelect)) {
                m_grid->view()->selectAll();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    qv::grid::DBGrid *m_grid;
};

// The state commands' keys (Ctrl+1, Ctrl+2...) are also keys of menu entries. While the keyboard is in the
// list's window its own command wins: the key is claimed before the shortcuts are matched and runs the
// command; a command that is not available leaves the key to the menu.
class StatusKeyFilter : public QObject {
public:
    StatusKeyFilter(QObject *parent, const QList<QAction *> &actions) : QObject(parent), m_actions(actions) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Accepting ShortcutOverride claims the key before Qt matches shortcuts, so it then
        // arrives as a KeyPress; the action is triggered only on that KeyPress, so one press runs
        // the command once.
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (QAction *action = actionFor(key)) {
                event->accept();
                if (event->type() == QEvent::KeyPress)
                    action->trigger();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAction *actionFor(const QKeyEvent *key) const
    {
        if (!(key->modifiers() & Qt::ControlModifier))
            return nullptr;
        // The first action in list order whose shortcut equals the pressed combination and that is
        // enabled wins; actions without a shortcut never match.
        const QKeySequence pressed(key->keyCombination());
        for (QAction *action : m_actions)
            if (!action->shortcut().isEmpty() && action->shortcut() == pressed && action->isEnabled())
                return action;
        return nullptr;
    }

    QList<QAction *> m_actions;
};

} // namespace

TInstanceListOps::TInstanceListOps(QWidget *owner) : QObject(owner), m_owner(owner) {}

TInstanceListOps::~TInstanceListOps() = default;

TQELADOQuery *TInstanceListOps::activeQuery() const
{
    // When a grid exists but its data set is not a TQELADOQuery the result is null; ActiveQuery is
    // asked only when there is no grid.
    qv::grid::DBGrid *grid = ActiveGrid ? ActiveGrid() : nullptr;
    if (grid)
        return qobject_cast<TQELADOQuery *>(grid->dataSet());
    return ActiveQuery ? ActiveQuery() : nullptr;
}

TInstanceListRow TInstanceListOps::rowAt(qv::grid::DBGrid *Grid, int DisplayRow) const
{
    return rowOf(Grid ? Grid->dataSet() : nullptr, DisplayRow);
}

TInstanceListRow TInstanceListOps::rowOf(qv::data::DataSet *ds, int DisplayRow) const
{
    TInstanceListRow row;
    // A missing or null id reads as 0. With NameFromCodeWhenMissing and no InstanceName field the
    // name is made from the id, e.g. id 42 gives "Код=42".
    row.Id = listOpsValueAt(ds, DisplayRow, ListOpsIdField).toInt();
    if (NameFromCodeWhenMissing && !(ds && ds->findField(u"InstanceName")))
        row.Name = QCoreApplication::translate("TfrmMetaData", "Код=%1").arg(row.Id);
    else
        row.Name = listOpsValueAt(ds, DisplayRow, QStringLiteral("InstanceName")).toString();
    row.IdBaseType = listOpsValueAt(ds, DisplayRow, QStringLiteral("IdBaseType")).toInt();
    // Kept as a QVariant so a row without a status (null) stays distinct from status 0.
    row.Status = listOpsValueAt(ds, DisplayRow, ListOpsStatusField);
    return row;
}

TInstanceListRow TInstanceListOps::CurrentRow() const
{
    TQELADOQuery *q = activeQuery();
    // An absent, closed or empty query gives a default-constructed row.
    if (!q || !q->active() || q->isEmpty())
        return {};
    return rowOf(q, q->displayRow());
}

QList<TInstanceListRow> TInstanceListOps::SelectedRows() const
{
    QList<TInstanceListRow> rows;
    qv::grid::DBGrid *grid = ActiveGrid ? ActiveGrid() : nullptr;
    if (!grid) {
        // Without a grid the current row is the selection.
        TQELADOQuery *q = activeQuery();
        if (q && q->active() && !q->isEmpty())
            rows.append(rowOf(q, q->displayRow()));
        return rows;
    }
    // An inactive grid gives an empty selection.
    if (!grid->dataActive())
        return rows;
    for (const QModelIndex &node : grid->selectedNodes()) {
        // Selected nodes that map to no display row are skipped.
        const int displayRow = grid->displayRowOf(node);
        if (displayRow >= 0)
            rows.append(rowAt(grid, displayRow));
    }
    return rows;
}

bool TInstanceListOps::CanActOnCurrent() const
{
    TQELADOQuery *q = activeQuery();
    // Only in Browse state, so a row under edit cannot be acted on; the row also needs a positive
    // id and must not be open in this client.
    if (!q || q->state() != qv::data::DataSetState::Browse)
        return false;
    const int id = CurrentRow().Id;
    return id > 0 && !(dm && dm->IsInstanceOpen(id));
}

bool TInstanceListOps::CanDelete() const
{
    // Without DeleteNeedsSelection, deleting follows the same rule as the other current-row
    // commands; with no grid but a query callback it also falls back to that rule.
    if (!DeleteNeedsSelection)
        return CanActOnCurrent();
    qv::grid::DBGrid *grid = ActiveGrid ? ActiveGrid() : nullptr;
    if (!grid && ActiveQuery)
        return CanActOnCurrent();
    // With a grid, at least one node must be selected in an active, non-empty list.
    return grid && grid->dataActive() && !activeQuery()->isEmpty() && !grid->selectedNodes().isEmpty();
}

bool TInstanceListOps::CanUnlockCurrent() const
{
    TQELADOQuery *q = activeQuery();
    if (!q || q->state() != qv::data::DataSetState::Browse || q->isEmpty())
        return false;
    const TInstanceListRow row = CurrentRow();
    // A missing IsCheckedOut field, or a value of 0 or less, means nothing to unlock.
    qv::data::Field *locked = q->findField(u"IsCheckedOut");
    return locked && locked->value().toInt() > 0 && !(dm && dm->IsInstanceOpen(row.Id));
}

// ---- status actions

void TInstanceListOps::CreateStatusActions(QToolBar *Bar)
{
    // Built once: a second call, or a call without the data module, does nothing. The status query
    // is opened when needed and walked from its first row.
    if (!StatusActions.isEmpty() || !dm)
        return;
    qv::data::Query *stat = dm->stat;
    if (!stat->active())
        stat->open();
    // number counts only rows marked for the toolbar: the first such status gets
    // StatusCommandKey(1), the next gets 2, and statuses left off the toolbar get no key.
    int number = 0;
    bool firstButton = true;
    for (stat->first(); !stat->eof(); stat->next()) {
        const int status = stat->fieldByName(u"InstanceStatus")->value().toInt();
        const QString name = stat->fieldByName(u"StatusName")->value().toString();
        const int image = GetIconImageIndex(stat->fieldByName(u"IdIcon")->value().toInt());
        // Every status row gets an action owned by the window; its data carries the status number
        // that StatusActionUpdate and the trigger read.
        auto *action = new QAction(name, m_owner);
        action->setObjectName(QStringLiteral("aStatus%1").arg(status));
        action->setToolTip(name);
        action->setData(status);
        action->setProperty(ListOpsImageProperty, image);
        // Checkable so the action can show the current row's status as checked.
        action->setCheckable(true);
        if (image >= 0)
            action->setIcon(ProgramImages().Icon(image));
        connect(action, &QAction::triggered, this, [this, action] { statusActionTriggered(action); });
        StatusActions.append(action);
        m_owner->addAction(action);
        if (stat->fieldByName(u"ToolBar")->value().toInt() == 1) {
            ++number;
            action->setShortcut(StatusCommandKey(number));
            // Only while the keyboard is in this list's window (the main window holds the other lists and
            // the menu, whose entries may have the same keys).
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            if (Bar) {
                // A single separator goes before the first status button only.
                if (firstButton)
                    Bar->addSeparator();
                firstButton = false;
                Bar->addAction(action);
            }
        }
    }
    // One filter covers all status actions; actions without a key never match it.
    m_owner->installEventFilter(new StatusKeyFilter(m_owner, StatusActions));
}

void TInstanceListOps::StatusActionUpdate(QAction *Action)
{
    TQELADOQuery *q = activeQuery();
    // Stays disabled and unchecked unless the query has the status field and the current row's
    // status is not null.
    bool enabled = false;
    bool checked = false;
    if (dm && q && q->active() && !q->isEmpty() && q->findField(ListOpsStatusField)) {
        const QVariant current = CurrentRow().Status;
        const int target = Action->data().toInt();
        if (!current.isNull()) {
            qv::data::Query *cor = dm->spStatusCor;
            if (!cor->active())
                cor->open();
            const int s = current.toInt();
            // Enabled when a transition row leads from the current status to this action's status,
            // e.g. current 1 and action 3 need a row with CurrentStatus 1 and AllowedStatus 3; the
            // loop stops at the first match.
            checked = s == target;
            // The transitions are few and held in memory: walk them without moving the current row.
            for (int row = 0; row < cor->displayRowCount() && !enabled; ++row)
                enabled = listOpsValueAt(cor, row, QStringLiteral("CurrentStatus")).toInt() == s &&
                          listOpsValueAt(cor, row, QStringLiteral("AllowedStatus")).toInt() == target;
        }
    }
    Action->setEnabled(enabled);
    Action->setChecked(checked);
}

void TInstanceListOps::UpdateStatusActions()
{
    for (QAction *a : StatusActions)
        StatusActionUpdate(a);
}

void TInstanceListOps::FillStatusColumn(qv::grid::GridColumn *Column, const QList<QAction *> &Actions, int ImageCount)
{
    if (!Column)
        return;
    // Every image index 0..ImageCount-1 gets an item with a null value and an empty text by
    // default.
    QVariantList values;
    QList<int> indexes;
    QStringList descriptions;
    for (int i = 0; i < ImageCount; ++i) {
        values.append(QVariant());
        indexes.append(i);
        descriptions.append(QString());
    }
    for (QAction *a : Actions) {
        // Each action whose image index is in range puts its status and name in that image's slot,
        // so a cell holding that status shows that image; actions outside the range are skipped,
        // and of two actions with the same image the later one wins.
        const int image = a->property(ListOpsImageProperty).toInt();
        if (image < 0 || image >= ImageCount)
            continue;
        values[image] = a->data();
        descriptions[image] = a->text();
    }
    Column->setKind(qv::grid::GridColumn::Kind::Image);
    Column->setImageItems(values, indexes, descriptions);
}

void TInstanceListOps::statusActionTriggered(QAction *Action)
{
    // The action toggles itself when triggered; its state comes from the rows, never from the click.
    StatusActionUpdate(Action);
    // The change is applied to every selected row that is still in the current row's status.
    ChangeSelectedState(Action->data().toInt(), Action->text());
}

// ---- runs over the selected rows

void TInstanceListOps::finishRun(bool Changed)
{
    // The selection is always cleared; the list is read again unless RefreshOnlyWhenChanged is set
    // and no row was changed.
    if (qv::grid::DBGrid *grid = ActiveGrid ? ActiveGrid() : nullptr)
        grid->view()->clearSelection();
    if (RefreshOnlyWhenChanged && !Changed)
        return;
    if (TQELADOQuery *q = activeQuery(); q && q->active())
        RefreshQuery(q, false);
}

int TInstanceListOps::runOverSelected(const QList<TInstanceListRow> &Rows, bool Ask,
                                      const std::function<bool(const TInstanceListRow &)> &Skip,
                                      const std::function<QString(const TInstanceListRow &)> &Question,
                                      const std::function<void(const TInstanceListRow &)> &Act,
                                      const QString &ErrorPrefix, const QString &ContinueQuestion)
{
    TQELADOQuery *q = activeQuery();
    const QList<TInstanceListRow> &rows = Rows;
    const int n = static_cast<int>(rows.size());
    int done = 0;
    {
        // A single row gets the hourglass; several rows get the progress cursor instead, stepped
        // per row, e.g. three rows give positions 0, 1 and 2 of 0..2.
        std::unique_ptr<HourglassCursor> hourglass(n < 2 ? new HourglassCursor : nullptr);
        // The guard lives to the end of the inner block, so the list is read again while controls
        // are disabled and the level raised, and both are restored before AfterRun and
        // rowsChanged.
        ListOpsRunGuard guard(q, ChangeUpdateLevel);
        // The rows one after another; the run stops at a "Нет для всех" or when the user gives up after an error.
        const auto runRows = [&] {
            for (int i = 0; i < n; ++i) {
                const TInstanceListRow &row = rows.at(i);
                if (n > 1)
                    SetProgressCursor(0, n - 1, i);
                // Skipped rows and instances open in this client are neither asked about nor
                // counted.
                if (Skip(row) || dm->IsInstanceOpen(row.Id))
                    continue;
                if (Ask) {
                    // One row gets a plain yes/no question; several get four choices, where "yes
                    // to all" stops asking for the remaining rows. Ask is a by-value copy, so
                    // clearing it affects this run only.
                    if (n < 2) {
                        if (!AskYesNo(Question(row)))
                            continue;
                    } else {
                        const int answer = AskChoice(Question(row), cbYes | cbNo | cbNoToAll | cbYesToAll);
                        if (answer == mrNoToAll || answer == mrCancel)
                            break;
                        if (answer == mrNo)
                            continue;
                        if (answer == mrYesToAll)
                            Ask = false;
                    }
                }
                // A failed row is not counted. Its name and id fill %1 and %2 of ErrorPrefix,
                // followed by the error text and ContinueQuestion, and "No" ends the run.
                try {
                    Act(row);
                    ++done;
                } catch (const std::exception &e) {
                    if (!AskYesNo(ErrorPrefix.arg(row.Name).arg(row.Id) + QStringLiteral("\r\n") + listOpsErrorText(e) +
                                  QStringLiteral("\r\n") + ContinueQuestion))
                        break;
                }
            }
        };
        // At the end of the run, also after a failure, the list is read again; a failure of that is
        // shown like the other errors of the run, and what the run did is still reported.
        const auto finish = [this, &done] { GuardedCall([this, &done] { finishRun(done > 0); }); };
        try {
            runRows();
        } catch (...) {
            // Exceptions that are not std::exception leave the loop; the list is read again and
            // the exception is rethrown, so AfterRun and rowsChanged are not reached.
            finish();
            throw;
        }
        finish();
    }
    if (AfterRun)
        AfterRun();
    emit rowsChanged();
    // The number of rows whose action completed without an exception.
    return done;
}

int TInstanceListOps::ChangeSelectedState(int Status, const QString &StatusName)
{
    TQELADOQuery *q = activeQuery();
    if (!dm || !q || !q->active() || !q->findField(ListOpsStatusField))
        return 0;
    // Only rows still in the current row's status are changed.
    const QVariant startStatus = CurrentRow().Status;
    // AskBeforeStateChange decides whether the run asks before each row; PublishInstance sets the
    // new status.
    return runOverSelected(
        SelectedRows(), AskBeforeStateChange, [&startStatus](const TInstanceListRow &row) { return !SameValue(row.Status, startStatus); },
        [&StatusName](const TInstanceListRow &row) {
            return tr("Изменить состояние объекта \"%1\" на \"%2\"?").arg(row.Name, StatusName);
        },
        [Status](const TInstanceListRow &row) { dm->PublishInstance(row.Id, Status); },
        tr("Ошибка при изменении состояния объекта \"%1\" [%2]:"), tr("Продолжить изменение состояния остальных объектов?"));
}

int TInstanceListOps::DeleteSelectedInstances()
{
    TQELADOQuery *q = activeQuery();
    if (!dm || !q || !q->active())
        return 0;
    return DeleteInstances(SelectedRows());
}

int TInstanceListOps::DeleteInstances(const QList<TInstanceListRow> &Rows)
{
    // An empty list returns 0 before any cursor or guard is set.
    if (!dm || Rows.isEmpty())
        return 0;
    // Rows without a positive id are skipped, and deleting always asks first.
    return runOverSelected(
        Rows, true, [](const TInstanceListRow &row) { return row.Id <= 0; },
        [](const TInstanceListRow &row) { return tr("Удалить объект \"%1\"?").arg(row.Name); },
        [](const TInstanceListRow &row) { dm->DeleteInstance(row.Id); },
        tr("Ошибка при удалении объекта \"%1\" [%2]:"), tr("Продолжить удаление остальных объектов?"));
}

// ---- the current row

void TInstanceListOps::UnlockCurrent()
{
    if (!dm)
        return;
    const TInstanceListRow row = CurrentRow();
    // Rows open in this client are left alone; after unlocking, the list is read again so the lock
    // column shows the change.
    if (row.Id <= 0 || dm->IsInstanceOpen(row.Id))
        return;
    if (!AskYesNo(tr("Вы действительно хотите снять блокировку с объекта \"%1\"?").arg(row.Name)))
        return;
    dm->UnlockInstance(row.Id);
    if (TQELADOQuery *q = activeQuery(); q && q->active())
        RefreshQuery(q, false);
    if (AfterRun)
        AfterRun();
    emit rowsChanged();
}

void TInstanceListOps::OpenCurrentInstance()
{
    if (!CanActOnCurrent())
        return;
    const TInstanceListRow row = CurrentRow();
    {
        // The hourglass covers only the card call; the list is read again after the call returns,
        // so changes made in the card appear.
        HourglassCursor hourglass;
        ::ShowInstanceCardModal(row.Id, row.IdBaseType, nullptr, false);
    }
    if (TQELADOQuery *q = activeQuery(); q && q->active())
        RefreshQuery(q, false);
    if (AfterRun)
        AfterRun();
    emit rowsChanged();
}

void TInstanceListOps::ShowVersionsOfCurrent()
{
    if (!CanActOnCurrent())
        return;
    ::ShowInstanceVersions(CurrentRow().Id);
    if (TQELADOQuery *q = activeQuery(); q && q->active())
        RefreshQuery(q, false);
    if (AfterRun)
        AfterRun();
    emit rowsChanged();
}

void TInstanceListOps::ShowDependsOfCurrent()
{
    if (!CanActOnCurrent())
        return;
    const TInstanceListRow row = CurrentRow();
    ::ShowInstanceDepends(row.Id, row.Name);
    if (TQELADOQuery *q = activeQuery(); q && q->active())
        RefreshQuery(q, false);
    if (AfterRun)
        AfterRun();
    emit rowsChanged();
}

// ---- grids

bool TInstanceListOps::IsCellTextCut(const QString &Text, const QFontMetrics &Metrics, int CellWidth)
{
    // Trailing whitespace is dropped and the width of one 'w' is added as a margin, so text that
    // fits a 100 px cell exactly still counts as cut.
    QString trimmed = Text;
    while (!trimmed.isEmpty() && trimmed.back().isSpace())
        trimmed.chop(1);
    return Metrics.horizontalAdvance(trimmed + u'w') > CellWidth;
}

QString TInstanceListOps::CellHint(qv::grid::DBGrid *Grid, const QModelIndex &Node, qv::grid::GridColumn *Column)
{
    if (!Grid || !Node.isValid() || !Column)
        return {};
    qv::data::DataSet *ds = Grid->dataSet();
    const int displayRow = Grid->displayRowOf(Node);
    // In the status column the hint is the status name; text that does not parse as a number gives
    // the name of status 0.
    if (Column->fieldName().compare(ListOpsStatusField, Qt::CaseInsensitive) == 0) {
        bool ok = false;
        const int status = listOpsValueAt(ds, displayRow, ListOpsStatusField).toString().toInt(&ok);
        return dm ? dm->GetStatusName(ok ? status : 0) : QString();
    }
    // The lock column's hint is the text of the CheckedOut field.
    if (Column->fieldName().compare(QStringLiteral("IsCheckedOut"), Qt::CaseInsensitive) == 0)
        return listOpsValueAt(ds, displayRow, QStringLiteral("CheckedOut")).toString();
    // Rows that grow to fit their text need no hint.
    if (Grid->testOption(qv::grid::TreeListOption::RowAutoHeight))
        return {};
    const QString text = Grid->cellText(Node, Column);
    const int width = Grid->view()->columnWidth(Column->index());
    if (!IsCellTextCut(text, Grid->view()->fontMetrics(), width))
        return {};
    // A cut text is shown whole, with each " - " turned into a line break, e.g. "A - B" becomes
    // two lines.
    QString hint = text;
    hint.replace(QStringLiteral(" - "), QStringLiteral("\n"));
    return hint;
}

int TInstanceListOps::NameCellImage(qv::grid::DBGrid *Grid, const QModelIndex &Node) const
{
    qv::data::DataSet *ds = Grid ? Grid->dataSet() : nullptr;
    const int displayRow = Grid ? Grid->displayRowOf(Node) : -1;
    // -1 means no picture, so the grid draws the cell itself.
    if (displayRow < 0)
        return -1;
    const int id = listOpsValueAt(ds, displayRow, ListOpsIdField).toInt();
    const QVariant icon = listOpsValueAt(ds, displayRow, QStringLiteral("IconIndexClosed"));
    // A null or empty icon value counts as not set; with IconOnlyWhenSet such a row shows no
    // picture even when its instance is open.
    const bool iconSet = !icon.isNull() && !icon.toString().isEmpty();
    if (IconOnlyWhenSet && !iconSet)
        return -1;
    // The open-in-this-client picture takes precedence over the row's own icon.
    if (id > 0 && dm && dm->IsInstanceOpen(id))
        return BuiltInImage::OpenInThisClient;
    if (!iconSet)
        return -1;
    return GetIconImageIndex(icon.toInt());
}

bool TInstanceListOps::DrawNameCell(qv::grid::TreeListControl *Grid, QPainter *Painter, const QStyleOptionViewItem &Option,
                                    const QModelIndex &Node, qv::grid::GridColumn *Column)
{
    auto *grid = qobject_cast<qv::grid::DBGrid *>(Grid);
    if (!grid || !Column || Column->fieldName().compare(QStringLiteral("InstanceName"), Qt::CaseInsensitive) != 0)
        return false;
    // Rows with children are left to the default drawing.
    if (grid->childCount(Node) > 0)
        return false;
    const int image = NameCellImage(grid, Node);
    if (image < 0)
        return false;
    const QPixmap picture = ProgramImages().Pixmap(image);
    const QRect rect = Option.rect;
    // The painter state is saved and restored so other cells are drawn unaffected.
    Painter->save();
    Painter->fillRect(rect, Option.backgroundBrush);
    const int imageWidth = picture.isNull() ? 0 : picture.width();
    if (!picture.isNull())
        Painter->drawPixmap(rect.left(), rect.top() + (rect.height() - picture.height()) / 2, picture);
    Painter->setFont(Option.font);
    Painter->setPen(Option.palette.color(QPalette::Text));
    const QFontMetrics metrics(Option.font);
    // The picture sits at the left, centred vertically; the text is elided to the width that
    // remains after the picture and a 1 px gap. Returning true tells the grid the cell is already
    // drawn.
    const QString text = FitTextEllipsis(grid->cellText(Node, Column), metrics, rect.width() - imageWidth - 1);
    Painter->drawText(rect.adjusted(imageWidth + 1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    Painter->restore();
    return true;
}

void TInstanceListOps::AttachGrid(qv::grid::DBGrid *Grid)
{
    // Rows are selected whole, several at a time, without editing; hot tracking makes
    // OnHotTrackNode fire as the mouse moves, and that handler sets the hints.
    Grid->setOption(qv::grid::TreeListOption::MultiSelect, true);
    Grid->setOption(qv::grid::TreeListOption::ExtMultiSelect, true);
    Grid->setOption(qv::grid::TreeListOption::RowSelect, true);
    Grid->setOption(qv::grid::TreeListOption::Editing, false);
    Grid->setHotTrack(true);
    Grid->OnDrawCell = [this](qv::grid::TreeListControl *g, QPainter *p, const QStyleOptionViewItem &o,
                              const QModelIndex &node, qv::grid::GridColumn *c) {
        return DrawNameCell(g, p, o, node, c);
    };
    Grid->OnHotTrackNode = [Grid](qv::grid::TreeListControl *, const QModelIndex &node, qv::grid::GridColumn *c) {
        // The hint is cleared first, so moving onto no node leaves no hint.
        Grid->setCellHint(QString());
        if (node.isValid())
            Grid->setCellHint(CellHint(Grid, node, c));
    };
    Grid->view()->installEventFilter(new ListOpsKeyFilter(Grid));
    // A double-click opens the current row; CanActOnCurrent decides whether anything happens.
    connect(Grid, &qv::grid::TreeListControl::nodeDoubleClicked, this, [this] { OpenCurrentInstance(); });
}
