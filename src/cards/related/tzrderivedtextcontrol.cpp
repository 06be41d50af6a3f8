/*
 * Keeps at most one link in the base control's value list and shows it in a read-only button edit
 * whose three buttons open, clear or choose that link. AddValue empties the list before adding, so
 * index 0 is always the only link, and AddValue and Delete both end in UpdateDisplay. RemoveLink
 * and ChooseLink mark the control modified and then run Change, while OpenLink only takes back a
 * new name. The event filter turns Ctrl+Enter on the edit into ChooseLink.
 */
#include "cards/related/tzrderivedtextcontrol.h"

#include "cards/card/tfrminstancecard.h"
#include "cards/framework/zrbuttonicon.h"
#include "qel_common/editors/tqelbuttonedit.h"
#include "qel_common/ui/guardedcall.h"

#include <QKeyEvent>

TZRDerivedTextControl::TZRDerivedTextControl(qv::Component *owner) : TZRDerivedControl(owner)
{
}

TZRDerivedTextControl::~TZRDerivedTextControl() = default;

TZRComponent::TControlClass TZRDerivedTextControl::GetControlClass() const
{
    return &ControlClassOf<TQELButtonEdit>;
}

TQELButtonEdit *TZRDerivedTextControl::Edit() const
{
    return qobject_cast<TQELButtonEdit *>(Control());
}

void TZRDerivedTextControl::Initialize()
{
    TZRDerivedControl::Initialize();
    // A narrower control is widened to 250; a wider one keeps its width.
    if (width() < 250)
        setWidth(250);
}

void TZRDerivedTextControl::CreateControl()
{
    TZRDerivedControl::CreateControl();
    TQELButtonEdit *edit = Edit();
    // The text only names the link: no cursor, nothing typed.
    edit->setReadOnly(true);
    edit->setFrame(false);
    // The order of the addButton calls gives the button indices 0, 1 and 2, which must match
    // btnOpen, btnRemove and btnChoose for the click handler below to dispatch correctly.
    edit->addButton(QString(), ZRButtonIcon(edit, "document-open", QStyle::SP_FileDialogContentsView));
    edit->addButton(QString(), ZRButtonIcon(edit, "edit-delete", QStyle::SP_TrashIcon));
    edit->addButton(QStringLiteral("..."));
    edit->setButtonHints({tr("Открыть"), tr("Удалить"), tr("Выбрать...")});
    connect(edit, &qv::grid::ButtonEdit::buttonClicked, this, [this](int index) {
        GuardedCall([this, index] {
            if (index == btnOpen)
                OpenLink();
            else if (index == btnRemove)
                RemoveLink();
            else if (index == btnChoose)
                ChooseLink();
        });
    });
    // Values added before the edit existed were not shown, because UpdateDisplay returns early
    // while Edit() is null; they are shown here.
    UpdateDisplay();
}

bool TZRDerivedTextControl::CanStretch() const
{
    return false;
}

void TZRDerivedTextControl::UpdateDisplay()
{
    TQELButtonEdit *edit = Edit();
    if (!edit)
        return;
    // Open needs a link, Remove needs a link and a writable control, and Choose needs only a
    // writable control. For example, when linked and read-only, only Open shows.
    const bool linked = GetCount() > 0;
    edit->setButtonVisible(btnOpen, linked);
    edit->setButtonVisible(btnRemove, linked && !m_readOnly);
    edit->setButtonVisible(btnChoose, !m_readOnly);
    edit->setText(linked ? DerivedName(0) : QString());
    edit->setCursorPosition(0);
}

bool TZRDerivedTextControl::GetReadOnly() const
{
    return m_readOnly;
}

void TZRDerivedTextControl::SetReadOnly(bool Value)
{
    TZRDerivedControl::SetReadOnly(Value);
    // GetReadOnly answers from this flag, so it must follow every SetReadOnly.
    m_readOnly = Value;
    UpdateDisplay();
}

bool TZRDerivedTextControl::GetModified() const
{
    return m_modified;
}

void TZRDerivedTextControl::SetModified(bool Value)
{
    TZRDerivedControl::SetModified(Value);
    m_modified = Value;
}

void TZRDerivedTextControl::AddValue(int Id, const QString &Name)
{
    // An Id of 0 or below is ignored, and the current link stays.
    if (Id <= 0)
        return;
    // Deletes through the base class so that this class's Delete does not redraw once per removal;
    // the display is updated once, after the add.
    while (TZRDerivedControl::GetCount() > 0)
        TZRDerivedControl::Delete(0);
    TZRDerivedControl::AddValue(Id, Name);
    UpdateDisplay();
}

void TZRDerivedTextControl::Delete(int Index)
{
    TZRDerivedControl::Delete(Index);
    UpdateDisplay();
}

void TZRDerivedTextControl::OpenLink()
{
    if (!OnOpenLinkedInstance || GetCount() == 0)
        return;
    int id = DerivedValue(0);
    QString name = DerivedName(0);
    OnOpenLinkedInstance(this, id, name);
    // Only the name is taken back: the card may have renamed the instance.
    const int linked = DerivedValue(0);
    if (GetCount() > 0 && DerivedName(0) != name) {
        TZRDerivedControl::Delete(0);
        TZRDerivedControl::AddValue(linked, name);
    }
    UpdateDisplay();
}

void TZRDerivedTextControl::RemoveLink()
{
    if (m_readOnly)
        return;
    Clear();
    SetModified(true);
    Change();
}

void TZRDerivedTextControl::ChooseLink()
{
    if (!OnSelectInstances || m_readOnly)
        return;
    QStringList list;
    if (GetCount() > 0)
        list.append(CardInstanceList::Entry(DerivedValue(0), DerivedName(0)));
    OnSelectInstances(this, list, true);
    if (list.isEmpty())
        return;
    const int id = CardInstanceList::Id(list.first());
    // Choosing the instance that is already linked neither marks the control modified nor runs
    // Change. An empty list, checked above, also leaves the link in place.
    if (GetCount() > 0 && id == DerivedValue(0))
        return;
    AddValue(id, CardInstanceList::Name(list.first()));
    SetModified(true);
    Change();
}

bool TZRDerivedTextControl::eventFilter(QObject *watched, QEvent *event)
{
    TQELButtonEdit *edit = Edit();
    if (edit && watched == edit) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Ctrl must be held with Return or keypad Enter; other modifiers may also be down.
            // Returning true keeps the key from reaching the edit.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & Qt::ControlModifier)) {
                ChooseLink();
                return true;
            }
        }
    }
    return TZRDerivedControl::eventFilter(watched, event);
}
