/*
 * Draws, sizes and edits grid cells by asking the control for the cell's column and choosing a
 * path from the column's kind. Painting tries these in turn: the control's OnDrawCell handler for
 * data rows, the column's own paintCell, built-in drawing for check and picture columns, and
 * finally the standard delegate. Editing prefers an editor the column builds, which is tagged with
 * a dynamic property so that setEditorData and setModelData hand it back to the column. Otherwise
 * lookup columns get a combo box and text columns get a frameless line edit. cellRect removes the
 * view's preview band, so painting, editor geometry and check hit-testing all use the same area.
 */
#include "platform/grid/treelist/griddelegate.h"

#include "platform/core/completedatetext.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/treelist/columnproperties.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/picturecolumn.h"
#include "platform/grid/treelist/treelistcontrol.h"
#include "platform/grid/treelist/treelistview.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace qv::grid {

namespace {
// Marks an in-place editor that its column made itself.
const char *const ColumnMadeEditor = "qvColumnMadeEditor";

// True for Date, DateTime and TimeStamp fields. A null column, or a column with no field, gives
// false, so setModelData can call this for any column.
bool isDateField(const GridColumn *column)
{
    const data::Field *f = column ? column->field() : nullptr;
    return f && (f->dataType() == data::FieldType::Date || f->dataType() == data::FieldType::DateTime ||
                 f->dataType() == data::FieldType::TimeStamp);
}
} // namespace

GridDelegate::GridDelegate(TreeListControl *control, TreeListView *view)
    : QStyledItemDelegate(view), m_control(control), m_view(view)
{
}

QRect GridDelegate::cellRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QRect r = option.rect;
    const int ph = m_view->previewHeight(index);
    // The preview sits under the cell inside the same row rect: a 40-pixel row with an 18-pixel
    // preview leaves the cell 22 pixels, and qMax keeps the height at 0 when the preview is taller
    // than the row.
    if (ph > 0)
        r.setHeight(qMax(0, r.height() - ph));
    return r;
}

// Only the indicator's size comes from the style, through a default QStyleOptionButton; the box is
// then centred in option.rect, so callers pass a rect already cut by cellRect.
QRect GridDelegate::checkRect(const QStyleOptionViewItem &option) const
{
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    QStyleOptionButton button;
    const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &button, option.widget);
    QRect r(QPoint(0, 0), indicator.size());
    r.moveCenter(option.rect.center());
    return r;
}

void GridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Matches sizeHint, which grows rows to the wrapped text height under the same option.
    if (m_control->testOption(TreeListOption::RowAutoHeight))
        option->features |= QStyleOptionViewItem::WrapText;
    const GridColumn *column = m_control->column(index.column());
    // Check columns draw their own box centred in paint, so the style's check indicator is dropped
    // from the option.
    if (column && column->kind() == GridColumn::Kind::Check)
        option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
    // Only an image cell with no text is centred; a cell that shows text keeps the style's layout.
    if (column && column->kind() == GridColumn::Kind::Image && option->text.isEmpty()) {
        option->decorationAlignment = Qt::AlignCenter;
        // Pictures aligned to the right stand at the cell's right edge (a picture's place is beside the
        // text, which an image cell leaves empty).
        if (column->property(AlignPicturesProperty).toBool() && (column->alignment() & Qt::AlignRight)) {
            option->decorationPosition = QStyleOptionViewItem::Right;
            option->decorationAlignment = Qt::AlignRight | Qt::AlignVCenter;
        }
    }
    // The cell under the mouse is underlined, and its text turns blue unless the cell is selected,
    // where the highlight colours are kept.
    if (m_control->isHotCell(index)) {
        option->font.setUnderline(true);
        if (!(option->state & QStyle::State_Selected))
            option->palette.setColor(QPalette::Text, QColor(Qt::blue));
    }
    // Runs last, so the handler sees and may change everything set above, and every path in paint
    // that calls initStyleOption gets its changes.
    if (m_control->OnCustomDrawCell)
        m_control->OnCustomDrawCell(m_control, index, m_control->column(index.column()), *option);
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    // All drawing below uses the rect without the preview band; the band itself is not painted
    // here.
    opt.rect = cellRect(option, index);
    const GridColumn *column = m_control->column(index.column());
    // Only data rows, judged by the kind of column 0 of the row, are offered to the handler;
    // group, footer and new-item rows skip it.
    if (m_control->OnDrawCell && m_control->nodeKind(index.sibling(index.row(), 0)) == NodeKind::Data) {
        QStyleOptionViewItem own = opt;
        initStyleOption(&own, index);
        const bool selected = own.state & QStyle::State_Selected;
        // The handler gets a filled background and text colour: the highlight when selected,
        // otherwise Base if the model gave no brush.
        if (selected)
            own.backgroundBrush = own.palette.brush(QPalette::Highlight);
        else if (own.backgroundBrush.style() == Qt::NoBrush)
            own.backgroundBrush = own.palette.brush(QPalette::Base);
        if (selected)
            own.palette.setColor(QPalette::Text, own.palette.color(QPalette::HighlightedText));
        // A true return means the handler painted the cell; false falls through to the column's
        // and the built-in drawing.
        if (m_control->OnDrawCell(m_control, painter, own, index.sibling(index.row(), 0), m_control->column(index.column())))
            return;
    }
    if (column && column->paintsCells()) {
        QStyleOptionViewItem own = opt;
        initStyleOption(&own, index);
        // Same rule: false lets the built-in paths below draw the cell.
        if (column->paintCell(painter, own, index))
            return;
    }
    if (column && column->kind() == GridColumn::Kind::Check) {
        initStyleOption(&opt, index);
        const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        // Clearing the text makes the panel primitive paint only the background and the selection.
        opt.text.clear();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
        const QVariant state = index.data(Qt::CheckStateRole);
        // A cell with no check state gets only the background.
        if (state.isValid()) {
            QStyleOptionViewItem check = opt;
            check.rect = checkRect(opt);
            // The box never shows focus. Checked maps to On, Unchecked to Off, and anything else
            // to NoChange.
            check.state &= ~QStyle::State_HasFocus;
            const auto cs = static_cast<Qt::CheckState>(state.toInt());
            check.state |= cs == Qt::Checked ? QStyle::State_On : (cs == Qt::Unchecked ? QStyle::State_Off : QStyle::State_NoChange);
            // A partial state is also drawn disabled.
            if (cs == Qt::PartiallyChecked)
                check.state &= ~QStyle::State_Enabled;
            style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, opt.widget);
        }
        return;
    }
    if (qobject_cast<const PictureColumn *>(column)) {
        initStyleOption(&opt, index);
        const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        opt.text.clear();
        // Clearing the icon keeps the panel from drawing a decoration under the picture drawn
        // next.
        opt.icon = QIcon();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
        const QImage picture = PictureColumn::pictureOf(index.data(Role::Value));
        if (!picture.isNull()) {
            const QRect area = opt.rect.adjusted(1, 1, -1, -1);
            QSize size = picture.size();
            // Larger pictures shrink keeping their aspect; smaller ones keep their size. A 200x100
            // picture in a 50x48 area becomes 50x25, centred.
            if (size.width() > area.width() || size.height() > area.height())
                size.scale(area.size(), Qt::KeepAspectRatio);
            QRect target(QPoint(0, 0), size);
            target.moveCenter(area.center());
            painter->drawImage(target, picture);
        }
        return;
    }
    QStyledItemDelegate::paint(painter, opt, index);
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The height starts at the view's base row height and only grows; the width stays the standard
    // delegate's.
    int height = m_view->baseRowHeight();
    const GridColumn *column = index.isValid() ? m_control->column(index.column()) : nullptr;
    if (const auto *picture = qobject_cast<const PictureColumn *>(column)) {
        // Picture columns set their own minimum. With auto height the row also fits the picture
        // plus 2 pixels, matching the 1-pixel inset in paint.
        height = qMax(height, picture->minRowHeight());
        if (m_control->testOption(TreeListOption::RowAutoHeight))
            height = qMax(height, PictureColumn::pictureOf(index.data(Role::Value)).height() + 2);
    } else if (m_control->testOption(TreeListOption::RowAutoHeight) && index.isValid()) {
        // 8 pixels are kept off the section width, and the 100000-pixel box only bounds the wrap.
        // A 108-pixel section wraps at 100; three 15-pixel lines give 45 + 4 = 49 when that beats
        // the base height.
        const int width = m_view->header()->sectionSize(index.column()) - 8;
        const QString text = index.data(Qt::DisplayRole).toString();
        if (width > 0 && !text.isEmpty())
            height = qMax(height, option.fontMetrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).height() + 4);
    }
    // The preview band is added after the cell height, so cellRect can take it off again.
    height += m_view->previewHeight(index);
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), height);
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const GridColumn *column = m_control->column(index.column());
    if (column) {
        // A column's own editor wins and is tagged, so the other editor calls route it back to the
        // column.
        if (QWidget *own = column->createInplaceEditor(parent)) {
            own->setProperty(ColumnMadeEditor, true);
            return own;
        }
    }
    // Non-text kinds without their own editor get no in-place editor; check cells toggle in
    // editorEvent instead.
    if (column && column->kind() != GridColumn::Kind::Text)
        return nullptr;
    // Each entry's text is listed with its keys as item data, which setModelData writes to
    // Role::Value.
    if (column && column->isLookup()) {
        auto *combo = new QComboBox(parent);
        combo->setFrame(false);
        for (const GridColumn::LookupEntry &e : column->lookupEntries())
            combo->addItem(e.text, QVariant(e.keys));
        return combo;
    }
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setFrame(false);
        // Follows the column's horizontal alignment, always centred vertically; left-aligned when
        // there is no column.
        line->setAlignment(column ? column->alignment() | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    }
    return editor;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (editor->property(ColumnMadeEditor).toBool()) {
        if (const GridColumn *column = m_control->column(index.column())) {
            // The column prepares its editor before filling it, on every load of the editor.
            column->prepareInplaceEditor(editor);
            column->setInplaceEditorData(editor, index);
        }
        return;
    }
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // The item is matched by displayed text; no match gives index -1, which shows no
        // selection.
        combo->setCurrentIndex(combo->findText(index.data(Qt::DisplayRole).toString()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const GridColumn *column = m_control->column(index.column());
    if (editor->property(ColumnMadeEditor).toBool()) {
        if (column)
            column->setInplaceModelData(editor, model, index);
        return;
    }
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // Nothing is written when no item is chosen or the chosen text equals the shown one.
        if (combo->currentIndex() >= 0 && combo->currentText() != index.data(Qt::DisplayRole).toString())
            model->setData(index, combo->currentData(), Role::Value);
        return;
    }
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        // An unchanged text writes nothing, so that merely opening an editor does not start an edit.
        if (line->text() == index.data(Qt::EditRole).toString())
            return;
        // Dates are completed as typed ("5" is the 5th of this month); other texts (an ISO date) are read as
        // the field reads them, which refuses a text that makes no date.
        QDateTime value;
        // A Date field stores only the date part, while DateTime and TimeStamp store the full
        // value. A text CompleteDateText refuses goes to the standard write below.
        if (isDateField(column) && CompleteDateText(line->text(), value)) {
            model->setData(index, column->field()->dataType() == data::FieldType::Date ? QVariant(value.date()) : QVariant(value),
                           Role::Value);
            return;
        }
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void GridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The editor covers the cell without the preview band, one pixel short on the right and
    // bottom.
    editor->setGeometry(cellRect(option, index).adjusted(0, 0, -1, -1));
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    const GridColumn *column = m_control->column(index.column());
    // Only check columns get the handling below; every other column keeps the standard behaviour.
    if (!column || column->kind() != GridColumn::Kind::Check)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // For a read-only check cell, returning false leaves the event to the view.
    if (!(index.flags() & Qt::ItemIsEditable))
        return false;
    bool toggle = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        QStyleOptionViewItem opt = option;
        opt.rect = cellRect(option, index);
        // Hit-tested against the same cut rect as paint, so only a left release on the drawn box
        // toggles.
        toggle = me->button() == Qt::LeftButton && checkRect(opt).contains(me->position().toPoint());
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        return true; // a double click on the box toggles once, on release
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Space and Select toggle from the keyboard; any other key is left to the view.
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
    }
    if (!toggle)
        return false;
    const auto state = static_cast<Qt::CheckState>(index.data(Qt::CheckStateRole).toInt());
    // Anything not Checked, PartiallyChecked included, becomes Checked; the result of the model's
    // setData is returned.
    return model->setData(index, state == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

} // namespace qv::grid
