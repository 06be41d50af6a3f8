/*
 * Implements the data-aware second-button editor. Its binding properties forward to the inner
 * lookup combo. Each change of data source, data field or the combo's binding re-runs
 * refreshButtons, which hides the buttons whenever fieldWritable is false. DoButtonClick checks
 * fieldWritable again when the button is clicked.
 */
#include "qel_common/editors/tdxqeldblookupedit.h"

#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/editors/dblookupcombobox.h"

TdxQELDBLookupEdit::TdxQELDBLookupEdit(QWidget *parent) : TdxInplaceQELLookupEdit(parent)
{
    connect(lookup(), &qv::grid::DBLookupComboBox::bindingChanged, this, &TdxQELDBLookupEdit::refreshButtons);
    // Sets the starting state: with no field bound yet, the buttons start hidden.
    refreshButtons();
}

TdxQELDBLookupEdit::~TdxQELDBLookupEdit() = default;

qv::data::DataSource *TdxQELDBLookupEdit::DataSource() const { return lookup()->dataSource(); }
void TdxQELDBLookupEdit::setDataSource(qv::data::DataSource *source) { lookup()->setDataSource(source); refreshButtons(); }
QString TdxQELDBLookupEdit::DataField() const { return lookup()->dataField(); }
void TdxQELDBLookupEdit::setDataField(const QString &name) { lookup()->setDataField(name); refreshButtons(); }
qv::data::DataSource *TdxQELDBLookupEdit::ListSource() const { return lookup()->listSource(); }
// The list-side setters leave the bound field unchanged, so they do not refresh the buttons.
void TdxQELDBLookupEdit::setListSource(qv::data::DataSource *source) { lookup()->setListSource(source); }
QString TdxQELDBLookupEdit::KeyFieldName() const { return lookup()->keyField(); }
void TdxQELDBLookupEdit::setKeyFieldName(const QString &name) { lookup()->setKeyField(name); }
QString TdxQELDBLookupEdit::ListFieldName() const { return lookup()->listField(); }
void TdxQELDBLookupEdit::setListFieldName(const QString &name) { lookup()->setListField(name); }
qv::data::Field *TdxQELDBLookupEdit::Field() const { return lookup()->field(); }

bool TdxQELDBLookupEdit::fieldWritable() const
{
    const qv::data::Field *f = lookup()->field();
    return f && f->dataSet()->canModify() && !f->readOnly();
}

void TdxQELDBLookupEdit::refreshButtons()
{
    setHideButtons(!fieldWritable());
}

void TdxQELDBLookupEdit::DoButtonClick()
{
    // Checked again here because the data set's modify state can change without a binding change,
    // which would leave the button shown.
    if (fieldWritable())
        TdxInplaceQELLookupEdit::DoButtonClick();
}
