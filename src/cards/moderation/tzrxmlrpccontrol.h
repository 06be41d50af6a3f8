#pragma once

#include "cards/framework/tzrbasecontrol.h"

class TfrmZRXMLBaseTree;
class TArrayDataSet;

// The card component of a forum moderation view: its inner control is the frame a descendant names
// (GetControlClass), and it carries the frame's connection settings in the card layout. The frame
// loads when the card has finished loading and sends its cached changes after the card saved the
// instance; the card sees the component as changed while any are pending.
//
// The password is kept in the layout (readable by whoever reads card metadata) and only ever goes out
// in the Basic header; it never appears in dumps, logs or error texts.
class TZRXMLRPCControl : public TZRBaseControl {
    Q_OBJECT
    Q_PROPERTY(QString url READ Url WRITE SetUrl)
    Q_PROPERTY(bool BasicAuthentication READ BasicAuthentication WRITE SetBasicAuthentication)
    Q_PROPERTY(QString UserName READ UserName WRITE SetUserName)
    Q_PROPERTY(QString Password READ Password WRITE SetPassword)
    Q_PROPERTY(bool RefreshAfterSave READ RefreshAfterSave WRITE SetRefreshAfterSave)
    Q_PROPERTY(int RefreshInterval READ RefreshInterval WRITE SetRefreshInterval)
    Q_CLASSINFO("Default:BasicAuthentication", "False")
    Q_CLASSINFO("Default:RefreshAfterSave", "False")
    Q_CLASSINFO("Default:RefreshInterval", "0")
    // A frame control is bound to no attribute.
    Q_CLASSINFO("Unpublished:AttribAlias", "True")
    Q_CLASSINFO("Unpublished:Required", "True")

public:
    explicit TZRXMLRPCControl(qv::Component *owner);
    ~TZRXMLRPCControl() override;

    TfrmZRXMLBaseTree *Frame() const;

    QString Url() const;
    void SetUrl(const QString &Value);
    bool BasicAuthentication() const;
    void SetBasicAuthentication(bool Value);
    QString UserName() const;
    void SetUserName(const QString &Value);
    QString Password() const;
    void SetPassword(const QString &Value);
    bool RefreshAfterSave() const { return m_refreshAfterSave; }
    void SetRefreshAfterSave(bool Value) { m_refreshAfterSave = Value; }
    int RefreshInterval() const;
    void SetRefreshInterval(int Value);

    // The data set of the frame's focused grid view (scripts: FOCUSEDDATASET); nullptr without one.
    TArrayDataSet *FocusedDataSet() const;

    bool GetReadOnly() const override;
    void SetReadOnly(bool Value) override;
    bool IsNull() const override { return false; }
    bool GetModified() const override;
    void UpdateFinished() override;
    void AfterSave() override;
    void ImportCompileTimeClass(qv::ps::ScriptHost &Host) override;

protected:
    void Initialize() override;
    void CreateControl() override;

private:
    // Settings given before the frame exists go to it when it is made.
    QString m_url;
    bool m_basicAuthentication = false;
    QString m_userName;
    QString m_password;
    int m_refreshInterval = 0;
    bool m_readOnly = false;
    bool m_refreshAfterSave = false;
};
