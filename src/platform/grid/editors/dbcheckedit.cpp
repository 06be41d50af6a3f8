/*
 * Three data-aware controls, each driven by its own FieldDataLink. The link's OnDataChange calls
 * showFieldValue to redraw from the field, OnEditingChange decides whether the control takes
 * input, and OnUpdateData writes the control's state back into the field. A user action first
 * calls the link's edit, then marks the link modified and calls updateRecord, which leads to
 * OnUpdateData. An exception on the way is shown through FieldDataLink::showError, and reset then
 * redraws the stored value. The picture control sets only OnDataChange, so it never writes to its
 * field.
 */
#include "platform/grid/editors/dbcheckedit.h"

#include "platform/core/exception.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"

#include <QResizeEvent>

namespace qv::grid {

DBCheckEdit::DBCheckEdit(QWidget *parent) : QCheckBox(parent), m_link(this)
{
    // Tristate lets showFieldValue show PartiallyChecked for Null or unmatched values;
    // nextCheckState is overridden, so a click never produces that state.
    setTristate(true);
    m_link.OnDataChange = [this] { showFieldValue(); };
    // The box stays enabled but ignores the mouse and takes no focus while the field cannot be
    // modified.
    m_link.OnEditingChange = [this] { setAttribute(Qt::WA_TransparentForMouseEvents, !m_link.canModify()); setFocusPolicy(m_link.canModify() ? Qt::StrongFocus : Qt::NoFocus); };
    m_link.OnUpdateData = [this] {
        data::Field *f = m_link.field();
        if (!f)
            return;
        // A PartiallyChecked box is written as unchecked: a Boolean field gets false, and any
        // other field gets the ValueUnchecked text.
        const bool on = checkState() == Qt::Checked;
        if (f->dataType() == data::FieldType::Boolean)
            f->setValue(on);
        else
            f->setText(on ? m_checked : m_unchecked);
    };
    // Called once here so the box starts without mouse input or focus: with no field bound,
    // canModify is false.
    m_link.OnEditingChange();
}

DBCheckEdit::~DBCheckEdit() = default;

void DBCheckEdit::setValueChecked(const QString &v)
{
    m_checked = v;
    // Redraw, because the field's text may now match this value, or stop matching it.
    showFieldValue();
}

void DBCheckEdit::setValueUnchecked(const QString &v)
{
    m_unchecked = v;
    showFieldValue();
}

void DBCheckEdit::showFieldValue()
{
    data::Field *f = m_link.field();
    // The state stays PartiallyChecked with no field, a Null value, or text that matches neither
    // value. With the defaults, "yes" shows grey and "TRUE" shows checked, because the comparison
    // ignores case.
    Qt::CheckState state = Qt::PartiallyChecked;
    if (f && !f->isNull()) {
        if (f->dataType() == data::FieldType::Boolean)
            state = f->asBoolean() ? Qt::Checked : Qt::Unchecked;
        else if (f->asString().compare(m_checked, Qt::CaseInsensitive) == 0)
            state = Qt::Checked;
        else if (f->asString().compare(m_unchecked, Qt::CaseInsensitive) == 0)
            state = Qt::Unchecked;
    }
    setCheckState(state);
}

void DBCheckEdit::nextCheckState()
{
    try {
        // edit returns false when the link cannot modify the field; the click is then dropped and
        // the box keeps its state.
        if (!m_link.edit())
            return;
    } catch (const qv::Exception &e) {
        FieldDataLink::showError(this, e.message());
        return;
    }
    // A click from Unchecked or PartiallyChecked checks the box; only Checked unchecks it.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    m_link.setModified();
    try {
        m_link.updateRecord();
    } catch (const qv::Exception &e) {
        FieldDataLink::showError(this, e.message());
        // reset clears the modified flag and redraws from the field, so the box returns to the
        // stored value.
        m_link.reset();
    }
}

DBImageComboBox::DBImageComboBox(QWidget *parent) : QComboBox(parent), m_link(this)
{
    m_link.OnDataChange = [this] { showFieldValue(); };
    m_link.OnEditingChange = [this] { setEnabled(m_link.canModify()); };
    m_link.OnUpdateData = [this] {
        // An index of -1 (no item matched) writes nothing, so the field keeps its value.
        const int i = currentIndex();
        if (data::Field *f = m_link.field(); f && i >= 0 && i < m_values.size())
            f->setValue(m_values.at(i));
    };
    connect(this, &QComboBox::activated, this, [this](int) {
        if (m_showing)
            return;
        try {
            if (!m_link.edit()) {
                // After a refused edit, the list is put back on the item of the stored value.
                showFieldValue();
                return;
            }
            m_link.setModified();
            m_link.updateRecord();
        } catch (const qv::Exception &e) {
            FieldDataLink::showError(this, e.message());
            m_link.reset();
        }
    });
    // The box starts disabled, matching canModify with no field; the constructor does not call
    // OnEditingChange.
    setEnabled(false);
}

DBImageComboBox::~DBImageComboBox() = default;

void DBImageComboBox::addImageItem(const QVariant &value, const QIcon &icon, const QString &description)
{
    m_values.append(value);
    addItem(icon, description);
    // Redraw, so a field value that matches the new item selects it.
    showFieldValue();
}

void DBImageComboBox::showFieldValue()
{
    m_showing = true;
    int index = -1;
    if (data::Field *f = m_link.field(); f && !f->isNull()) {
        const QString text = f->asString();
        // Values are compared through toString, so a value of 1 matches the field text "1". With
        // duplicate values, the first item wins.
        for (int i = 0; i < m_values.size() && index < 0; ++i) {
            if (m_values.at(i).toString() == text)
                index = i;
        }
    }
    setCurrentIndex(index);
    m_showing = false;
}

DBPictureEdit::DBPictureEdit(QWidget *parent) : QLabel(parent), m_link(this)
{
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    setMinimumSize(64, 64);
    m_link.OnDataChange = [this] { showFieldValue(); };
}

DBPictureEdit::~DBPictureEdit() = default;

void DBPictureEdit::setStretch(bool on)
{
    m_stretch = on;
    showScaled();
}

void DBPictureEdit::showFieldValue()
{
    // Cleared first, so no field, a Null value, or bytes that loadFromData cannot read all leave
    // the label empty.
    m_picture = QPixmap();
    if (data::Field *f = m_link.field(); f && !f->isNull())
        m_picture.loadFromData(f->asBytes());
    showScaled();
}

void DBPictureEdit::showScaled()
{
    if (m_picture.isNull()) {
        clear();
        return;
    }
    const QSize room = contentsRect().size();
    // Stretch only shrinks the picture: one smaller than the room keeps its size. For example,
    // 200x100 into a 100x100 room becomes 100x50.
    if (m_stretch && (m_picture.width() > room.width() || m_picture.height() > room.height()))
        setPixmap(m_picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        setPixmap(m_picture);
}

void DBPictureEdit::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Rescale after the base class has resized, because contentsRect has now changed.
    showScaled();
}

} // namespace qv::grid
