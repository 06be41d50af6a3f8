#pragma once

class QWidget;

namespace qv::data {
class DataSource;
}
namespace qv::grid {
class GridColumn;
}

// The kinds of editor the record card puts on a column, in the order the columns are tested (the more
// special ones first).
enum class TRecCardEditorKind {
    QELLookup, // a QEL lookup column: TdxQELDBLookupEdit
    Lookup,    // a lookup field: a lookup combo box
    Picture,   // a graphic blob field
    Memo,      // a memo field
    Check,     // a check column
    ImageCombo, // an image column
    Time,
    Date,
    DateTime,
    Spin,      // numbers and currency, shown with the column's format
    Edit,      // every other column
};

// The editor kind of a column: editable, or the read-only variant (pictures, memos and check boxes keep
// their kind; every other column gets a line editor).
TRecCardEditorKind RecCardEditorKind(const qv::grid::GridColumn *column, bool readOnly);

// Creates the card's editor for a column, bound to the data source and the column's field, with the
// settings of its kind taken from the column. Read-only editors get the button-face colour with
// changeColor.
QWidget *CreateRecCardEditor(const qv::grid::GridColumn *column, qv::data::DataSource *source, bool readOnly,
                             bool changeColor, QWidget *parent);
