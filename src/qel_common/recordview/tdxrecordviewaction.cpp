/*
 * Shows the current record of a grid as a modal card dialog. UpdateTarget enables the action while
 * the grid has active data. ExecuteTarget lets OnExecuteTarget take over and otherwise calls
 * ShowRecordCard, which builds the card with CreateRecordCard, passes it to AfterCreateForm and
 * runs it. CreateRecordCard decides read-only, sets the buttons, stacks a label and an editor for
 * each column, and sizes and centres the dialog on the grid's screen.
 */
#include "qel_common/recordview/tdxrecordviewaction.h"

#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbtreelistcontrol.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/recordview/recordcardeditors.h"
#include "qel_common/recordview/tfmrecdlg.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QToolBar>

using qv::grid::DBTreeListControl;
using qv::grid::GridColumn;

namespace {
// Room left around the editors: the margin at the left and top, the gaps below a label and an editor.
constexpr int CardMargin = 4;
constexpr int LabelGap = 2;
constexpr int EditorGap = 4;
// What the card adds to the widest editor and to the height of its rows.
constexpr int CardExtra = 25;
// The width of a column without a field, in letters.
constexpr int DefaultDisplayWidth = 10;
} // namespace

TdxRecordViewAction::TdxRecordViewAction(QObject *parent) : TdxDBControlAction(parent), m_caption(tr("Карточка"))
{
    SetCaptionHint(this, tr("Карточка"), tr("Карточка|Показать текущую запись карточкой"));
    setShortcut(QKeySequence(Qt::Key_F12));
}

TdxRecordViewAction::~TdxRecordViewAction() = default;

// roControl follows the grid's Editing option, and roDataSet follows whether the data set can be
// modified. An unknown value counts as read-only.
bool TdxRecordViewAction::CardReadOnly(TdxRecReadOnly mode, bool controlEditing, bool dataSetModifiable)
{
    switch (mode) {
    case TdxRecReadOnly::roTrue: return true;
    case TdxRecReadOnly::roFalse: return false;
    case TdxRecReadOnly::roControl: return !controlEditing;
    case TdxRecReadOnly::roDataSet: return !dataSetModifiable;
    }
    return true;
}

void TdxRecordViewAction::UpdateTarget(QObject *target)
{
    auto *control = qobject_cast<DBTreeListControl *>(target);
    bool enabled = control != nullptr && control->dataActive();
    // OnUpdateTarget may change the computed state before it is applied.
    if (OnUpdateTarget)
        OnUpdateTarget(this, target, enabled);
    setEnabled(enabled);
}

void TdxRecordViewAction::ExecuteTarget(QObject *target)
{
    auto *control = qobject_cast<DBTreeListControl *>(target);
    if (!control)
        return;
    bool done = false;
    if (OnExecuteTarget)
        OnExecuteTarget(this, target, done);
    if (!done)
        ShowRecordCard(control);
}

std::unique_ptr<TfmRecDlg> TdxRecordViewAction::CreateRecordCard(DBTreeListControl *control)
{
    const qv::data::DataSet *ds = control->dataSet();
    const bool readOnly = CardReadOnly(m_readOnly, control->testOption(qv::grid::TreeListOption::Editing),
                                       ds != nullptr && ds->canModify());

    auto card = std::make_unique<TfmRecDlg>(control->window());
    card->setWindowTitle(m_caption);
    card->SetControl(control);

    const QList<QAction *> actions = card->RecordActions();
    // Action i is shown when bit 1<<i is set, so RecordActions must list the buttons in
    // TdxRecButton bit order. For example, the third action follows bit 4.
    for (int i = 0; i < actions.size(); ++i)
        actions[i]->setVisible(m_buttons.testFlag(static_cast<TdxRecButton>(1u << i)));
    // With no buttons chosen the bar is hidden, and its height is then left out of the card size
    // below.
    card->pBar->setVisible(m_buttons != TdxRecButtons());

    QWidget *content = card->pContent;
    const QFontMetrics metrics(card->font());
    const QList<GridColumn *> columns = m_visibleColumns ? control->visibleColumns() : control->columns();
    int y = CardMargin;
    int widest = 0;
    QList<QWidget *> memos;
    QWidget *first = nullptr;
    for (GridColumn *column : columns) {
        bool allow = true;
        // OnAddColumn can drop a column by clearing allow; it receives the column's index, not the
        // column itself.
        if (OnAddColumn)
            OnAddColumn(this, control, column->index(), allow);
        if (!allow)
            continue;
        auto *label = new QLabel(column->caption(), content);
        label->move(CardMargin, y);
        label->resize(label->sizeHint());

        // A column whose editor is disabled in the grid gets a read-only editor on the card.
        const bool editorReadOnly = readOnly || column->disableEditor();
        QWidget *editor = CreateRecCardEditor(column, control->dataSource(), editorReadOnly, m_changeColor, content);
        const qv::data::Field *field = column->field();
        const int letters = field ? field->displayWidth() : DefaultDisplayWidth;
        // The editor is as wide as that many W letters, so a field of display width 10 gets the
        // width of ten Ws. qMax keeps the width to at least one letter.
        const int width = metrics.horizontalAdvance(QString(qMax(letters, 1), u'W'));
        editor->setGeometry(CardMargin, label->geometry().bottom() + 1 + LabelGap, width, editor->sizeHint().height());
        // A fixed-height editor, such as the 96-pixel picture, keeps that height instead of its
        // size hint.
        if (editor->minimumHeight() > 0 && editor->minimumHeight() == editor->maximumHeight())
            editor->resize(width, editor->minimumHeight());
        if (qobject_cast<QPlainTextEdit *>(editor))
            memos << editor;
        if (!first && editor->focusPolicy() != Qt::NoFocus)
            first = editor;
        y = editor->geometry().bottom() + 1 + EditorGap;
        widest = qMax(widest, width);
    }
    // Memo editors widen to match the widest editor once all columns are placed.
    for (QWidget *memo : memos) {
        if (memo->width() < widest)
            memo->resize(widest, memo->height());
    }
    content->resize(widest + 2 * CardMargin, y);

    // With widest 300 and y 400, the card is 325 wide and 425 plus the bottom panel high, plus the
    // bar when it is shown. A positive maximum clamps each size, and zero leaves it as it is.
    int clientWidth = widest + CardExtra;
    int clientHeight = y + card->pBottom->height() + CardExtra;
    if (card->pBar->isVisibleTo(card.get()))
        clientHeight += card->pBar->sizeHint().height();
    if (m_maxWidth > 0 && m_maxWidth < clientWidth)
        clientWidth = m_maxWidth;
    if (m_maxHeight > 0 && m_maxHeight < clientHeight)
        clientHeight = m_maxHeight;
    card->resize(clientWidth, clientHeight);

    // Centred on the screen, and within its work area: a card too wide or too tall moves to the left or
    // top edge and takes the work area's width or height (its scroll box scrolls).
    QScreen *screen = control->screen() ? control->screen() : QApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, clientWidth, clientHeight);
    QRect frame(QPoint(0, 0), QSize(clientWidth, clientHeight));
    frame.moveCenter(area.center());
    if (area.width() < frame.width()) {
        frame.setLeft(area.left());
        frame.setWidth(area.width());
    }
    // Example: on a work area of 1920×1040, a 600×1200 card keeps its centred left edge but moves
    // to the top and shrinks to 1040 high.
    if (area.height() < frame.height()) {
        frame.moveTop(area.top());
        frame.setHeight(area.height());
    }
    card->resize(frame.size());
    card->move(frame.topLeft());
    if (first)
        first->setFocus();
    return card;
}

int TdxRecordViewAction::ShowRecordCard(DBTreeListControl *control)
{
    std::unique_ptr<TfmRecDlg> card = CreateRecordCard(control);
    if (AfterCreateForm)
        AfterCreateForm(this, control, card.get());
    // exec returns the dialog's result, and the card is deleted when the unique_ptr goes out of
    // scope.
    return card->exec();
}
