/*
 * Chooses and builds the record card's editor for one grid column. RecCardEditorKind tests the
 * column's lookup setting, kind and field type in a fixed order and returns the first match.
 * CreateRecCardEditor switches on that kind, creates the matching data-aware widget, copies the
 * column's settings into it and binds it to the data source and the column's field. Read-only
 * editors can then be recoloured.
 */
#include "qel_common/recordview/recordcardeditors.h"

#include "platform/data/datasets/field.h"
#include "platform/grid/editors/dbcheckedit.h"
#include "platform/grid/editors/dbedit.h"
#include "platform/grid/editors/dblookupcombobox.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/editors/spinedit.h"
#include "platform/grid/treelist/treelistcontrol.h"
#include "qel_common/editors/tdxdbtreelistqellookupcolumn.h"
#include "qel_common/editors/tdxqeldblookupedit.h"

#include <QLineEdit>

using qv::data::FieldType;
using qv::grid::GridColumn;

// A column without a field counts as FieldType::Unknown and ends up as Edit. The read-only path
// skips the lookup, image, date and number editors, so a read-only lookup or date column gets a
// plain line editor.
TRecCardEditorKind RecCardEditorKind(const GridColumn *column, bool readOnly)
{
    const qv::data::Field *f = column->field();
    const FieldType type = f ? f->dataType() : FieldType::Unknown;
    const bool memo = type == FieldType::Memo || type == FieldType::FmtMemo || type == FieldType::WideMemo;
    if (readOnly) {
        if (type == FieldType::Graphic)
            return TRecCardEditorKind::Picture;
        if (memo)
            return TRecCardEditorKind::Memo;
        if (column->kind() == GridColumn::Kind::Check)
            return TRecCardEditorKind::Check;
        return TRecCardEditorKind::Edit;
    }
    if (qobject_cast<const TdxDBTreeListQELLookupColumn *>(column))
        return TRecCardEditorKind::QELLookup;
    if (column->isLookup())
        return TRecCardEditorKind::Lookup;
    if (type == FieldType::Graphic)
        return TRecCardEditorKind::Picture;
    if (memo)
        return TRecCardEditorKind::Memo;
    if (column->kind() == GridColumn::Kind::Check)
        return TRecCardEditorKind::Check;
    if (column->kind() == GridColumn::Kind::Image)
        return TRecCardEditorKind::ImageCombo;
    if (type == FieldType::Time)
        return TRecCardEditorKind::Time;
    if (type == FieldType::Date)
        return TRecCardEditorKind::Date;
    if (type == FieldType::DateTime || type == FieldType::TimeStamp)
        return TRecCardEditorKind::DateTime;
    // Only fields of FieldKind::Data with a numeric type get a spin editor. Fields of another kind
    // with the same type fall through to Edit.
    if (f && f->fieldKind() == qv::data::FieldKind::Data && qv::data::isNumericType(type))
        return TRecCardEditorKind::Spin;
    return TRecCardEditorKind::Edit;
}

namespace {

// Binds an editor of the platform's data-aware kinds: data source, field and read-only switch.
template <class Editor>
Editor *boundEditor(Editor *editor, const GridColumn *column, qv::data::DataSource *source, bool readOnly)
{
    editor->link().setReadOnly(readOnly);
    editor->setDataSource(source);
    editor->setDataField(column->fieldName());
    return editor;
}

} // namespace

QWidget *CreateRecCardEditor(const GridColumn *column, qv::data::DataSource *source, bool readOnly, bool changeColor,
                             QWidget *parent)
{
    // A column that the grid does not let the user change stays read-only on the card as well.
    const bool fieldReadOnly = readOnly || column->readOnly();
    QWidget *editor = nullptr;
    // The switch covers every kind, so editor is never null after it, which the recolouring below
    // relies on.
    switch (RecCardEditorKind(column, readOnly)) {
    case TRecCardEditorKind::QELLookup: {
        // This static_cast holds because RecCardEditorKind returns QELLookup only after
        // qobject_cast found this column class.
        const auto *qel = static_cast<const TdxDBTreeListQELLookupColumn *>(column);
        auto *e = new TdxQELDBLookupEdit(parent);
        e->setDataSource(source);
        e->setDataField(column->fieldName());
        e->setClickKey(qel->ClickKey());
        // The lookup column's button handler is copied, so a click on the card's button runs the
        // same code as a click in the grid.
        e->OnButtonClick = qel->OnButtonClick;
        e->setMouseWheelScroll(qel->MouseWheelScroll());
        e->setListFieldIndex(qel->ListFieldIndex());
        editor = e;
        break;
    }
    case TRecCardEditorKind::Lookup:
        editor = boundEditor(new qv::grid::DBLookupComboBox(parent), column, source, fieldReadOnly);
        break;
    case TRecCardEditorKind::Picture: {
        // Pictures are always bound read-only, whatever readOnly says.
        auto *e = boundEditor(new qv::grid::DBPictureEdit(parent), column, source, true);
        e->setFixedHeight(96);
        editor = e;
        break;
    }
    case TRecCardEditorKind::Memo: {
        auto *e = boundEditor(new qv::grid::DBMemo(parent), column, source, fieldReadOnly);
        // The height is four text lines plus 10 pixels; with a line spacing of 16, the memo is 74
        // pixels high.
        e->setFixedHeight(e->fontMetrics().lineSpacing() * 4 + 10);
        editor = e;
        break;
    }
    case TRecCardEditorKind::Check: {
        auto *e = new qv::grid::DBCheckEdit(parent);
        e->setValueChecked(column->valueChecked());
        e->setValueUnchecked(column->valueUnchecked());
        editor = boundEditor(e, column, source, fieldReadOnly);
        break;
    }
    case TRecCardEditorKind::ImageCombo: {
        auto *e = new qv::grid::DBImageComboBox(parent);
        const QList<QIcon> &images = column->control()->images();
        // One item is added per image value. A missing index gives -1 and so an empty icon, and a
        // missing description gives an empty text.
        for (int i = 0; i < column->imageValues().size(); ++i) {
            const int image = column->imageIndexes().value(i, -1);
            e->addImageItem(column->imageValues().at(i), images.value(image), column->imageDescriptions().value(i));
        }
        editor = boundEditor(e, column, source, fieldReadOnly);
        break;
    }
    case TRecCardEditorKind::Time:
        editor = boundEditor(new qv::grid::DBDateEdit(qv::grid::DBDateEdit::Kind::Time, parent), column, source, fieldReadOnly);
        break;
    case TRecCardEditorKind::Date:
        editor = boundEditor(new qv::grid::DBDateEdit(qv::grid::DBDateEdit::Kind::Date, parent), column, source, fieldReadOnly);
        break;
    case TRecCardEditorKind::DateTime:
        editor = boundEditor(new qv::grid::DBDateEdit(qv::grid::DBDateEdit::Kind::DateTime, parent), column, source, fieldReadOnly);
        break;
    case TRecCardEditorKind::Spin: {
        auto *e = new qv::grid::DBSpinEdit(parent);
        QString format = column->displayFormat();
        // The column's display format wins, and the field's format is only the fallback.
        if (format.isEmpty() && column->field())
            format = column->field()->displayFormat();
        e->setDisplayFormat(format);
        editor = boundEditor(e, column, source, fieldReadOnly);
        break;
    }
    case TRecCardEditorKind::Edit: {
        auto *e = boundEditor(new qv::grid::DBEdit(parent), column, source, fieldReadOnly);
        // Only the horizontal part of the column's alignment is kept.
        e->setAlignment(column->alignment() & Qt::AlignHorizontal_Mask);
        editor = e;
        break;
    }
    }
    // Only the card-wide readOnly triggers the recolouring, so a column that is read-only on its
    // own keeps the normal colours. The base and window roles take the button colour.
    if (readOnly && changeColor) {
        QPalette p = editor->palette();
        const QColor face = p.color(QPalette::Button);
        p.setColor(QPalette::Base, face);
        p.setColor(QPalette::Window, face);
        editor->setPalette(p);
        editor->setAutoFillBackground(true);
    }
    return editor;
}
