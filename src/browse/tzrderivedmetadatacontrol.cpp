#include "browse/tzrderivedmetadatacontrol.h"

#include "browse/tfrmmetadata.h"
#include "cards/framework/controlclassrows.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/related/zrremovelinks.h"
#include "platform/data/datasets/dataset.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/keepwindow.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/ui/withfinally.h"
#include "shell/datamodule/tdm.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace {

constexpr int derivedMetadataButtonCount = int(TMetadataButton::mbCustomize) + 1;

// Runs the work inside an update block of the control, closed however the work ends. Closing it loads
// the links, which may fail: after a normal end that failure goes to the caller; after a failure of the
// work it is shown and the work's failure goes on.
template <class Work> void withUpdateBlock(TZRBaseControl &control, Work &&work)
{
    control.BeginUpdate();
    WithFinally(std::forward<Work>(work), [&control] { control.EndUpdate(); });
}

} // namespace

TZRDerivedMetadataControl::TZRDerivedMetadataControl(qv::Component *owner) : TZRDerivedDBControl(owner) {}

TZRDerivedMetadataControl::~TZRDerivedMetadataControl() = default;

TZRComponent::TControlClass TZRDerivedMetadataControl::GetControlClass() const
{
    return &ControlClassOf<TfrmMetaData>;
}

TfrmMetaData *TZRDerivedMetadataControl::Frame() const
{
    return qobject_cast<TfrmMetaData *>(Control());
}

qv::data::DataSource *TZRDerivedMetadataControl::GetDataSource() const
{
    TfrmMetaData *frame = Frame();
    qv::grid::DBGrid *grid = frame ? frame->GetCurrentGrid() : nullptr;
    return grid ? grid->dataSource() : nullptr;
}

void TZRDerivedMetadataControl::Initialize()
{
    TZRDerivedDBControl::Initialize();
    // The caption lives in the control (and on its tab), not in a label.
    FreeCaptionLabel();
    setWidth(200);
    setHeight(200);
}

void TZRDerivedMetadataControl::CreateControl()
{
    TZRDerivedDBControl::CreateControl();
    TfrmMetaData *frame = Frame();
    // On the frame's second bar: the first one overflows with the grid's modes in a card-sized list.
    m_btnUp = frame->AddToolButton(QString(), 65, [this] { MoveLink(-1); }, true, -1);
    m_btnUp->setToolTip(tr("Переместить выше (Ctrl+Up)"));
    m_btnDown = frame->AddToolButton(QString(), 66, [this] { MoveLink(1); }, true, 1);
    m_btnDown->setToolTip(tr("Переместить ниже (Ctrl+Down)"));
    m_btnFull = frame->AddToolButton(QString(), 115, [this] { Maximize(); }, true, 0);
    m_btnFull->setToolTip(tr("На весь экран"));
    frame->OnDeleteInstances = [this](TfrmMetaData *, TfrmMetaData::TChosenInstances &Instances, bool &Handled) {
        DeleteLinks(Instances, Handled);
    };
    frame->OnInstanceAdded = [this](TfrmMetaData *, int IdInstance) { AddInstances(IdInstance); };
    frame->OnInstanceChange = [this](TfrmMetaData *) { UpdateMoveButtons(); };
    frame->OnGridKeyDown = [this](TfrmMetaData *, int &Key, Qt::KeyboardModifiers Shift) { MetadataKeyDown(Key, Shift); };
    frame->OnGetBackLink = [this](TfrmMetaData *, QString &Alias, int &Id) { GetBackLink(Alias, Id); };
    SetAllowMove(m_allowMove);
}

namespace {

// The action through which a tool bar shows one of its widgets.
QAction *derivedMetadataBarAction(QToolButton *Button)
{
    auto *bar = Button ? qobject_cast<QToolBar *>(Button->parentWidget()) : nullptr;
    if (!bar)
        return nullptr;
    for (QAction *action : bar->actions()) {
        if (bar->widgetForAction(action) == Button)
            return action;
    }
    return nullptr;
}

} // namespace

void TZRDerivedMetadataControl::SetAllowMove(bool Value)
{
    m_allowMove = Value;
    for (QToolButton *button : {m_btnUp, m_btnDown}) {
        if (QAction *action = derivedMetadataBarAction(button))
            action->setVisible(Value);
    }
    // Free sorting would hide the link order.
    if (TfrmMetaData *frame = Frame())
        frame->SetAllowSorting(!Value);
}

bool TZRDerivedMetadataControl::DisableCommonPage() const
{
    TfrmMetaData *frame = Frame();
    return frame && frame->DisableCommonPage;
}

void TZRDerivedMetadataControl::SetDisableCommonPage(bool Value)
{
    if (TfrmMetaData *frame = Frame())
        frame->SetDisableCommonPage(Value);
}

TZRDerivedMetadataControl::TMetadataButtonSet TZRDerivedMetadataControl::VisibleButtonSet() const
{
    TMetadataButtonSet set;
    TfrmMetaData *frame = Frame();
    const TMetadataButtons buttons = frame ? frame->VisibleButtons() : DefaultMetadataButtons();
    for (int i = 0; i < derivedMetadataButtonCount; ++i) {
        if (buttons.contains(TMetadataButton(i)))
            set |= TMetadataButtonFlag(1 << i);
    }
    return set;
}

void TZRDerivedMetadataControl::SetVisibleButtonSet(TMetadataButtonSet Value)
{
    TMetadataButtons buttons;
    for (int i = 0; i < derivedMetadataButtonCount; ++i) {
        if (Value.testFlag(TMetadataButtonFlag(1 << i)))
            buttons.insert(TMetadataButton(i));
    }
    if (TfrmMetaData *frame = Frame())
        frame->SetVisibleButtons(buttons);
}

bool TZRDerivedMetadataControl::ShowToolbar() const
{
    TfrmMetaData *frame = Frame();
    return frame && frame->GetShowToolbar();
}

void TZRDerivedMetadataControl::SetShowToolbar(bool Value)
{
    if (TfrmMetaData *frame = Frame())
        frame->SetShowToolbar(Value);
}

QString TZRDerivedMetadataControl::GetCaption() const
{
    return m_caption;
}

void TZRDerivedMetadataControl::SetCaption(const QString &Value)
{
    TZRDerivedDBControl::SetCaption(Value);
    m_caption = Value;
}

bool TZRDerivedMetadataControl::GetReadOnly() const
{
    TfrmMetaData *frame = Frame();
    return frame && frame->ReadOnly();
}

void TZRDerivedMetadataControl::SetReadOnly(bool Value)
{
    TZRDerivedDBControl::SetReadOnly(Value);
    if (TfrmMetaData *frame = Frame()) {
        frame->SetReadOnly(Value);
        if (m_frameOpen)
            UpdateMoveButtons();
    }
}

bool TZRDerivedMetadataControl::GetModified() const
{
    return m_modified;
}

void TZRDerivedMetadataControl::SetModified(bool Value)
{
    TZRDerivedDBControl::SetModified(Value);
    m_modified = Value;
}

void TZRDerivedMetadataControl::AddValue(int Id, const QString &Name)
{
    TZRDerivedDBControl::AddValue(Id, Name);
    ShowLinks();
}

void TZRDerivedMetadataControl::Delete(int Index)
{
    TZRDerivedDBControl::Delete(Index);
    ShowLinks();
}

void TZRDerivedMetadataControl::Clear()
{
    // One refill for the whole list, not one per entry.
    m_batch = true;
    try {
        TZRDerivedDBControl::Clear();
    } catch (...) {
        m_batch = false;
        throw;
    }
    m_batch = false;
    ShowLinks();
}

void TZRDerivedMetadataControl::ShowLinks()
{
    if (m_batch)
        return;
    if (IsUpdating() || !m_frameOpen) {
        m_pendingShow = true;
        return;
    }
    m_pendingShow = false;
    TfrmMetaData *frame = Frame();
    QStringList &ids = frame->InstanceIds();
    ids.clear();
    for (int i = 0; i < GetCount(); ++i)
        ids.append(QString::number(DerivedValue(i)));
    if (ids.isEmpty())
        ids.append(QStringLiteral("0"));
    frame->RefreshInstances(true);
}

void TZRDerivedMetadataControl::UpdateFinished()
{
    TZRDerivedDBControl::UpdateFinished();
    TfrmMetaData *frame = Frame();
    if (!frame)
        return;
    if (!m_frameOpen) {
        m_frameOpen = true;
        frame->Init(TZRDerivedControl::IdBaseType(), IdBaseTypeRoot, FrameLayoutKey(), QString());
        frame->SetAllowSorting(!m_allowMove);
        m_pendingShow = true;
    }
    if (m_pendingShow)
        ShowLinks();
    if (!frame->GetActive())
        frame->SetActive(true);
    UpdateMoveButtons();
}

QString TZRDerivedMetadataControl::FrameLayoutKey() const
{
    // The form that holds the control: a workspace's sub-window, else its top window.
    const QWidget *form = Control();
    while (form && !form->isWindow() && !qobject_cast<const QMdiSubWindow *>(form))
        form = form->parentWidget();
    const QString formClass = form ? QString::fromLatin1(form->metaObject()->className()) : QString();
    return QStringLiteral("Software\\Quorvane\\2.0\\Application\\Layout\\") + formClass
           + QString::number(TZRDerivedControl::IdBaseType());
}

void TZRDerivedMetadataControl::Maximize()
{
    // The card stays until the control is back (TZRBaseControl::Maximize).
    const qv::KeepWindow keep(m_btnFull);
    if (m_btnFull)
        m_btnFull->setEnabled(false);
    struct Back {
        QToolButton *button;
        ~Back()
        {
            if (button)
                button->setEnabled(true);
        }
    } back{m_btnFull};
    TZRDerivedDBControl::Maximize();
}

void TZRDerivedMetadataControl::MoveLink(int Step)
{
    TfrmMetaData *frame = Frame();
    qv::data::DataSet *data = frame ? frame->GetCurrentDataSet() : nullptr;
    if (!data || data->state() != qv::data::DataSetState::Browse)
        return;
    const int id = frame->GetCurrentInstanceId();
    const int from = IndexOfValue(id);
    const int count = GetCount();
    if (from < 0 || count == 0)
        return;
    int to = from + Step;
    if (to >= count)
        to = 0;
    else if (to < 0)
        to = count - 1;
    // The value list has no move of its own: it is written again in the new order.
    QList<TDerivedValue> values = Values();
    values.move(from, to);
    m_batch = true;
    try {
        while (TZRDerivedControl::GetCount() > 0)
            TZRDerivedControl::Delete(0);
        for (const TDerivedValue &v : std::as_const(values))
            TZRDerivedControl::AddValue(v.second, v.first);
    } catch (...) {
        m_batch = false;
        throw;
    }
    m_batch = false;
    ShowLinks();
    // The moved link stays the current row, so that it can be moved on.
    if (qv::data::DataSet *shown = frame->GetCurrentDataSet(); shown && shown->active())
        shown->locate(QStringLiteral("IdInstance"), id);
    SetModified(true);
    Change();
}

void TZRDerivedMetadataControl::UpdateMoveButtons()
{
    const bool enabled = !GetReadOnly();
    if (m_btnUp)
        m_btnUp->setEnabled(enabled);
    if (m_btnDown)
        m_btnDown->setEnabled(enabled);
}

void TZRDerivedMetadataControl::MetadataKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    if (GetReadOnly() || !(Shift & Qt::ControlModifier))
        return;
    QToolButton *button = Key == Qt::Key_Up ? m_btnUp : Key == Qt::Key_Down ? m_btnDown : nullptr;
    QAction *shown = derivedMetadataBarAction(button);
    if (!button || !button->isEnabled() || (shown && !shown->isVisible()))
        return;
    button->click();
    Key = 0;
}

void TZRDerivedMetadataControl::AddInstances(int IdInstance)
{
    if (GetReadOnly())
        return;
    if (IdInstance > 0) {
        if (IndexOfValue(IdInstance) >= 0)
            return;
        AddValue(IdInstance, QString());
        SetModified(true);
        Change();
        return;
    }
    if (IdInstance != 0 || !OnSelectInstances)
        return;
    QStringList list;
    for (int i = 0; i < GetCount(); ++i)
        list.append(CardInstanceList::Entry(DerivedValue(i), DerivedName(i)));
    withUpdateBlock(*this, [&] {
        // A change is told at the end, also when the choice failed half-way; its own failure is shown.
        const auto changeAtEnd = [this] {
            if (GetModified())
                GuardedCall([this] { Change(); });
        };
        try {
            OnSelectInstances(this, list, true);
            for (const QString &line : std::as_const(list)) {
                const int id = CardInstanceList::Id(line);
                if (id <= 0 || IndexOfValue(id) >= 0)
                    continue;
                AddValue(id, CardInstanceList::Name(line));
                SetModified(true);
            }
        } catch (...) {
            changeAtEnd();
            throw;
        }
        changeAtEnd();
    });
}

void TZRDerivedMetadataControl::DeleteLinks(QList<QPair<QString, int>> &Instances, bool &Handled)
{
    Handled = true;
    if (GetReadOnly())
        return;
    // The chosen rows that are links, from the last to the first, named as the list names them (a link
    // made from the create menu has no name of its own).
    QList<TDerivedValue> links;
    for (auto it = Instances.crbegin(); it != Instances.crend(); ++it) {
        const int at = IndexOfValue(it->second);
        if (at >= 0)
            links.append(TDerivedValue(it->first.isEmpty() ? DerivedName(at) : it->first, it->second));
    }
    if (links.isEmpty())
        return;
    QList<TDerivedValue> dropped;
    bool completed = false;
    withUpdateBlock(*this, [&] {
        RemoveSelectedLinks(*this, links, links.size() >= 2, true,
                            [&](TZRDerivedControl *, const QList<TDerivedValue> &Removed) {
                                completed = true;
                                dropped = Removed;
                            });
    });
    if (!completed || dropped.isEmpty() || m_deleteDropObjects == doNever)
        return;
    if (m_deleteDropObjects == doConfirm
        && !AskYesNo(tr("Удалить объекты из базы данных? Для этого нужно сохранить сделанные изменения.")))
        return;
    // The instances go only after the card saved without their links: otherwise the stored links of the
    // card would point to deleted instances.
    if (!OnSaveInstance)
        return;
    // A failed save raises and deletes nothing.
    OnSaveInstance(this);
    // Only the removed links' instances are left for the frame to delete, in the order they were chosen.
    QList<QPair<QString, int>> left;
    for (const auto &entry : std::as_const(Instances)) {
        for (const TDerivedValue &link : std::as_const(dropped)) {
            if (link.second == entry.second) {
                left.append(link);
                break;
            }
        }
    }
    Instances = left;
    Handled = false;
}

void TZRDerivedMetadataControl::GetBackLink(QString &AttribAlias, int &IdInstance) const
{
    const QString alias = GetAttribAlias();
    const int dot = alias.indexOf(u'.');
    if (dot < 0)
        return;
    AttribAlias = alias.mid(dot + 1);
    IdInstance = TZRDerivedControl::IdInstance();
}

void RegisterDerivedMetadataControl()
{
    zrobj::RegisterControlClass<TZRDerivedMetadataControl>();
}
