/*
 * Shows TabSheet children as the pages of a QTabWidget. Each sheet inserted into the control gets
 * a tab, and m_pages keeps the sheets in tab order. updatePage copies each tab's text, visibility
 * and enabled state from its sheet. Page bounds are the client area inside the tab row, and
 * layoutPages refreshes them after changes to bounds, appearance, tab position or tab size. The
 * active page and the tab index are read from and set on the tab widget itself.
 */
#include "platform/controls/pagecontrol.h"

#include "platform/controls/tabsheet.h"

#include <QTabBar>
#include <QTabWidget>

namespace qv {

PageControl::PageControl(Component *owner) : WinControl(owner, new QTabWidget)
{
    setTabStop(true);
    setBounds(0, 0, 289, 193);
}

QTabWidget *PageControl::tabWidget() const
{
    // The constructor always passes a QTabWidget as the widget, so this cast holds.
    return static_cast<QTabWidget *>(widget());
}

QRect PageControl::clientRect() const
{
    // The page area: below (beside) the tab row, inside the frame.
    const int bar = m_pages.isEmpty() ? 0 : tabWidget()->tabBar()->sizeHint().height();
    QRect rect(0, 0, width(), height());
    switch (m_tabPosition) {
    case ControlTypes::tpBottom:
        rect.setBottom(rect.bottom() - bar);
        break;
    case ControlTypes::tpLeft:
        rect.setLeft(rect.left() + bar);
        break;
    case ControlTypes::tpRight:
        rect.setRight(rect.right() - bar);
        break;
    default:
        rect.setTop(rect.top() + bar);
        break;
    }
    return rect.adjusted(2, 2, -2, -2);
}

QPoint PageControl::clientOrigin() const
{
    return QPoint();
}

int PageControl::indexOfPage(const TabSheet *sheet) const
{
    return int(m_pages.indexOf(const_cast<TabSheet *>(sheet)));
}

void PageControl::controlInserted(Control *control)
{
    // Children that are not TabSheets get no tab.
    auto *sheet = qobject_cast<TabSheet *>(control);
    if (!sheet)
        return;
    m_pages.append(sheet);
    tabWidget()->addTab(sheet->widget(), sheet->caption());
    updatePage(sheet);
    layoutPages();
}

void PageControl::controlRemoved(Control *control)
{
    // Compared as pointers: a page that is being destroyed is no longer a TabSheet.
    if (m_pages.removeIf([control](TabSheet *page) { return static_cast<Control *>(page) == control; }) == 0)
        return;
    // The tab is found by its widget; a control without a widget has no tab to remove.
    if (control->widget()) {
        const int tab = tabWidget()->indexOf(control->widget());
        if (tab >= 0)
            tabWidget()->removeTab(tab);
    }
}

void PageControl::movePage(TabSheet *sheet, int index)
{
    const qsizetype from = m_pages.indexOf(sheet);
    if (from < 0)
        return;
    // The target index is clamped into range; e.g. index 10 with 3 pages moves the sheet to the
    // last place, index 2.
    index = qBound(0, index, int(m_pages.size()) - 1);
    if (from == index)
        return;
    // The active page is saved first, because removing and reinserting the tab can change the
    // current tab; it is restored at the end.
    TabSheet *active = activePage();
    m_pages.move(from, index);
    const int tab = tabWidget()->indexOf(sheet->widget());
    tabWidget()->removeTab(tab);
    tabWidget()->insertTab(index, sheet->widget(), sheet->caption());
    updatePage(sheet);
    setActivePage(active);
}

void PageControl::updatePage(TabSheet *sheet)
{
    const int tab = tabWidget()->indexOf(sheet->widget());
    if (tab < 0)
        return;
    tabWidget()->setTabText(tab, sheet->caption());
    tabWidget()->setTabVisible(tab, sheet->tabVisible());
    // On a design surface, a disabled sheet's tab stays enabled so that the page can still be
    // chosen.
    tabWidget()->setTabEnabled(tab, sheet->isEnabled() || isDesigning());
}

TabSheet *PageControl::activePage() const
{
    QWidget *current = tabWidget()->currentWidget();
    for (TabSheet *sheet : m_pages) {
        if (sheet->widget() == current)
            return sheet;
    }
    return nullptr;
}

void PageControl::setActivePage(TabSheet *value)
{
    // A sheet belonging to another page control is ignored, and null leaves the current page as it
    // is.
    if (value && value->pageControl() != this)
        return;
    if (value)
        tabWidget()->setCurrentWidget(value->widget());
}

void PageControl::setMultiLine(bool value)
{
    m_multiLine = value;
    // MultiLine only turns off the tab row's scroll buttons.
    tabWidget()->setUsesScrollButtons(!value);
}

void PageControl::setStyle(ControlTypes::TTabStyle value)
{
    m_style = value;
    // Any style other than tsTabs switches the tab widget to document mode.
    tabWidget()->setDocumentMode(value != ControlTypes::tsTabs);
}

void PageControl::setTabHeight(int value)
{
    // Heights are clamped to 0..1000 and widths to 0..10000. A value of 0 means no fixed size,
    // because updateTabBar adds a rule only for positive values.
    m_tabHeight = qBound(0, value, 1000);
    updateTabBar();
}

void PageControl::setTabWidth(int value)
{
    m_tabWidth = qBound(0, value, 10000);
    updateTabBar();
}

void PageControl::updateTabBar()
{
    QString sheet;
    if (m_tabHeight > 0)
        sheet += QStringLiteral("QTabBar::tab { height: %1px; }").arg(m_tabHeight);
    if (m_tabWidth > 0)
        sheet += QStringLiteral("QTabBar::tab { width: %1px; }").arg(m_tabWidth);
    // The style sheet is rebuilt from both values each time, so setting one back to 0 removes its
    // rule.
    tabWidget()->tabBar()->setStyleSheet(sheet);
    layoutPages();
}

int PageControl::tabIndex() const
{
    return tabWidget()->currentIndex();
}

void PageControl::setTabIndex(int value)
{
    if (value >= 0 && value < tabWidget()->count())
        tabWidget()->setCurrentIndex(value);
}

void PageControl::setTabPosition(ControlTypes::TTabPosition value)
{
    m_tabPosition = value;
    static const QTabWidget::TabPosition positions[] = {QTabWidget::North, QTabWidget::South, QTabWidget::West,
                                                        QTabWidget::East};
    // The enum value is used as an index into North, South, West and East after being clamped to
    // 0..3.
    tabWidget()->setTabPosition(positions[qBound(0, int(value), 3)]);
    layoutPages();
}

void PageControl::appearanceChanged()
{
    WinControl::appearanceChanged();
    layoutPages();
}

void PageControl::boundsChanged(const QRect &old)
{
    WinControl::boundsChanged(old);
    layoutPages();
}

void PageControl::layoutPages()
{
    // The pages fill the client area. The tab widget places their widgets when it lays itself out;
    // the bounds follow now, so that the pages' children are aligned at once.
    const QRect page = clientRect();
    for (TabSheet *sheet : std::as_const(m_pages))
        sheet->setBoundsFromLayout(page);
}

} // namespace qv
