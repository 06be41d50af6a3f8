#pragma once

// Small concrete card controls over the control bases, for the tests and the fuzz target: a text
// control on a line edit, a binary control, a related-attribute control, a button and a script class
// whose runs are recorded (and which can act on its target like a script would).

#include "cards/framework/tzrattributecontrol.h"
#include "cards/framework/tzrbinarycontrol.h"
#include "cards/framework/tzrcustombutton.h"
#include "cards/scripting/tzrcustomscript.h"
#include "cards/framework/tzrderivedcontrol.h"
#include "platform/core/variant.h"

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <vector>

class TTestTextControl : public TZRAttributeControl {
    Q_OBJECT
    Q_CLASSINFO("Unpublished:ControlBevelKind", "False")
    Q_CLASSINFO("Unpublished:ControlBevelOuter", "False")

public:
    explicit TTestTextControl(qv::Component *owner) : TZRAttributeControl(owner) {}

    TControlClass GetControlClass() const override { return &ControlClassOf<QLineEdit>; }
    QLineEdit *Edit() const { return static_cast<QLineEdit *>(Control()); }

    QVariant GetValue() const override
    {
        return Edit()->text().isEmpty() ? qv::nullVariant() : QVariant(Edit()->text());
    }
    void SetValue(const QVariant &Value) override
    {
        TZRAttributeControl::SetValue(Value);
        Edit()->setText(qv::isNullOrEmpty(Value) ? QString() : Value.toString());
        Modified = false;
    }
    void SetNewValue(const QVariant &Value) override
    {
        TZRAttributeControl::SetNewValue(Value);
        Modified = true;
    }
    bool GetReadOnly() const override { return ReadOnly; }
    bool GetModified() const override { return Modified; }
    bool CanStretch() const override { return Stretch; }
    bool ValidateValue() override { return Valid; }
    void SetReadOnly(bool Value) override
    {
        ReadOnly = Value;
        TZRAttributeControl::SetReadOnly(Value);
    }
    void UpdateFinished() override { ++UpdatesFinished; }
    void AfterSave() override
    {
        ++AfterSaves;
        Modified = false;
    }

    bool Modified = false;
    int AfterSaves = 0;
    bool ReadOnly = false;
    bool Stretch = true;
    bool Valid = true;
    int UpdatesFinished = 0;

protected:
    void CreateControl() override
    {
        TZRAttributeControl::CreateControl();
        connect(Edit(), &QLineEdit::textEdited, this, [this] { Modified = true; });
        // As the platform's editors do, a shown value that changes reports a change.
        connect(Edit(), &QLineEdit::textChanged, this, [this] { Change(); });
    }
};

class TTestBinaryControl : public TZRBinaryControl {
    Q_OBJECT
public:
    explicit TTestBinaryControl(qv::Component *owner) : TZRBinaryControl(owner) {}

    TControlClass GetControlClass() const override { return &ControlClassOf<QLabel>; }
    QIODevice *CreateDataStream() override
    {
        ++StreamsMade;
        if (Bytes.isEmpty())
            return nullptr;
        auto *buffer = new QBuffer;
        buffer->setData(Bytes);
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    }
    bool GetReadOnly() const override { return false; }
    bool GetModified() const override { return false; }

    QByteArray Bytes;
    int StreamsMade = 0;
};

class TTestDerivedControl : public TZRDerivedControl {
    Q_OBJECT
    Q_CLASSINFO("IsMultiple", "True")

public:
    explicit TTestDerivedControl(qv::Component *owner) : TZRDerivedControl(owner) {}

    TControlClass GetControlClass() const override { return &ControlClassOf<QLabel>; }
    bool GetReadOnly() const override { return false; }
    bool GetModified() const override { return Modified; }
    void SetModified(bool Value) override
    {
        Modified = Value;
        TZRDerivedControl::SetModified(Value);
    }
    // Loaded or saved links are unchanged, as in the card's link controls.
    void UpdateFinished() override { Modified = false; }
    void AfterSave() override { Modified = false; }

    bool Modified = false;
};

class TTestButton : public TZRCustomButton {
    Q_OBJECT
public:
    explicit TTestButton(qv::Component *owner) : TZRCustomButton(owner) {}
    TControlClass GetControlClass() const override { return &ControlClassOf<QPushButton>; }
};

// Every run is recorded; Act, when set, runs as the script's body (not when only compiling).
class TTestScript : public TZRCustomScript {
    Q_OBJECT
public:
    struct Run {
        QString Script;
        bool CompileOnly;
        TZRBaseControl *Target;
    };
    static std::vector<Run> &Runs()
    {
        static std::vector<Run> runs;
        return runs;
    }
    static std::function<void(TTestScript *)> &Act()
    {
        static std::function<void(TTestScript *)> act;
        return act;
    }

    explicit TTestScript(qv::Component *owner) : TZRCustomScript(owner) {}

    void RunCardScript(bool CompileOnly) override
    {
        Runs().push_back(Run{Script().join(u'\n'), CompileOnly, TargetControl()});
        if (!CompileOnly && Act())
            Act()(this);
    }
};
