#pragma once

#include "platform/controls/control.h"

#include <QList>

namespace qv {

// A windowed control: it can take the focus and hold child controls. It aligns its children on
// every change of its client size, in the order top, bottom, left, right, then client, inside the
// client rectangle less BorderWidth and the bevels; children without an alignment keep their
// distances to the anchored edges. TabOrder is the control's place among its parent's windowed
// children and gives the focus chain. While it is read from form text nothing is aligned; that
// happens once it is loaded.
class WinControl : public Control {
    Q_OBJECT
    Q_PROPERTY(int TabOrder READ tabOrder WRITE setTabOrder)
    Q_PROPERTY(bool TabStop READ tabStop WRITE setTabStop)
    Q_PROPERTY(int BorderWidth READ borderWidth WRITE setBorderWidth)
    Q_PROPERTY(qv::ControlTypes::TBevelEdges BevelEdges READ bevelEdges WRITE setBevelEdges)
    Q_PROPERTY(qv::ControlTypes::TBevelCut BevelInner READ bevelInner WRITE setBevelInner)
    Q_PROPERTY(qv::ControlTypes::TBevelKind BevelKind READ bevelKind WRITE setBevelKind)
    Q_PROPERTY(qv::ControlTypes::TBevelCut BevelOuter READ bevelOuter WRITE setBevelOuter)
    Q_PROPERTY(int BevelWidth READ bevelWidth WRITE setBevelWidth)
    Q_PROPERTY(bool Ctl3D READ ctl3D WRITE setCtl3D)
    Q_PROPERTY(bool ParentCtl3D READ parentCtl3D WRITE setParentCtl3D)
    Q_PROPERTY(bool DoubleBuffered READ doubleBuffered WRITE setDoubleBuffered)
    Q_PROPERTY(bool DockSite READ dockSite WRITE setDockSite)
    Q_PROPERTY(bool UseDockManager READ useDockManager WRITE setUseDockManager)
    Q_PROPERTY(bool ParentBackground READ parentBackground WRITE setParentBackground)
    Q_PROPERTY(QList<int> DesignSize READ designSize WRITE setDesignSize)
    Q_CLASSINFO("Default:TabOrder", "-1")
    Q_CLASSINFO("Default:TabStop", "False")
    Q_CLASSINFO("Default:BorderWidth", "0")
    Q_CLASSINFO("Default:BevelEdges", "[beLeft, beTop, beRight, beBottom]")
    Q_CLASSINFO("Default:BevelInner", "bvRaised")
    Q_CLASSINFO("Default:BevelKind", "bkNone")
    Q_CLASSINFO("Default:BevelOuter", "bvLowered")
    Q_CLASSINFO("Default:BevelWidth", "1")
    Q_CLASSINFO("Default:ParentCtl3D", "True")
    Q_CLASSINFO("Default:DoubleBuffered", "False")
    Q_CLASSINFO("Default:DockSite", "False")
    Q_CLASSINFO("Default:UseDockManager", "False")
    Q_CLASSINFO("Default:ParentBackground", "True")

public:
    // BorderWidth and BevelWidth are kept below this.
    static constexpr int MaxFrameWidth = 65535;

    explicit WinControl(Component *owner = nullptr);
    ~WinControl() override;

    bool isWindowed() const override { return true; }

    // Child controls in z-order, the backmost first.
    const QList<Control *> &controls() const { return m_controls; }
    // Windowed children in tab order.
    const QList<WinControl *> &tabList() const { return m_tabList; }

    // Where the children's widgets live and where client coordinate (0, 0) is in it.
    virtual QWidget *containerWidget() const;
    virtual QPoint clientOrigin() const;
    // The client area in client coordinates.
    virtual QRect clientRect() const;
    // The part of the client area that aligned children share.
    virtual QRect alignRect() const;

    // Aligns the children and applies their anchors now (nothing while loading).
    void realign();

    int tabOrder() const;
    void setTabOrder(int value);
    bool tabStop() const { return m_tabStop; }
    void setTabStop(bool value);
    int borderWidth() const { return m_borderWidth; }
    void setBorderWidth(int value);
    ControlTypes::TBevelEdges bevelEdges() const { return m_bevelEdges; }
    void setBevelEdges(ControlTypes::TBevelEdges value);
    ControlTypes::TBevelCut bevelInner() const { return m_bevelInner; }
    void setBevelInner(ControlTypes::TBevelCut value);
    ControlTypes::TBevelKind bevelKind() const { return m_bevelKind; }
    void setBevelKind(ControlTypes::TBevelKind value);
    ControlTypes::TBevelCut bevelOuter() const { return m_bevelOuter; }
    void setBevelOuter(ControlTypes::TBevelCut value);
    int bevelWidth() const { return m_bevelWidth; }
    void setBevelWidth(int value);
    bool ctl3D() const { return m_ctl3D; }
    void setCtl3D(bool value);
    bool parentCtl3D() const { return m_parentCtl3D; }
    void setParentCtl3D(bool value);
    bool doubleBuffered() const { return m_doubleBuffered; }
    void setDoubleBuffered(bool value) { m_doubleBuffered = value; }
    bool dockSite() const { return m_dockSite; }
    void setDockSite(bool value) { m_dockSite = value; }
    bool useDockManager() const { return m_useDockManager; }
    void setUseDockManager(bool value) { m_useDockManager = value; }
    bool parentBackground() const { return m_parentBackground; }
    void setParentBackground(bool value);
    // The client size at design time, written for controls with anchored children: while the
    // control is read, the children's anchor distances are taken against it.
    QList<int> designSize() const;
    void setDesignSize(const QList<int> &value);

    bool isPropertyStored(const char *name) const override;
    void orderChildComponents(QList<Component *> &children) const override;

signals:
    // After the children were aligned.
    void realigned();

protected:
    WinControl(Component *owner, QWidget *widget);

    void loaded() override;
    void boundsChanged(const QRect &old) override;
    void fontChanged() override;
    void appearanceChanged() override;
    void designStateChanged() override;

    // The widths the bevels take from the edges (left, top, right, bottom).
    virtual QMargins bevelMargins() const;
    // Called when a child control comes or goes.
    virtual void controlInserted(Control *control);
    virtual void controlRemoved(Control *control);
    // Client size the children's anchor distances are measured against.
    QSize anchorReferenceSize() const;

    // Draws a raised or lowered frame of the given width inside rect, which shrinks by it.
    static void drawBevel(QPainter &painter, QRect &rect, ControlTypes::TBevelCut cut, int width,
                          ControlTypes::TBevelEdges edges = ControlTypes::beLeft | ControlTypes::beTop |
                                                            ControlTypes::beRight | ControlTypes::beBottom);
    // The windowed bevels (BevelKind) of the control, drawn inside its widget.
    void paintBevelKind(QPainter &painter, QRect &rect);

private:
    friend class Control;

    void insertControl(Control *control);
    void removeControl(Control *control);
    void updateFocusChain();
    void sortTabList();
    void takeParentCtl3D();

    QList<Control *> m_controls;
    QList<WinControl *> m_tabList;
    int m_pendingTabOrder = -1;
    bool m_tabStop = false;
    int m_borderWidth = 0;
    ControlTypes::TBevelEdges m_bevelEdges =
        ControlTypes::beLeft | ControlTypes::beTop | ControlTypes::beRight | ControlTypes::beBottom;
    ControlTypes::TBevelCut m_bevelInner = ControlTypes::bvRaised;
    ControlTypes::TBevelKind m_bevelKind = ControlTypes::bkNone;
    ControlTypes::TBevelCut m_bevelOuter = ControlTypes::bvLowered;
    int m_bevelWidth = 1;
    bool m_ctl3D = true;
    bool m_parentCtl3D = true;
    bool m_doubleBuffered = false;
    bool m_dockSite = false;
    bool m_useDockManager = false;
    bool m_parentBackground = true;
    QSize m_designSize;
    bool m_aligning = false;
};

} // namespace qv
