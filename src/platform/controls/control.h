#pragma once

#include "platform/component/component.h"
#include "platform/controls/controltypes.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class QMouseEvent;
class QPainter;

Q_MOC_INCLUDE("platform/controls/font.h")
Q_MOC_INCLUDE("platform/controls/sizeconstraints.h")

namespace qv {

class Font;
class SizeConstraints;
class WinControl;

// A visual component: a component that owns one QWidget and keeps it in step with its published
// properties. Left, Top, Width and Height are relative to the parent control's client area; the
// parent control is the parent component of form text. The widget is a child of the parent's
// widget, or has no parent (and is never shown by the control) while the control has none; the
// control deletes it. Font and Color follow the parent control while ParentFont and ParentColor
// are set; setting a font value or a colour clears them.
//
// Which published properties a class really has is declared per class: Control and WinControl
// declare everything controls have in common, and each class keeps the ones it lacks out with
// Q_CLASSINFO("Unpublished:<name>", "True"), so that a layout naming them is refused.
class Control : public Component {
    Q_OBJECT
    Q_PROPERTY(int Left READ left WRITE setLeft)
    Q_PROPERTY(int Top READ top WRITE setTop)
    Q_PROPERTY(int Width READ width WRITE setWidth)
    Q_PROPERTY(int Height READ height WRITE setHeight)
    Q_PROPERTY(qv::ControlTypes::TCursor Cursor READ cursor WRITE setCursor)
    Q_PROPERTY(QString Hint READ hint WRITE setHint)
    Q_PROPERTY(qv::ControlTypes::THelpType HelpType READ helpType WRITE setHelpType)
    Q_PROPERTY(QString HelpKeyword READ helpKeyword WRITE setHelpKeyword)
    Q_PROPERTY(int HelpContext READ helpContext WRITE setHelpContext)
    Q_PROPERTY(qv::ControlTypes::TAlign Align READ align WRITE setAlign)
    Q_PROPERTY(qv::ControlTypes::TAlignment Alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(qv::ControlTypes::TAnchors Anchors READ anchors WRITE setAnchors)
    Q_PROPERTY(bool AutoSize READ autoSize WRITE setAutoSize)
    Q_PROPERTY(qv::ControlTypes::TBiDiMode BiDiMode READ biDiMode WRITE setBiDiMode)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(qv::ControlTypes::TColor Color READ color WRITE setColor)
    Q_PROPERTY(qv::SizeConstraints *Constraints READ constraints)
    Q_PROPERTY(qv::ControlTypes::TCursor DragCursor READ dragCursor WRITE setDragCursor)
    Q_PROPERTY(qv::ControlTypes::TDragKind DragKind READ dragKind WRITE setDragKind)
    Q_PROPERTY(qv::ControlTypes::TDragMode DragMode READ dragMode WRITE setDragMode)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(qv::Font *Font READ font)
    Q_PROPERTY(bool ParentBiDiMode READ parentBiDiMode WRITE setParentBiDiMode)
    Q_PROPERTY(bool ParentColor READ parentColor WRITE setParentColor)
    Q_PROPERTY(bool ParentFont READ parentFont WRITE setParentFont)
    // Each value before the flag that makes it follow the parent: setting the value clears the flag.
    Q_PROPERTY(bool ShowHint READ showHint WRITE setShowHint)
    Q_PROPERTY(bool ParentShowHint READ parentShowHint WRITE setParentShowHint)
    Q_PROPERTY(bool Visible READ isVisible WRITE setVisible)
    Q_CLASSINFO("Default:Cursor", "crDefault")
    Q_CLASSINFO("Default:HelpType", "htContext")
    Q_CLASSINFO("Default:HelpContext", "0")
    Q_CLASSINFO("Default:Align", "alNone")
    Q_CLASSINFO("Default:Alignment", "taLeftJustify")
    Q_CLASSINFO("Default:AutoSize", "False")
    Q_CLASSINFO("Default:BiDiMode", "bdLeftToRight")
    Q_CLASSINFO("Default:Color", "clWindow")
    Q_CLASSINFO("Default:DragCursor", "crDrag")
    Q_CLASSINFO("Default:DragKind", "dkDrag")
    Q_CLASSINFO("Default:DragMode", "dmManual")
    Q_CLASSINFO("Default:Enabled", "True")
    Q_CLASSINFO("Default:ParentBiDiMode", "True")
    Q_CLASSINFO("Default:ParentColor", "True")
    Q_CLASSINFO("Default:ParentFont", "True")
    Q_CLASSINFO("Default:ParentShowHint", "True")
    Q_CLASSINFO("Default:Visible", "True")
    // Not every control has these; the classes that do publish them again.
    Q_CLASSINFO("Unpublished:Alignment", "True")
    Q_CLASSINFO("Unpublished:AutoSize", "True")
    Q_CLASSINFO("Unpublished:Caption", "True")

public:
    explicit Control(Component *owner = nullptr);
    ~Control() override;

    QWidget *widget() const { return m_widget; }
    WinControl *parentControl() const { return m_parent; }
    // Moves the control into another parent (nullptr: none), on top of its new siblings.
    void setParentControl(WinControl *parent);
    Component *parentComponent() const override;
    // Only a windowed control can be a parent; any other component leaves the control without one.
    void setParentComponent(Component *parent) override;

    // Whether the control has a window of its own (can be focused and hold windowed children).
    virtual bool isWindowed() const { return false; }
    // Whether the control takes child controls (a design surface drops controls only into these).
    virtual bool acceptsControls() const { return false; }
    // Whether the parent places the control itself (pages of a page control): no alignment, no anchors.
    virtual bool isPlacedByParent() const { return false; }

    int left() const { return m_bounds.x(); }
    void setLeft(int value);
    int top() const { return m_bounds.y(); }
    void setTop(int value);
    int width() const { return m_bounds.width(); }
    void setWidth(int value);
    int height() const { return m_bounds.height(); }
    void setHeight(int value);
    QRect boundsRect() const { return m_bounds; }
    // Sets the position and size (clamped by Constraints); the parent aligns its children again.
    void setBounds(int left, int top, int width, int height);

    ControlTypes::TCursor cursor() const { return m_cursor; }
    void setCursor(ControlTypes::TCursor value);
    QString hint() const { return m_hint; }
    void setHint(const QString &value);
    ControlTypes::THelpType helpType() const { return m_helpType; }
    void setHelpType(ControlTypes::THelpType value) { m_helpType = value; }
    QString helpKeyword() const { return m_helpKeyword; }
    void setHelpKeyword(const QString &value) { m_helpKeyword = value; }
    int helpContext() const { return m_helpContext; }
    void setHelpContext(int value) { m_helpContext = value; }
    ControlTypes::TAlign align() const { return m_align; }
    void setAlign(ControlTypes::TAlign value);
    ControlTypes::TAlignment alignment() const { return m_alignment; }
    void setAlignment(ControlTypes::TAlignment value);
    ControlTypes::TAnchors anchors() const { return m_anchors; }
    void setAnchors(ControlTypes::TAnchors value);
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool value);
    ControlTypes::TBiDiMode biDiMode() const { return m_biDiMode; }
    void setBiDiMode(ControlTypes::TBiDiMode value);
    QString caption() const { return m_caption; }
    void setCaption(const QString &value);
    ControlTypes::TColor color() const { return m_color; }
    void setColor(ControlTypes::TColor value);
    SizeConstraints *constraints() const { return m_constraints; }
    ControlTypes::TCursor dragCursor() const { return m_dragCursor; }
    void setDragCursor(ControlTypes::TCursor value) { m_dragCursor = value; }
    ControlTypes::TDragKind dragKind() const { return m_dragKind; }
    void setDragKind(ControlTypes::TDragKind value) { m_dragKind = value; }
    ControlTypes::TDragMode dragMode() const { return m_dragMode; }
    void setDragMode(ControlTypes::TDragMode value) { m_dragMode = value; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool value);
    Font *font() const { return m_font; }
    bool parentBiDiMode() const { return m_parentBiDiMode; }
    void setParentBiDiMode(bool value);
    bool parentColor() const { return m_parentColor; }
    void setParentColor(bool value);
    bool parentFont() const { return m_parentFont; }
    void setParentFont(bool value);
    bool parentShowHint() const { return m_parentShowHint; }
    void setParentShowHint(bool value);
    bool showHint() const { return m_showHint; }
    void setShowHint(bool value);
    bool isVisible() const { return m_visible; }
    void setVisible(bool value);

    // Z-order among the parent's children: in front of or behind all siblings.
    void bringToFront();
    void sendToBack();

    bool isPropertyStored(const char *name) const override;

    // Called by the control's widget.
    virtual void paint(QPainter &painter);
    virtual void mousePressed(QMouseEvent *event);
    virtual void mouseMoved(QMouseEvent *event);
    virtual void mouseReleased(QMouseEvent *event);

protected:
    // For classes that need another kind of widget; the control takes it over.
    Control(Component *owner, QWidget *widget);

    void loaded() override;
    void designStateChanged() override;

    // Hooks for the classes: called after the change was made.
    virtual void boundsChanged(const QRect &old);
    virtual void appearanceChanged();
    virtual void fontChanged();
    virtual void parentChanged();
    // The size the content asks for when AutoSize is on; an invalid size keeps the bounds.
    virtual QSize autoSizeHint() const;
    void adjustAutoSize();

    // Puts the bounds as the parent's layout computes them: no new anchor distances, no realign of the parent.
    void setBoundsFromLayout(const QRect &bounds);
    // The widget shown for the visible property and the design state.
    virtual void updateWidgetVisibility();
    // The widget placed at the bounds inside the parent's client area.
    virtual void updateWidgetGeometry();
    // The widget was resized from outside (a host layout, a page control): the bounds follow.
    virtual void widgetResized();
    // Colour, font, hint, cursor and enabled state of the widget.
    void updateWidgetAppearance();

private:
    friend class WinControl;
    friend class ControlWidget;
    friend class PageControl;

    void init();
    void applyBounds(QRect bounds, bool fromLayout);
    void onFontChanged();
    void takeParentFont();
    void takeParentColor();
    void takeParentShowHint();
    void takeParentBiDiMode();
    void requestParentAlign();

    QPointer<QWidget> m_widget;
    WinControl *m_parent = nullptr;
    QRect m_bounds;
    // Anchor distances: the bounds and the parent's client size when they were last set by hand.
    QRect m_anchorOrigin;
    QSize m_anchorParentSize;
    ControlTypes::TCursor m_cursor = ControlTypes::crDefault;
    QString m_hint;
    ControlTypes::THelpType m_helpType = ControlTypes::htContext;
    QString m_helpKeyword;
    int m_helpContext = 0;
    ControlTypes::TAlign m_align = ControlTypes::alNone;
    ControlTypes::TAlignment m_alignment = ControlTypes::taLeftJustify;
    ControlTypes::TAnchors m_anchors = ControlTypes::akLeft | ControlTypes::akTop;
    bool m_autoSize = false;
    ControlTypes::TBiDiMode m_biDiMode = ControlTypes::bdLeftToRight;
    QString m_caption;
    ControlTypes::TColor m_color = ControlTypes::clWindow;
    SizeConstraints *m_constraints = nullptr;
    ControlTypes::TCursor m_dragCursor = ControlTypes::crDrag;
    ControlTypes::TDragKind m_dragKind = ControlTypes::dkDrag;
    ControlTypes::TDragMode m_dragMode = ControlTypes::dmManual;
    bool m_enabled = true;
    Font *m_font = nullptr;
    bool m_parentBiDiMode = true;
    bool m_parentColor = true;
    bool m_parentFont = true;
    bool m_parentShowHint = true;
    bool m_showHint = false;
    bool m_visible = true;
    bool m_takingParentFont = false;
};

} // namespace qv
