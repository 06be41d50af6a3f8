#include "cards/card/tfminstancecard.h"
#include "cards/pictures/tqelsimpleimage.h"

#include "cards/card/tfrminstancecard.h"
#include "cards/framework/tzrattributecontrol.h"
#include "cards/framework/tzrderivedcontrol.h"
#include "platform/core/variant.h"
#include "qel_common/basetypemodel/iconindexmap.h"
#include "qel_common/basetypemodel/tdefaultvalue.h"
#include "qel_common/ui/guardedcall.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tfmabout.h"
#include "shell/main/tfmmdiowner.h"
#include "shell/ui/timagelist.h"
#include "shell/main/tmainform.h"
#include "shell/ui/tregistryinifile.h"
#include "shell/main/twindowlist.h"

#include <QCloseEvent>
#include <QDialog>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

const QSize InstCardClientSize(680, 444);
const QString InstCardLayoutSection = QStringLiteral("Layout");

// The dialog of a modal card (an MDI child cannot be modal): the window's client area moves into it, and
// every way of closing it (the close button, Escape, the card's own buttons) asks the card first.
class TInstanceCardDialog : public QDialog {
public:
    explicit TInstanceCardDialog(QWidget *parent) : QDialog(parent) {}
    TfmInstanceCard *Form = nullptr;
    // The card already asked (navigation): close without asking again.
    void CloseAsked()
    {
        m_asked = true;
        QDialog::done(Rejected);
    }
    void reject() override
    {
        if (query())
            QDialog::done(Rejected);
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (!query()) {
            event->ignore();
            return;
        }
        event->accept();
        QDialog::done(Rejected);
    }

private:
    bool query()
    {
        if (m_asked || !isVisible())
            return true;
        return Form == nullptr || Form->FormCloseQuery();
    }
    bool m_asked = false;
};

// The alias of a preset: its own, else the one of its attribute's id.
QString instCardPresetAlias(TfrmInstanceCard &card, const TDefaultValue &preset)
{
    return preset.AttribAlias.isEmpty() ? card.AttribAliasById(preset.IdAttrib, preset.IsDerived) : preset.AttribAlias;
}

void instCardApplyPresets(TfrmInstanceCard &card, const QList<TDefaultValue *> &presets)
{
    for (TDefaultValue *preset : presets) {
        if (preset == nullptr || qv::isNullOrEmpty(preset->Value))
            continue;
        TZRBaseControl *control = card.FindAttribControl(instCardPresetAlias(card, *preset), preset->IsDerived);
        if (control == nullptr || control->GetReadOnly())
            continue;
        if (preset->IsDerived) {
            auto *derived = qobject_cast<TZRDerivedControl *>(control);
            if (derived == nullptr)
                continue;
            const int id = preset->Value.toInt();
            if (id > 0)
                derived->AddNewDerived(id, dm->GetInstanceName(id));
            else
                card.PendingDerived.append(derived);
        } else if (auto *attribute = qobject_cast<TZRAttributeControl *>(control)) {
            attribute->SetValue(preset->Value);
        }
    }
}

// After a modal card: every preset whose control exists takes the control's final value.
void instCardReadPresets(TfrmInstanceCard &card, const QList<TDefaultValue *> &presets)
{
    for (TDefaultValue *preset : presets) {
        if (preset == nullptr)
            continue;
        TZRBaseControl *control = card.FindAttribControl(instCardPresetAlias(card, *preset), preset->IsDerived);
        if (control == nullptr)
            continue;
        if (preset->IsDerived) {
            auto *derived = qobject_cast<TZRDerivedControl *>(control);
            const int id = derived != nullptr ? derived->DerivedValue(0) : -1;
            preset->Value = id > 0 ? QVariant(id) : qv::nullVariant();
        } else if (auto *attribute = qobject_cast<TZRAttributeControl *>(control)) {
            preset->Value = attribute->GetValue();
        }
    }
}

// The related-attribute controls that wait for a new linked instance: one modal card each, captioned
// with the control's caption; the list is empty afterwards, also after a failure.
void instCardCreatePendingLinks(TfrmInstanceCard *card)
{
    const QList<TZRDerivedControl *> pending = card->PendingDerived;
    struct ClearPending {
        QPointer<TfrmInstanceCard> card;
        ~ClearPending()
        {
            if (card)
                card->PendingDerived.clear();
        }
    } clear{card};
    GuardedCall([&] {
        for (TZRDerivedControl *control : pending) {
            const int id = ShowInstanceCard(0, control->IdBaseType(), nullptr, false, control->GetCaption(), {},
                                            true, card, nullptr);
            if (id > 0)
                control->AddNewDerived(id, dm->GetInstanceName(id));
        }
    });
}

// The size a window of this card starts with: a stored layout's own; for the default layout the size
// stored in the settings (invalid when none), else the default client area.
void instCardStartSize(TfmInstanceCard &form, QSize &clientSize, QSize &windowSize)
{
    windowSize = QSize();
    if (!form.Card->DefaultLayout) {
        clientSize = form.Card->sizeHint();
        return;
    }
    clientSize = InstCardClientSize;
    TRegistryIniFile ini(form.GetLayoutKey());
    const int w = ini.ReadInteger(InstCardLayoutSection, QStringLiteral("Width"), -1);
    const int h = ini.ReadInteger(InstCardLayoutSection, QStringLiteral("Height"), -1);
    if (w > 0 && h > 0)
        windowSize = QSize(w, h);
}

// The picture of the card's window: its base type's icon, else the program's.
QIcon instCardWindowIcon(int IdBaseType)
{
    QIcon icon;
    if (dm != nullptr && IdBaseType > 0 && dm->Connection().connected()) {
        const int image = GetIconImageIndex(dm->GetBaseTypeIcon(IdBaseType));
        if (image >= 0)
            icon = ProgramImages().Icon(image);
    }
    return icon.isNull() ? ProgramIcon() : icon;
}

} // namespace

// ---- the window

TfmInstanceCard::TfmInstanceCard(QWidget *parent) : TfmMDIOwner(parent)
{
    setObjectName(QStringLiteral("fmInstanceCard"));
    setWindowTitle(tr("Свойства"));
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    Card = new TfrmInstanceCard(ClientArea);
    layout->addWidget(Card);
    ClientArea->resize(InstCardClientSize);
}

TfmInstanceCard::~TfmInstanceCard()
{
    if (CardVariable != nullptr)
        *CardVariable = nullptr;
}

void TfmInstanceCard::FormCreate()
{
    if (MainForm == nullptr || MainForm->iWindows == nullptr)
        return;
    MainForm->iWindows->Add(windowTitle(), this);
    // The caption names the instance and changes with it (a new instance saved, a renamed one): the
    // list of open windows follows.
    QPointer<TWindowList> list = MainForm->iWindows;
    connect(this, &QWidget::windowTitleChanged, this, [this, list](const QString &title) {
        if (list)
            list->SetCaption(this, title);
    });
}

bool TfmInstanceCard::FormCloseQuery()
{
    // A card in the middle of a save does not close: a request that comes meanwhile (the main window
    // closes its windows when the connection drops under the save) would lose the edits the failing
    // save keeps.
    if (Card->Busy)
        return false;
    bool result = false;
    GuardedCall([&] { result = Card->CanClose(); });
    return result;
}

bool TfmInstanceCard::AsksBeforeClosing() const
{
    return (Card->Modified && !Card->ViewOnly) || TfmMDIOwner::AsksBeforeClosing();
}

void TfmInstanceCard::SaveLayout(TRegistryIniFile &IniFile)
{
    if (Card->DefaultLayout)
        TfmMDIOwner::SaveLayout(IniFile);
}

void TfmInstanceCard::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    TfmMDIOwner::closeEvent(event);
}

void TfmInstanceCard::showEvent(QShowEvent *event)
{
    TfmMDIOwner::showEvent(event);
    if (m_shown || !m_clientSize.isValid())
        return;
    m_shown = true;
    if (m_windowSize.isValid())
        resize(m_windowSize);
    else if (widget() != nullptr)
        resize(m_clientSize + (size() - widget()->size()));
    // Centred on the main window's client area.
    if (mdiArea() != nullptr) {
        const QRect area = mdiArea()->viewport()->rect();
        move(std::max(0, area.center().x() - width() / 2), std::max(0, area.center().y() - height() / 2));
    }
}

// ---- the openers

int ShowInstanceCard(int IdInstance, int IdBaseType, const QList<TDefaultValue *> *Presets, bool ViewOnly,
                     const QString &Caption, const TInstanceNavigate &Navigate, bool Modal, QWidget *Owner,
                     TfrmInstanceCard **Card)
{
    std::unique_ptr<TInstanceCardDialog> dialog;
    TfmInstanceCard *form = nullptr;
    std::unique_ptr<TfmInstanceCard> mdiGuard;
    if (Modal) {
        // Owned by the window that asks (a picker, the content editor), the card keeps it and the windows
        // under it together above the main window.
        QWidget *parent = Owner != nullptr ? Owner->window() : DialogOwner();
        dialog = std::make_unique<TInstanceCardDialog>(parent);
        dialog->setModal(true);
        // The window lives hidden inside the dialog, which shows its client area.
        form = new TfmInstanceCard(dialog.get());
        dialog->Form = form;
        QWidget *area = form->ClientArea;
        form->setWidget(nullptr);
        area->setParent(dialog.get());
        auto *layout = new QVBoxLayout(dialog.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(area);
        form->hide();
        dialog->setWindowTitle(form->windowTitle());
        TInstanceCardDialog *d = dialog.get();
        form->Card->CloseModalHost = [d] { d->CloseAsked(); };
    } else {
        form = new TfmInstanceCard();
        mdiGuard.reset(form);
        // The window goes with its owner, unless it holds changes that were not saved: those keep it open
        // until its own close question (the main window closes the lists when the connection drops).
        if (Owner != nullptr) {
            QObject::connect(Owner, &QObject::destroyed, form, [form] {
                if (!form->Card->Modified || form->Card->ViewOnly)
                    form->deleteLater();
            });
        }
    }
    TfrmInstanceCard *card = form->Card;
    form->CardVariable = Card;
    if (Card != nullptr)
        *Card = card;

    card->CardCaption = Caption;
    card->ListOwner = Owner;
    card->OpenInstance(IdInstance < 0 ? 0 : IdInstance, IdBaseType, ViewOnly);
    if (Presets != nullptr)
        instCardApplyPresets(*card, *Presets);
    card->Navigate = Navigate;
    form->setWindowIcon(instCardWindowIcon(card->IdBaseType));
    if (dialog)
        dialog->setWindowIcon(form->windowIcon());
    const bool navigates = static_cast<bool>(Navigate);
    card->aPrev->setVisible(navigates);
    card->aNext->setVisible(navigates);
    card->BitBtn4->setVisible(navigates);
    card->BitBtn5->setVisible(navigates);
    card->UpdateActions();
    if (!card->PendingDerived.isEmpty())
        QMetaObject::invokeMethod(card, [card] { instCardCreatePendingLinks(card); }, Qt::QueuedConnection);

    QSize clientSize, windowSize;
    instCardStartSize(*form, clientSize, windowSize);
    if (!Modal) {
        form->SetInitialSize(clientSize, windowSize);
        form->FormCreate();
        mdiGuard.release();
        form->show();
        return card->IdInstance;
    }

    dialog->resize(windowSize.isValid() ? windowSize : clientSize);
    dialog->exec();
    // As the MDI window does on closing: a card of the default layout keeps the size the user gave it.
    if (card->DefaultLayout && !dialog->isMaximized()) {
        TRegistryIniFile ini(form->GetLayoutKey());
        ini.WriteInteger(InstCardLayoutSection, QStringLiteral("Width"), dialog->width());
        ini.WriteInteger(InstCardLayoutSection, QStringLiteral("Height"), dialog->height());
    }
    const int result = card->NavigationTag < 0 ? card->NavigationTag : std::max(card->IdInstance, 0);
    if (Presets != nullptr)
        instCardReadPresets(*card, *Presets);
    return result;
}

int OpenInstanceCard(int IdInstance, int IdBaseType, bool Modal, const TInstanceNavigate &Navigate, QWidget *Owner,
                     TfrmInstanceCard **Card)
{
    return ShowInstanceCard(IdInstance, IdBaseType, nullptr, false, QString(), Navigate, Modal, Owner, Card);
}

int InstCard::ShowInstanceCardModal(int IdInstance, int IdBaseType, const QList<TDefaultValue *> *Presets,
                                    bool ViewOnly)
{
    return ShowInstanceCard(IdInstance, IdBaseType, Presets, ViewOnly, QString(), {}, true, nullptr, nullptr);
}

void RegisterInstanceCardWindows()
{
    NeighbourServices().ShowInstanceCardModal = &InstCard::ShowInstanceCardModal;
    NeighbourServices().CreatePictureFrame = [](QWidget *Parent) -> QWidget * { return new TQELSimpleImage(Parent); };
    AnnounceProgramPart(ProgramPart::Cards);
}
