/*
 * Declares the page control: a WinControl that exposes a QTabWidget through tabWidget() and lists
 * its pages, its TabSheet children, in m_pages. It overrides the child insertion and removal hooks
 * and the appearance and bounds hooks, with updateTabBar and layoutPages as private helpers. The
 * tab-bar settings are Qt properties. The active page is exposed both as ActivePage and as the
 * unstored TabIndex.
 */
#pragma once

#include "platform/controls/wincontrol.h"

class QTabWidget;

// moc needs the full TabSheet type for the ActivePage pointer property, while this header only
// forward-declares it.
Q_MOC_INCLUDE("platform/controls/tabsheet.h")

namespace qv {

class TabSheet;

// Tabbed pages ("TPageControl"): its TabSheet children are the pages, in the order they came.
class PageControl : public WinControl {
    Q_OBJECT
    Q_PROPERTY(qv::TabSheet *ActivePage READ activePage WRITE setActivePage)
    Q_PROPERTY(bool HotTrack READ hotTrack WRITE setHotTrack)
    Q_PROPERTY(bool MultiLine READ multiLine WRITE setMultiLine)
    Q_PROPERTY(bool OwnerDraw READ ownerDraw WRITE setOwnerDraw)
    Q_PROPERTY(bool RaggedRight READ raggedRight WRITE setRaggedRight)
    Q_PROPERTY(bool ScrollOpposite READ scrollOpposite WRITE setScrollOpposite)
    Q_PROPERTY(qv::ControlTypes::TTabStyle Style READ style WRITE setStyle)
    Q_PROPERTY(int TabHeight READ tabHeight WRITE setTabHeight)
    Q_PROPERTY(int TabIndex READ tabIndex WRITE setTabIndex STORED false)
    Q_PROPERTY(qv::ControlTypes::TTabPosition TabPosition READ tabPosition WRITE setTabPosition)
    Q_PROPERTY(int TabWidth READ tabWidth WRITE setTabWidth)
    Q_CLASSINFO("Default:HotTrack", "False")
    Q_CLASSINFO("Default:MultiLine", "False")
    Q_CLASSINFO("Default:OwnerDraw", "False")
    Q_CLASSINFO("Default:RaggedRight", "False")
    Q_CLASSINFO("Default:ScrollOpposite", "False")
    Q_CLASSINFO("Default:Style", "tsTabs")
    Q_CLASSINFO("Default:TabHeight", "0")
    Q_CLASSINFO("Default:TabPosition", "tpTop")
    Q_CLASSINFO("Default:TabStop", "True")
    Q_CLASSINFO("Default:TabWidth", "0")
    Q_CLASSINFO("Unpublished:Color", "True")
    Q_CLASSINFO("Unpublished:ParentColor", "True")
    Q_CLASSINFO("Unpublished:BevelEdges", "True")
    Q_CLASSINFO("Unpublished:BevelInner", "True")
    Q_CLASSINFO("Unpublished:BevelKind", "True")
    Q_CLASSINFO("Unpublished:BevelOuter", "True")
    Q_CLASSINFO("Unpublished:BevelWidth", "True")
    Q_CLASSINFO("Unpublished:BorderWidth", "True")
    Q_CLASSINFO("Unpublished:Ctl3D", "True")
    Q_CLASSINFO("Unpublished:ParentCtl3D", "True")
    Q_CLASSINFO("Unpublished:DoubleBuffered", "True")
    Q_CLASSINFO("Unpublished:UseDockManager", "True")
    Q_CLASSINFO("Unpublished:ParentBackground", "True")

public:
    explicit PageControl(Component *owner = nullptr);

    QTabWidget *tabWidget() const;
    QRect clientRect() const override;
    QPoint clientOrigin() const override;

    int pageCount() const { return int(m_pages.size()); }
    // QList::value returns nullptr for an index outside 0..pageCount()-1, so page(-1) or
    // page(pageCount()) gives null instead of undefined behaviour.
    TabSheet *page(int index) const { return m_pages.value(index); }
    int indexOfPage(const TabSheet *sheet) const;
    void movePage(TabSheet *sheet, int index);
    void updatePage(TabSheet *sheet);

    TabSheet *activePage() const;
    void setActivePage(TabSheet *value);
    bool hotTrack() const { return m_hotTrack; }
    // These four inline setters only store the flag. Unlike setMultiLine, setStyle and the other
    // out-of-line setters, they call nothing that could update the tab bar.
    void setHotTrack(bool value) { m_hotTrack = value; }
    bool multiLine() const { return m_multiLine; }
    void setMultiLine(bool value);
    bool ownerDraw() const { return m_ownerDraw; }
    void setOwnerDraw(bool value) { m_ownerDraw = value; }
    bool raggedRight() const { return m_raggedRight; }
    void setRaggedRight(bool value) { m_raggedRight = value; }
    bool scrollOpposite() const { return m_scrollOpposite; }
    void setScrollOpposite(bool value) { m_scrollOpposite = value; }
    ControlTypes::TTabStyle style() const { return m_style; }
    void setStyle(ControlTypes::TTabStyle value);
    int tabHeight() const { return m_tabHeight; }
    void setTabHeight(int value);
    // The index of the active page among the visible tabs, -1 without one.
    int tabIndex() const;
    // TabIndex is declared STORED false, so it is never written out. ActivePage carries the
    // selection in stored form.
    void setTabIndex(int value);
    ControlTypes::TTabPosition tabPosition() const { return m_tabPosition; }
    void setTabPosition(ControlTypes::TTabPosition value);
    int tabWidth() const { return m_tabWidth; }
    void setTabWidth(int value);

protected:
    void controlInserted(Control *control) override;
    void controlRemoved(Control *control) override;
    void appearanceChanged() override;
    void boundsChanged(const QRect &old) override;

private:
    void updateTabBar();
    void layoutPages();

    // page() and pageCount() index this list, while tabIndex() counts visible tabs only, so the
    // two numbers can differ.
    QList<TabSheet *> m_pages;
    bool m_hotTrack = false;
    bool m_multiLine = false;
    bool m_ownerDraw = false;
    bool m_raggedRight = false;
    bool m_scrollOpposite = false;
    ControlTypes::TTabStyle m_style = ControlTypes::tsTabs;
    // Zero is the declared default for both tab sizes, matching the TabHeight and TabWidth
    // class-info entries.
    int m_tabHeight = 0;
    ControlTypes::TTabPosition m_tabPosition = ControlTypes::tpTop;
    int m_tabWidth = 0;
};

} // namespace qv
