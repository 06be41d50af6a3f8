/*
 * Links one control to one field of a data source's data set, and turns the data set's
 * notifications into the control's callbacks OnActiveChange, OnDataChange, OnEditingChange and
 * OnUpdateData, each called only when set. m_modified marks typed input not yet written: a reload
 * of data clears it, and updateData clears it after OnUpdateData has written. Errors go to one
 * process-wide handler, or to a warning box when no handler is set.
 */
#include "platform/grid/editors/fielddatalink.h"

#include "platform/core/exception.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"

#include <QMessageBox>

namespace qv::grid {

namespace {
std::function<void(QWidget *, const QString &)> &fieldLinkErrorHandler()
{
    static std::function<void(QWidget *, const QString &)> handler;
    return handler;
}
} // namespace

FieldDataLink::FieldDataLink(QWidget *control) : m_control(control) {}

FieldDataLink::~FieldDataLink() = default;

void FieldDataLink::setErrorHandler(std::function<void(QWidget *, const QString &)> handler)
{
    fieldLinkErrorHandler() = std::move(handler);
}

void FieldDataLink::showError(QWidget *control, const QString &message)
{
    if (fieldLinkErrorHandler())
        fieldLinkErrorHandler()(control, message);
    else
        QMessageBox::warning(control, QString(), message);
}

void FieldDataLink::setFieldName(const QString &name)
{
    if (m_fieldName == name)
        return;
    m_fieldName = name;
    bindField();
}

void FieldDataLink::bindField()
{
    // The field is looked up only while the link is active and named; otherwise it is null, and
    // every callback sees an unbound control.
    data::Field *f = active() && !m_fieldName.isEmpty() ? dataSet()->findField(m_fieldName) : nullptr;
    m_field = f;
    m_modified = false;
    // Callbacks run in the order active, data, editing, so the control redraws before it decides
    // whether it is read-only.
    if (OnActiveChange)
        OnActiveChange();
    if (OnDataChange)
        OnDataChange();
    if (OnEditingChange)
        OnEditingChange();
}

void FieldDataLink::setReadOnly(bool on)
{
    if (m_readOnly == on)
        return;
    m_readOnly = on;
    if (OnEditingChange)
        OnEditingChange();
}

bool FieldDataLink::canModify() const
{
    return !m_readOnly && m_field && m_field->canModify();
}

bool FieldDataLink::editing() const
{
    const data::DataSet *ds = active() ? dataSet() : nullptr;
    return ds && (ds->state() == data::DataSetState::Edit || ds->state() == data::DataSetState::Insert);
}

bool FieldDataLink::edit()
{
    if (!canModify())
        return false;
    if (!editing()) {
        // m_editing marks an edit this link started, so a whole-record recordChanged raised inside
        // edit keeps the typed text. It is cleared again if edit throws.
        m_editing = true;
        try {
            dataSource()->edit();
        } catch (...) {
            m_editing = false;
            throw;
        }
        m_editing = false;
    }
    // Returns the actual state, because the data source may decline to edit without throwing.
    return editing();
}

void FieldDataLink::reset()
{
    m_modified = false;
    if (OnDataChange)
        OnDataChange();
}

void FieldDataLink::updateRecord()
{
    if (!m_modified || !m_field)
        return;
    // While the data set is editing, its own updateRecord performs the write; otherwise
    // OnUpdateData is called directly.
    if (editing())
        dataSet()->updateRecord();
    else
        updateData();
}

void FieldDataLink::activeChanged()
{
    bindField();
}

void FieldDataLink::dataSetChanged()
{
    m_modified = false;
    if (OnDataChange)
        OnDataChange();
}

void FieldDataLink::dataSetScrolled(int distance)
{
    Q_UNUSED(distance);
    dataSetChanged();
}

void FieldDataLink::layoutChanged()
{
    bindField();
}

void FieldDataLink::recordChanged(data::Field *field)
{
    // A null field means the whole record changed; any other field's change is ignored.
    if (field && field != m_field)
        return;
    if (m_editing && !field)
        return; // the edit the editor itself started keeps the text typed so far
    m_modified = false;
    if (OnDataChange)
        OnDataChange();
}

void FieldDataLink::editingChanged()
{
    if (OnEditingChange)
        OnEditingChange();
}

void FieldDataLink::updateData()
{
    if (!m_modified || !m_field)
        return;
    if (OnUpdateData)
        OnUpdateData();
    // Cleared only after OnUpdateData returns, so a throw leaves the input marked modified.
    m_modified = false;
}

void FieldDataLink::focusControl(data::Field *field, bool &handled)
{
    // handled is left untouched unless this control actually takes the focus.
    if (!field || field != m_field || !m_control || !m_control->isEnabled())
        return;
    m_control->setFocus();
    handled = true;
}

} // namespace qv::grid
