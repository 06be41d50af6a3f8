#pragma once

#include "cards/framework/tzrcomponent.h"

#include <QVariant>

namespace qv::data {
class DataSet;
}

// A card component with a caption, a change handler script and an enabled state of its inner
// control: the base of the attribute-bound controls and of the card buttons.
//
// ChangeHandler is the script text run after every value change (on click for buttons); assigning it
// (as the card designer does) compiles a non-empty text at once so that syntax errors show, while a
// layout being read fills it without compiling. ChangeProps holds the help lines of the script editor.
class TZRCustomControl : public TZRComponent {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ GetCaption WRITE SetCaption)
    Q_PROPERTY(bool ControlEnabled READ ControlEnabled WRITE SetControlEnabled)
    Q_PROPERTY(QStringList ChangeProps READ ChangeProps WRITE SetChangeProps)
    Q_PROPERTY(QStringList ChangeHandler READ ChangeHandler WRITE SetChangeHandler)
    Q_PROPERTY(bool TabStop READ tabStop WRITE SetTabStop)
    Q_CLASSINFO("Default:ControlEnabled", "True")
    Q_CLASSINFO("Default:TabStop", "True")
    Q_CLASSINFO("Unpublished:Caption", "False")
    Q_CLASSINFO("Unpublished:Align", "False")
    Q_CLASSINFO("Unpublished:Anchors", "False")
    Q_CLASSINFO("Unpublished:BevelInner", "False")
    Q_CLASSINFO("Unpublished:BevelOuter", "False")
    Q_CLASSINFO("Unpublished:BevelWidth", "False")
    Q_CLASSINFO("Unpublished:BorderWidth", "False")
    Q_CLASSINFO("Unpublished:BorderStyle", "False")
    Q_CLASSINFO("Unpublished:Color", "False")
    Q_CLASSINFO("Unpublished:Font", "False")
    Q_CLASSINFO("Unpublished:ParentFont", "False")
    Q_CLASSINFO("Unpublished:TabOrder", "False")
    Q_CLASSINFO("Unpublished:TabStop", "False")
    Q_CLASSINFO("Unpublished:Visible", "False")

public:
    explicit TZRCustomControl(qv::Component *owner);
    ~TZRCustomControl() override;

    // Rows for the lookup grid, not owned; the card sets neither this nor OnGetParamValue.
    qv::data::DataSet *DataSet = nullptr;
    // Asked by the lookup grid for query parameter values.
    std::function<void(TZRCustomControl *Sender, const QString &Name, QVariant &Value)> OnGetParamValue;

    // The inner control's hint; ShowHint is on exactly when the trimmed hint is not empty.
    virtual QString GetHint() const;
    virtual void SetHint(const QString &Value);
    virtual QString GetCaption() const = 0;
    virtual void SetCaption(const QString &Value) = 0;

    // Whether the inner control shows its hint.
    bool ControlShowHint() const { return m_controlShowHint; }

    bool ControlEnabled() const { return m_controlEnabled; }
    void SetControlEnabled(bool Value);
    const QStringList &ChangeProps() const { return m_changeProps; }
    void SetChangeProps(const QStringList &Value) { m_changeProps = Value; }
    const QStringList &ChangeHandler() const { return m_changeHandler; }
    void SetChangeHandler(const QStringList &Value);

    // TabStop of the component and of its inner control: Tab moves through the inner control (the
    // component only hands the focus on to it), so with TabStop off the inner control and its parts take
    // the focus by click only; TabStop on gives them back what they had.
    void SetTabStop(bool Value);

    // True while this control's change handler runs (it does not start again then).
    bool ChangeHandlerRunning() const { return m_changeHandlerRunning; }

protected:
    void Initialize() override;
    // The script editor's help lines for this class.
    virtual QStringList ChangePropsLines() const;

private:
    friend void RunChangeHandler(TZRCustomControl *Control, bool CompileOnly);

    QString m_controlHint;
    bool m_controlShowHint = false;
    bool m_controlEnabled = true;
    QStringList m_changeProps;
    QStringList m_changeHandler;
    bool m_changeHandlerRunning = false;
};

// Runs the control's change handler through the first registered script class (buttons too): nothing
// when no script class is registered, the trimmed handler is empty or the handler already runs.
void RunChangeHandler(TZRCustomControl *Control, bool CompileOnly);
