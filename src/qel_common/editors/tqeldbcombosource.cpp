/*
 * Mirrors the list dataset's current record into the combo's key, and a chosen key back into the
 * list. listDataChanged runs followList while the list is closed. followList reads the key field
 * of the list's current record, writes it to the bound field (or to the key value when unbound),
 * repaints and calls OnClick. The keyChosen connection goes the other way: it locates the chosen
 * key in the list. The locateKey override skips the base locate when the list already sits on that
 * key. Key handling adds NullValueKey, opening on typing, and Tab closing the list, both on the
 * editor and inside the popup view.
 */
#include "qel_common/editors/tqeldbcombosource.h"

#include "platform/core/variant.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"
#include "qel_common/editors/einvalidoperation.h"

#include <QAbstractItemView>
#include <QKeyEvent>

TQELDBComboSource::TQELDBComboSource(QWidget *parent) : qv::grid::DBLookupComboBox(parent)
{
    // The filter on the popup view lets a Tab pressed inside the open list reach eventFilter.
    view()->installEventFilter(this);
    // A chosen key moves the list's current record to it, as the list moving moves the key.
    connect(this, &qv::grid::DBLookupComboBox::keyChosen, this, [this] {
        // A null key, as left by NullValueKey, leaves the list where it is.
        if (!qv::isNull(keyValue()))
            locateKey(keyValue());
    });
}

void TQELDBComboSource::listDataChanged()
{
    // While the list is open, record moves are not taken as the key; only CloseUp with accept
    // takes a record then.
    if (!listVisible())
        followList();
}

void TQELDBComboSource::followList()
{
    qv::data::DataSet *list = listDataSet();
    // Returns on re-entry, on a missing, inactive or empty list, or when no key field is named.
    if (m_following || !list || !list->active() || list->isEmpty() || keyField().isEmpty())
        return;
    m_following = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_following};
    const QVariant key = list->fieldValues(keyField());
    if (qv::data::Field *f = field()) {
        // Writing an equal key would only leave the record in an edit nobody asked for.
        if (f->value() != key)
            selectKey(key);
    } else if (keyValue() != key) {
        setKeyValue(key);
    }
    update();
    // OnClick runs after every follow that passes the guard, even when the key did not change.
    if (OnClick)
        OnClick(this);
}

void TQELDBComboSource::locateKey(const QVariant &key)
{
    qv::data::DataSet *list = listDataSet();
    // The base locate is skipped only for a non-null key that already equals the current list
    // record's key; a null key always goes to the base.
    if (!qv::isNull(key) && list && list->active() && !list->isEmpty() && list->fieldValues(keyField()) == key)
        return;
    qv::grid::DBLookupComboBox::locateKey(key);
}

void TQELDBComboSource::CloseUp(bool accept)
{
    // The highlighted row is read before the close runs, which may be replaced code supplied
    // through closeList.
    const int chosen = view()->currentIndex().row();
    try {
        if (closeList)
            closeList();
        else
            hidePopup();
    } catch (const EInvalidOperation &) {
        // the list could not give the focus back; it is closed all the same
    } catch (...) {
        // Any other exception still hides the base popup and is rethrown; no record is taken.
        qv::grid::DBLookupComboBox::hidePopup();
        throw;
    }
    // The base popup is hidden in every case, even when closeList did not hide it.
    qv::grid::DBLookupComboBox::hidePopup();
    // Row -1 means nothing is highlighted, so nothing is taken.
    if (accept && chosen >= 0)
        selectKey(keyOfItem(chosen));
}

void TQELDBComboSource::keyPressEvent(QKeyEvent *event)
{
    // Only the first key of the sequence counts, and modifiers are masked to Shift, Ctrl and Alt.
    // For example, with NullValueKey set to Ctrl+Del, pressing Ctrl+Del clears the key, and the
    // base never sees the press.
    if (!m_nullValueKey.isEmpty() &&
        QKeyCombination(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier),
                        static_cast<Qt::Key>(event->key())) == m_nullValueKey[0]) {
        selectKey(qv::nullVariant());
        event->accept();
        return;
    }
    qv::grid::DBLookupComboBox::keyPressEvent(event);
    // The list opens after the base has handled the key, and only when the press gives a printable
    // first character.
    if (m_autoDropDown && !listVisible() && !event->text().isEmpty() && event->text().at(0).isPrint())
        showPopup();
}

bool TQELDBComboSource::event(QEvent *event)
{
    // A Tab on the editor closes the list with acceptance and is then still passed to the base.
    if (event->type() == QEvent::KeyPress && m_autoDropDown && listVisible() &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab)
        CloseUp(true);
    return qv::grid::DBLookupComboBox::event(event);
}

bool TQELDBComboSource::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view() && event->type() == QEvent::KeyPress && m_autoDropDown &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab) {
        // Inside the view, Tab is consumed, so the view never handles it itself.
        CloseUp(true);
        return true;
    }
    return qv::grid::DBLookupComboBox::eventFilter(watched, event);
}
