/*
 * Hosts a TfrmZRXMLBaseTree frame as a card component and keeps a copy of its connection settings.
 * Each setter stores the value in a member and, when Frame() finds a frame, also writes it to the
 * frame. Each getter reads from the frame if there is one, and from the member otherwise.
 * Initialize copies the stored values into the frame once it exists. After the card has loaded,
 * the frame refreshes; after a save, it applies its cached changes, may refresh, and ends the save
 * silently if a send failed. Scripts also get a FOCUSEDDATASET property.
 */
#include "cards/moderation/tzrxmlrpccontrol.h"

#include "cards/framework/outsideloads.h"
#include "cards/moderation/tfrmzrxmlbasetree.h"
#include "platform/component/classregistry.h"
#include "platform/data/connection/dataerror.h"
#include "platform/pascalscript/scripterror.h"
#include "platform/pascalscript/scripthost.h"

#include <QCoreApplication>

// m_url starts at the frame class's default URL, so Url() reports that value even before any frame
// exists.
TZRXMLRPCControl::TZRXMLRPCControl(qv::Component *owner) : TZRBaseControl(owner), m_url(TfrmZRXMLBaseTree::DefaultUrl())
{
}

TZRXMLRPCControl::~TZRXMLRPCControl() = default;

TfrmZRXMLBaseTree *TZRXMLRPCControl::Frame() const
{
    // qobject_cast gives nullptr while there is no inner control or when it is not a
    // TfrmZRXMLBaseTree; every accessor below checks for that.
    return qobject_cast<TfrmZRXMLBaseTree *>(Control());
}

void TZRXMLRPCControl::CreateControl()
{
    TZRBaseControl::CreateControl();
    // The frame shows its lists itself: no caption above it.
    FreeCaptionLabel();
    setWidth(480);
    setHeight(360);
}

void TZRXMLRPCControl::Initialize()
{
    TZRBaseControl::Initialize();
    // Copies the settings given while no frame existed; without a frame the members simply keep
    // them.
    if (TfrmZRXMLBaseTree *frame = Frame()) {
        frame->Url = m_url;
        frame->BasicAuthentication = m_basicAuthentication;
        frame->UserName = m_userName;
        frame->Password = m_password;
        frame->ReadOnly = m_readOnly;
        frame->SetRefreshInterval(m_refreshInterval);
        // Edits made in the frame reach the card as a change of this component.
        frame->OnChange = [this] { Change(); };
    }
}

QString TZRXMLRPCControl::Url() const
{
    return Frame() ? Frame()->Url : m_url;
}

void TZRXMLRPCControl::SetUrl(const QString &Value)
{
    m_url = Value;
    if (Frame())
        Frame()->Url = Value;
}

bool TZRXMLRPCControl::BasicAuthentication() const
{
    return Frame() ? Frame()->BasicAuthentication : m_basicAuthentication;
}

void TZRXMLRPCControl::SetBasicAuthentication(bool Value)
{
    m_basicAuthentication = Value;
    if (Frame())
        Frame()->BasicAuthentication = Value;
}

QString TZRXMLRPCControl::UserName() const
{
    return Frame() ? Frame()->UserName : m_userName;
}

void TZRXMLRPCControl::SetUserName(const QString &Value)
{
    m_userName = Value;
    if (Frame())
        Frame()->UserName = Value;
}

QString TZRXMLRPCControl::Password() const
{
    return Frame() ? Frame()->Password : m_password;
}

void TZRXMLRPCControl::SetPassword(const QString &Value)
{
    m_password = Value;
    if (Frame())
        Frame()->Password = Value;
}

int TZRXMLRPCControl::RefreshInterval() const
{
    // Read through the frame's getter, because the frame keeps the interval behind
    // SetRefreshInterval rather than as a plain field.
    return Frame() ? Frame()->RefreshInterval() : m_refreshInterval;
}

void TZRXMLRPCControl::SetRefreshInterval(int Value)
{
    m_refreshInterval = Value;
    if (Frame())
        Frame()->SetRefreshInterval(Value);
}

TArrayDataSet *TZRXMLRPCControl::FocusedDataSet() const
{
    return Frame() ? Frame()->FocusedDataSet() : nullptr;
}

bool TZRXMLRPCControl::GetReadOnly() const
{
    return Frame() ? Frame()->ReadOnly : m_readOnly;
}

void TZRXMLRPCControl::SetReadOnly(bool Value)
{
    // Sets the base flag, the stored value and the frame flag, then switches every data set the
    // frame lists. Without a frame only the member changes, and Initialize passes it on later.
    TZRBaseControl::SetReadOnly(Value);
    m_readOnly = Value;
    TfrmZRXMLBaseTree *frame = Frame();
    if (!frame)
        return;
    frame->ReadOnly = Value;
    // Null entries from GetDataSet are skipped.
    for (int i = 0; i < frame->GetDataSetCount(); ++i)
        if (TArrayDataSet *ds = frame->GetDataSet(i))
            ds->setReadOnly(Value);
}

bool TZRXMLRPCControl::GetModified() const
{
    // With no frame nothing can be pending, so the component counts as unchanged.
    return Frame() && Frame()->HasPendingChanges();
}

void TZRXMLRPCControl::UpdateFinished()
{
    TZRBaseControl::UpdateFinished();
    // The frame loads only after the card has finished its update, and not while outside loads are
    // stopped.
    if (Frame() && !OutsideLoadsStopped())
        Frame()->Refresh();
}

void TZRXMLRPCControl::AfterSave()
{
    TZRBaseControl::AfterSave();
    TfrmZRXMLBaseTree *frame = Frame();
    if (!frame)
        return;
    // Sends the cached changes only after the card has saved its instance.
    frame->ApplyAll();
    // The optional refresh comes after sending, so it reloads rows the server has already updated.
    if (m_refreshAfterSave)
        frame->Refresh();
    // A change the server refused, or a row it no longer had, was reported: the card stays open and shows
    // the values it could not send.
    if (frame->SendFailed())
        throw qv::data::SilentAbort();
}

void TZRXMLRPCControl::ImportCompileTimeClass(qv::ps::ScriptHost &Host)
{
    TZRBaseControl::ImportCompileTimeClass(Host);
    // The class of this very control (a descendant is declared by the inherited step).
    qv::ps::ScriptClass *cls = Host.findClass(qv::ClassRegistry::className(*metaObject()));
    // Returns if the host does not know the class, or if the property already exists, so repeated
    // imports add it once.
    if (!cls || cls->findProperty(QStringLiteral("FOCUSEDDATASET")))
        return;
    cls->addProperty(QStringLiteral("FOCUSEDDATASET"), QStringLiteral("TDataSet"), [](void *self) {
        // The host passes the instance as void*; an object of another class raises a script
        // EInvalidCast error.
        auto *control = qobject_cast<TZRXMLRPCControl *>(static_cast<QObject *>(self));
        if (!control)
            throw qv::ps::ScriptError(QStringLiteral("EInvalidCast"),
                                      QCoreApplication::translate("tzrxmlrpccontrol", "Объект не того класса"));
        // Wraps nullptr when there is no frame or no focused data set.
        return QVariant::fromValue<QObject *>(control->FocusedDataSet());
    });
}
