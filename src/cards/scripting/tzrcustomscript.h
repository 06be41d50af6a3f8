#pragma once

#include "cards/framework/tzrcomponent.h"
#include "cards/framework/zrtypes.h"

#include <QPointer>

Q_MOC_INCLUDE("cards/framework/tzrbasecontrol.h")

class TZRBaseControl;

// A card script component: a script run by the card on the actions it is marked for, or when its
// target control changed its value. It is invisible on the card and shows its glyph only on the
// designer. Assigning Script compiles a non-empty text at once (not while a layout is read).
class TZRCustomScript : public TZRComponent {
    Q_OBJECT
    Q_PROPERTY(TZRBaseControl *TargetControl READ TargetControl WRITE SetTargetControl)
    Q_PROPERTY(QStringList Script READ Script WRITE SetScript)
    Q_PROPERTY(ZRTypes::TZRScriptActions Actions READ Actions WRITE SetActions)

public:
    explicit TZRCustomScript(qv::Component *owner);
    ~TZRCustomScript() override;

    // Compiles the script, and runs it unless CompileOnly; failures (a compile error, a run-time error,
    // a run the user stopped) go to ReportRunFailure.
    virtual void RunCardScript(bool CompileOnly) = 0;

    TControlClass GetControlClass() const override;
    // 24 x 24 with the "SCRIPT" glyph.
    void CreateControl() override;
    void ArrangeControls() override;
    // Runs the script when it is marked for control changes and Sender is its target control.
    void ControlChanged(TZRBaseControl *Sender) override;

    // RunCardScript when the script text is not empty.
    void ExecuteScript(bool CompileOnly);
    // Runs the script as a step of a card operation (a save): a failure is not shown but given back as
    // its text, for the operation to stop with it; empty when the script ran to its end.
    QString ExecuteStep();
    // "Выполнение сценария прервано": what a run the user stopped says.
    static QString StoppedText();

    // The inner control of the invisible card components: a flat 24 x 24 button with the "SCRIPT" glyph,
    // and the arrangement that keeps such a component at that size.
    static QWidget *GlyphButton(QWidget *parent);
    static void KeepGlyphSize(TZRComponent &Component);

    TZRBaseControl *TargetControl() const;
    void SetTargetControl(TZRBaseControl *Value);
    const QStringList &Script() const { return m_script; }
    void SetScript(const QStringList &Value);
    TZRScriptActions Actions() const { return m_actions; }
    void SetActions(TZRScriptActions Value) { m_actions = Value; }

protected:
    // A run that failed: a warning box, or, for a run of ExecuteStep, the text it gives back.
    void ReportRunFailure(const QString &Text);

private:
    QPointer<TZRBaseControl> m_targetControl;
    bool m_asStep = false;
    QString m_stepFailure;
    QStringList m_script;
    TZRScriptActions m_actions;
};
