/*
 * Declares a page that lives inside a page control and takes its place, size and visibility from
 * it rather than from its own properties. PageControl and PageIndex are reached through the parent
 * and are not written to form text. TabVisible, Highlighted and ImageIndex are plain stored
 * values, and of these only TabVisible notifies the page control when it changes.
 */
#pragma once

#include "platform/controls/wincontrol.h"

// The header only forward-declares PageControl, so moc is told where the full declaration is for
// the PageControl property.
Q_MOC_INCLUDE("platform/controls/pagecontrol.h")

namespace qv {

class PageControl;

// A page of a page control ("TTabSheet"); its parent control is the page control, which sizes it.
class TabSheet : public WinControl {
    Q_OBJECT
    Q_PROPERTY(bool Highlighted READ highlighted WRITE setHighlighted)
    Q_PROPERTY(int ImageIndex READ imageIndex WRITE setImageIndex)
    Q_PROPERTY(qv::PageControl *PageControl READ pageControl WRITE setPageControl STORED false)
    Q_PROPERTY(int PageIndex READ pageIndex WRITE setPageIndex STORED false)
    Q_PROPERTY(bool TabVisible READ tabVisible WRITE setTabVisible)
    Q_CLASSINFO("Default:Highlighted", "False")
    Q_CLASSINFO("Default:ImageIndex", "0")
    Q_CLASSINFO("Default:TabVisible", "True")
    Q_CLASSINFO("Unpublished:Caption", "False")
    Q_CLASSINFO("Unpublished:Align", "True")
    Q_CLASSINFO("Unpublished:Anchors", "True")
    Q_CLASSINFO("Unpublished:BiDiMode", "True")
    Q_CLASSINFO("Unpublished:Color", "True")
    Q_CLASSINFO("Unpublished:DragCursor", "True")
    Q_CLASSINFO("Unpublished:DragKind", "True")
    Q_CLASSINFO("Unpublished:ParentBiDiMode", "True")
    Q_CLASSINFO("Unpublished:ParentColor", "True")
    Q_CLASSINFO("Unpublished:TabOrder", "True")
    Q_CLASSINFO("Unpublished:TabStop", "True")
    Q_CLASSINFO("Unpublished:BevelEdges", "True")
    Q_CLASSINFO("Unpublished:BevelInner", "True")
    Q_CLASSINFO("Unpublished:BevelKind", "True")
    Q_CLASSINFO("Unpublished:BevelOuter", "True")
    Q_CLASSINFO("Unpublished:BevelWidth", "True")
    Q_CLASSINFO("Unpublished:Ctl3D", "True")
    Q_CLASSINFO("Unpublished:ParentCtl3D", "True")
    Q_CLASSINFO("Unpublished:DoubleBuffered", "True")
    Q_CLASSINFO("Unpublished:DockSite", "True")
    Q_CLASSINFO("Unpublished:UseDockManager", "True")
    Q_CLASSINFO("Unpublished:ParentBackground", "True")

public:
    explicit TabSheet(Component *owner = nullptr);

    // Controls may be dropped onto a page.
    bool acceptsControls() const override { return true; }
    // The parent's realign skips this page, both when aligning and when applying anchors.
    bool isPlacedByParent() const override { return true; }

    bool highlighted() const { return m_highlighted; }
    void setHighlighted(bool value) { m_highlighted = value; }
    int imageIndex() const { return m_imageIndex; }
    void setImageIndex(int value) { m_imageIndex = value; }
    qv::PageControl *pageControl() const;
    // Sets the parent control, so the page joins the given page control's children.
    void setPageControl(qv::PageControl *value);
    // The page's place among its page control's pages, -1 without one.
    int pageIndex() const;
    // Moves the page among its page control's pages; without a page control nothing happens.
    void setPageIndex(int value);
    bool tabVisible() const { return m_tabVisible; }
    void setTabVisible(bool value);

    // Left, Top, Width, Height and Visible are never written for a page.
    bool isPropertyStored(const char *name) const override;
    void paint(QPainter &painter) override;

protected:
    void appearanceChanged() override;
    void updateWidgetVisibility() override;
    void updateWidgetGeometry() override;

private:
    bool m_highlighted = false;
    int m_imageIndex = 0;
    bool m_tabVisible = true;
};

} // namespace qv
