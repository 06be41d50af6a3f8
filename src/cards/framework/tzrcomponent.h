#pragma once

#include "platform/controls/custompanel.h"

#include <QPointer>
#include <QStringList>

#include <functional>

Q_MOC_INCLUDE("platform/controls/font.h")

class TZRBaseControl;
namespace qv::ps {
class ScriptHost;
class ScriptClass;
}

// The visual base of every component that can sit on an instance card: a panel that owns exactly one
// inner control, a plain Qt widget made by CreateControl. The inner control is parented by the
// panel's widget, freed with the component and never written to a layout; ControlFont, ControlColor
// and the ControlBevel* properties reach it.
//
// Construction has two steps, because the inner control is made by virtual operations: create every
// card component through TZRComponent::Create<T> (the class registry's factories do), which runs the
// constructors and then Initialize. The owner must be a windowed control; the component starts as
// its child.
class TZRComponent : public qv::CustomPanel {
    Q_OBJECT
    Q_PROPERTY(qv::Font *ControlFont READ ControlFont)
    Q_PROPERTY(qv::ControlTypes::TColor ControlColor READ GetControlColor WRITE SetControlColor)
    Q_PROPERTY(qv::ControlTypes::TBevelEdges ControlBevelEdges READ GetControlBevelEdges WRITE SetControlBevelEdges)
    Q_PROPERTY(qv::ControlTypes::TBevelCut ControlBevelInner READ GetControlBevelInner WRITE SetControlBevelInner)
    Q_PROPERTY(qv::ControlTypes::TBevelKind ControlBevelKind READ GetControlBevelKind WRITE SetControlBevelKind)
    Q_PROPERTY(qv::ControlTypes::TBevelCut ControlBevelOuter READ GetControlBevelOuter WRITE SetControlBevelOuter)
    Q_PROPERTY(int ControlBevelWidth READ GetControlBevelWidth WRITE SetControlBevelWidth)
    Q_PROPERTY(int ControlBorderWidth READ GetControlBorderWidth WRITE SetControlBorderWidth)
    // Descendants that show bevel settings publish these again with "False".
    Q_CLASSINFO("Unpublished:ControlBevelEdges", "True")
    Q_CLASSINFO("Unpublished:ControlBevelInner", "True")
    Q_CLASSINFO("Unpublished:ControlBevelKind", "True")
    Q_CLASSINFO("Unpublished:ControlBevelOuter", "True")
    Q_CLASSINFO("Unpublished:ControlBevelWidth", "True")
    Q_CLASSINFO("Unpublished:ControlBorderWidth", "True")
    // The panel's properties that a card component does not publish; the captioned controls publish
    // most of them again.
    Q_CLASSINFO("Unpublished:Caption", "True")
    Q_CLASSINFO("Unpublished:Align", "True")
    Q_CLASSINFO("Unpublished:Anchors", "True")
    Q_CLASSINFO("Unpublished:BevelInner", "True")
    Q_CLASSINFO("Unpublished:BevelOuter", "True")
    Q_CLASSINFO("Unpublished:BevelWidth", "True")
    Q_CLASSINFO("Unpublished:BorderWidth", "True")
    Q_CLASSINFO("Unpublished:BorderStyle", "True")
    Q_CLASSINFO("Unpublished:Color", "True")
    Q_CLASSINFO("Unpublished:Font", "True")
    Q_CLASSINFO("Unpublished:ParentFont", "True")
    Q_CLASSINFO("Unpublished:TabOrder", "True")
    Q_CLASSINFO("Unpublished:TabStop", "True")
    Q_CLASSINFO("Unpublished:Visible", "True")

public:
    // The class of the inner control: a function that makes one on the given parent widget.
    using TControlClass = QWidget *(*)(QWidget *parent);
    template <class W>
    static QWidget *ControlClassOf(QWidget *parent)
    {
        return new W(parent);
    }

    // A new component of class T on owner, its inner control made and arranged. Throws qv::Exception
    // "Этот компонент можно создать только на TWinControl" when owner is no windowed control.
    template <class T>
    static T *Create(qv::Component *owner)
    {
        auto *component = new T(owner);
        try {
            static_cast<TZRComponent *>(component)->Initialize();
        } catch (...) {
            delete component;
            throw;
        }
        return component;
    }

    explicit TZRComponent(qv::Component *owner);
    ~TZRComponent() override;

    // Fired after the inner control was made.
    std::function<void(TZRComponent *Sender, QWidget *Control)> OnCreateControl;
    // The card's host function number Index for scripts.
    std::function<void(TZRComponent *Sender, QObject *Form, void *&Proc, QString &Name, int Index)> OnGetScriptFunction;
    // The card's host function declarations for scripts.
    std::function<void(TZRComponent *Sender, QObject *Form, QStringList &Declarations)> OnGetScriptDeclarations;
    // The card component bound to an alias.
    std::function<QObject *(TZRComponent *Sender, const QString &Alias)> OnFindControl;

    // The inner control; nullptr only before Initialize.
    QWidget *Control() const { return m_control; }

    virtual TControlClass GetControlClass() const = 0;
    // Makes the inner control on the component's widget, then fires OnCreateControl.
    virtual void CreateControl();
    // Inner control at left 0, as wide as the component, reaching to its bottom. Runs on every resize.
    virtual void ArrangeControls();
    // Called on every card component of the owner when a control of that owner changed its value.
    virtual void ControlChanged(TZRBaseControl *Sender);

    // The inner control's bevels apply when it is a framed widget; otherwise reads give 0 and writes
    // are ignored.
    virtual qv::ControlTypes::TBevelKind GetControlBevelKind() const;
    virtual void SetControlBevelEdges(qv::ControlTypes::TBevelEdges Value);
    virtual void SetControlBevelInner(qv::ControlTypes::TBevelCut Value);
    virtual void SetControlBevelKind(qv::ControlTypes::TBevelKind Value);
    virtual void SetControlBevelOuter(qv::ControlTypes::TBevelCut Value);
    virtual void SetControlBevelWidth(int Value);
    virtual void SetControlBorderWidth(int Value);
    virtual void SetControlColor(qv::ControlTypes::TColor Value);
    // Assigns the font to the inner control's font.
    virtual void SetControlFont(const qv::Font &Value);
    // Declares the class to card scripts: from the class up to the first ancestor the host knows, the
    // missing ones are declared from the top down (with no members of their own). A class with members
    // for scripts overrides it, calls the inherited one and adds them to its class. The engine binds
    // members as they are declared, so the run-time import does nothing.
    virtual void ImportCompileTimeClass(qv::ps::ScriptHost &Host);
    virtual void ImportRunTimeClass(qv::ps::ScriptHost &Host);

    qv::ControlTypes::TBevelEdges GetControlBevelEdges() const;
    qv::ControlTypes::TBevelCut GetControlBevelInner() const;
    qv::ControlTypes::TBevelCut GetControlBevelOuter() const;
    int GetControlBevelWidth() const;
    int GetControlBorderWidth() const;
    qv::ControlTypes::TColor GetControlColor() const { return m_controlColor; }
    qv::Font *ControlFont() const { return m_controlFont; }

    // The colour the inner control's text is drawn in now (the changed-value colour or the font's).
    qv::ControlTypes::TColor ControlFontColor() const { return m_controlFontColor; }
    void SetControlFontColor(qv::ControlTypes::TColor Value);

    // True when the component or its inner control has the focus.
    bool Focused() const;

    bool isPropertyStored(const char *name) const override;

protected:
    // The second construction step: makes and arranges the inner control. Overrides call the
    // inherited one first (or where their class needs it) and finish their own construction.
    virtual void Initialize();

    void boundsChanged(const QRect &old) override;
    void fontChanged() override;
    // Whether the inner control is a framed widget whose bevels the ControlBevel* properties reach.
    bool HasControlFrame() const;

private:
    void applyControlFont();
    void applyControlPalette();
    void applyControlFrame();
    void onControlFontChanged();

    QPointer<QWidget> m_control;
    qv::Font *m_controlFont = nullptr;
    // The inner font follows the component's font until ControlFont is set.
    bool m_controlFontSet = false;
    bool m_followingFont = false;
    qv::ControlTypes::TColor m_controlColor = qv::ControlTypes::clWindow;
    qv::ControlTypes::TColor m_controlFontColor = qv::ControlTypes::clWindowText;
    qv::ControlTypes::TBevelEdges m_controlBevelEdges =
        qv::ControlTypes::beLeft | qv::ControlTypes::beTop | qv::ControlTypes::beRight | qv::ControlTypes::beBottom;
    qv::ControlTypes::TBevelCut m_controlBevelInner = qv::ControlTypes::bvRaised;
    qv::ControlTypes::TBevelKind m_controlBevelKind = qv::ControlTypes::bkNone;
    qv::ControlTypes::TBevelCut m_controlBevelOuter = qv::ControlTypes::bvLowered;
    int m_controlBevelWidth = 1;
    int m_controlBorderWidth = 0;
    bool m_initialized = false;
};
