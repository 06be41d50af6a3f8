/*
 * Implements a page whose parent control must be a PageControl. Its page control, index and tab
 * visibility are read and set through that parent. Changes to the sheet's appearance or to
 * TabVisible are reported to the parent through updatePage.
 */
#include "platform/controls/tabsheet.h"

#include "platform/controls/colors.h"
#include "platform/controls/pagecontrol.h"

#include <QPainter>
#include <QWidget>

namespace qv {

TabSheet::TabSheet(Component *owner) : WinControl(owner) {}

PageControl *TabSheet::pageControl() const
{
    // Yields nullptr when the parent is missing or is not a PageControl.
    return qobject_cast<PageControl *>(parentControl());
}

void TabSheet::setPageControl(PageControl *value)
{
    setParentControl(value);
}

int TabSheet::pageIndex() const
{
    const PageControl *pages = pageControl();
    return pages ? pages->indexOfPage(this) : -1;
}

void TabSheet::setPageIndex(int value)
{
    if (PageControl *pages = pageControl())
        pages->movePage(this, value);
}

void TabSheet::setTabVisible(bool value)
{
    m_tabVisible = value;
    if (PageControl *pages = pageControl())
        pages->updatePage(this);
}

bool TabSheet::isPropertyStored(const char *name) const
{
    // The page control places its pages; their bounds and visibility follow it.
    if (qstrcmp(name, "Left") == 0 || qstrcmp(name, "Top") == 0 || qstrcmp(name, "Width") == 0 ||
        qstrcmp(name, "Height") == 0 || qstrcmp(name, "Visible") == 0)
        return false;
    return WinControl::isPropertyStored(name);
}

void TabSheet::appearanceChanged()
{
    WinControl::appearanceChanged();
    if (PageControl *pages = pageControl())
        pages->updatePage(this);
}

// Both are empty, so the sheet's own Visible and bounds never show, hide or move its widget.
void TabSheet::updateWidgetVisibility() {}

void TabSheet::updateWidgetGeometry() {}

void TabSheet::paint(QPainter &painter)
{
    const PageControl *pages = pageControl();
    painter.fillRect(widget()->rect(), toQColor(pages ? pages->color() : ControlTypes::clBtnFace));
}

} // namespace qv
