/*
 * Implements the single-link lookup control on top of TZRDerivedControl. The link is the derived
 * value at index 0, and ShowLink makes the lookup show it. The list is a read-only query of the
 * instances of one base type, built on the first SetIdBaseType and reopened when a chosen instance
 * is missing from it or renamed. The link changes through a key chosen in the list (KeyChosen) or
 * through the button or Ctrl+Enter (SelectInstance); both paths end in SetModified(true) and
 * Change. Delete selects a Null key in the lookup, and a double click hands the link to
 * OnOpenLinkedInstance.
 */
#include "cards/related/tzrderivedcombocontrol.h"

#include "cards/card/tfrminstancecard.h"
#include "platform/core/variant.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/editors/dblookupcombobox.h"
#include "qel_common/editors/tdxinplaceqellookupedit.h"
#include "shell/datamodule/defaultconnection.h"

#include <QEvent>
#include <QKeyEvent>
#include <QToolButton>

TZRDerivedComboControl::TZRDerivedComboControl(qv::Component *owner) : TZRDerivedControl(owner)
{
}

TZRDerivedComboControl::~TZRDerivedComboControl()
{
    // The lookup lets go of the list before the list goes.
    if (TdxQELLookupEdit *edit = LookupEdit())
        edit->lookup()->setListSource(nullptr);
}

TZRComponent::TControlClass TZRDerivedComboControl::GetControlClass() const
{
    return &ControlClassOf<TdxQELLookupEdit>;
}

TdxQELLookupEdit *TZRDerivedComboControl::LookupEdit() const
{
    return qobject_cast<TdxQELLookupEdit *>(Control());
}

void TZRDerivedComboControl::CreateControl()
{
    TZRDerivedControl::CreateControl();
    TdxQELLookupEdit *edit = LookupEdit();
    qv::grid::DBLookupComboBox *lookup = edit->lookup();
    // The key and list fields match the two columns selected by the list query in SetIdBaseType.
    lookup->setKeyField(QStringLiteral("IdInstance"));
    lookup->setListField(QStringLiteral("InstanceName"));
    edit->setClickKey(QKeySequence(Qt::CTRL | Qt::Key_Return));
    edit->OnButtonClick = [this](QObject *) { SelectInstance(); };
    // The filter on the lookup handles Delete, double clicks and focus loss; see eventFilter.
    lookup->installEventFilter(this);
    connect(lookup, &qv::grid::DBLookupComboBox::keyChosen, this, [this] { KeyChosen(); });
}

bool TZRDerivedComboControl::CanStretch() const
{
    return false;
}

void TZRDerivedComboControl::SetIdBaseType(int Id)
{
    TZRDerivedControl::SetIdBaseType(Id);
    // The query and its data source are created on the first call only. Later calls just close the
    // query, rebind it to the new base type and reopen it.
    if (!m_list) {
        m_list = std::make_unique<qv::data::Query>();
        m_list->setReadOnly(true);
        m_list->setSqlText(QStringLiteral("SELECT IdInstance, InstanceName FROM vw_MD_InstanceName "
                                          "WHERE IdBaseType = :IdBaseType ORDER BY InstanceName"));
        m_listSource = std::make_unique<qv::data::DataSource>();
        m_listSource->setDataSet(m_list.get());
    }
    // The query is closed before its connection and parameter change. It is opened only when
    // DefaultConnection exists; otherwise the lookup gets a closed list.
    m_list->close();
    m_list->setConnection(DefaultConnection);
    m_list->parameters().paramByName(u"IdBaseType")->setValue(Id);
    if (DefaultConnection)
        m_list->open();
    LookupEdit()->lookup()->setListSource(m_listSource.get());
    ShowLink();
}

void TZRDerivedComboControl::ReopenList()
{
    if (!m_list || !DefaultConnection)
        return;
    m_list->close();
    m_list->open();
    LookupEdit()->lookup()->rebuildList();
    ShowLink();
}

void TZRDerivedComboControl::ShowLink()
{
    // Without a link the lookup gets a Null key, so it shows no entry.
    LookupEdit()->lookup()->setKeyValue(GetCount() > 0 ? QVariant(DerivedValue(0)) : qv::nullVariant());
}

void TZRDerivedComboControl::AddValue(int Id, const QString &Name)
{
    // An id of 0 or less leaves the links unchanged and only clears the key shown.
    if (Id > 0) {
        ReplaceLink(Id, Name);
    }
    LookupEdit()->lookup()->setKeyValue(Id > 0 ? QVariant(Id) : qv::nullVariant());
}

void TZRDerivedComboControl::ReplaceLink(int Id, const QString &Name)
{
    // Removing index 0 first makes the new value replace the link rather than add a second one.
    if (GetCount() > 0)
        TZRDerivedControl::Delete(0);
    TZRDerivedControl::AddValue(Id, Name);
}

void TZRDerivedComboControl::Delete(int Index)
{
    TZRDerivedControl::Delete(Index);
    LookupEdit()->lookup()->setKeyValue(qv::nullVariant());
}

void TZRDerivedComboControl::SetRequired(bool Value)
{
    TZRDerivedControl::SetRequired(Value);
    // A required attribute cannot be cleared with the Delete key.
    m_canDeleteText = !Value;
}

void TZRDerivedComboControl::SetModified(bool Value)
{
    TZRDerivedControl::SetModified(Value);
    m_modified = Value;
}

bool TZRDerivedComboControl::GetModified() const
{
    return m_modified;
}

bool TZRDerivedComboControl::GetReadOnly() const
{
    // Read-only state is read back from the lookup being disabled; without the edit, the control
    // is not read-only.
    return LookupEdit() && !LookupEdit()->lookup()->isEnabled();
}

void TZRDerivedComboControl::SetReadOnly(bool Value)
{
    TZRDerivedControl::SetReadOnly(Value);
    LookupEdit()->lookup()->setEnabled(!Value);
    LookupEdit()->secondButton()->setEnabled(!Value);
}

void TZRDerivedComboControl::SelectInstance()
{
    if (!OnSelectInstances || GetReadOnly())
        return;
    QStringList list;
    // The current link is passed to the selection. On return, an empty list means nothing was
    // chosen, and otherwise the first entry is the choice.
    if (GetCount() > 0)
        list.append(CardInstanceList::Entry(DerivedValue(0), DerivedName(0)));
    OnSelectInstances(this, list, true);
    if (list.isEmpty())
        return;
    const int id = CardInstanceList::Id(list.first());
    const QString name = CardInstanceList::Name(list.first());
    // Choosing the instance that is already linked changes nothing and raises no Change.
    if (GetCount() > 0 && id == DerivedValue(0))
        return;
    // A chosen instance the list does not show (new, or renamed) needs the list read again.
    if (m_list && m_list->active()) {
        const bool listed = m_list->locate(QStringLiteral("IdInstance"), id) &&
                            m_list->fieldByName(u"InstanceName")->asString() == name;
        if (!listed)
            ReopenList();
    }
    AddValue(id, name);
    SetModified(true);
    Change();
}

void TZRDerivedComboControl::OpenLinkedInstance()
{
    if (!OnOpenLinkedInstance)
        return;
    // An id of -1 means there is no link. If the callback changes the id, the instance it returns
    // becomes a new link. Otherwise the name is taken from the reopened list's current text, for
    // example after the instance was renamed in its card.
    int id = GetCount() > 0 ? DerivedValue(0) : -1;
    QString name = GetCount() > 0 ? DerivedName(0) : QString();
    const int before = id;
    OnOpenLinkedInstance(this, id, name);
    ReopenList();
    if (id != before) {
        AddNewDerived(id, name);
        ShowLink();
    } else if (id > 0 && !LookupEdit()->lookup()->currentText().isEmpty()) {
        ReplaceLink(id, LookupEdit()->lookup()->currentText());
    }
}

void TZRDerivedComboControl::KeyChosen()
{
    const QVariant key = LookupEdit()->lookup()->keyValue();
    // A Null or empty key, or an id of 0 or less, clears the link; when there is no link, nothing
    // is changed.
    if (qv::isNullOrEmpty(key) || key.toInt() <= 0) {
        if (GetCount() == 0)
            return;
        Clear();
    } else {
        const int id = key.toInt();
        if (GetCount() > 0 && DerivedValue(0) == id)
            return;
        ReplaceLink(id, LookupEdit()->lookup()->currentText());
    }
    SetModified(true);
    Change();
}

bool TZRDerivedComboControl::eventFilter(QObject *watched, QEvent *event)
{
    TdxQELLookupEdit *edit = LookupEdit();
    if (edit && watched == edit->lookup()) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            // Only a plain Delete is handled here. It is consumed even when clearing is not
            // allowed, so the lookup never handles it itself.
            if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
                if (m_canDeleteText && !GetReadOnly())
                    edit->lookup()->selectKey(qv::nullVariant());
                return true;
            }
            break;
        }
        case QEvent::MouseButtonDblClick:
            // A double click is consumed after the linked card is opened; focus loss below is
            // passed on to the base after ControlExit.
            OpenLinkedInstance();
            return true;
        case QEvent::FocusOut:
            ControlExit();
            break;
        default:
            break;
        }
    }
    return TZRDerivedControl::eventFilter(watched, event);
}
