/*
 * Maps each stored-layout class name to the control type built for it, one registerClass call per
 * name.
 */
#include "platform/controls/registercontrols.h"

#include "platform/component/classregistry.h"
#include "platform/controls/bevel.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/controlbar.h"
#include "platform/controls/groupbox.h"
#include "platform/controls/image.h"
#include "platform/controls/label.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/pagescroller.h"
#include "platform/controls/panel.h"
#include "platform/controls/scrollbox.h"
#include "platform/controls/shape.h"
#include "platform/controls/splitter.h"
#include "platform/controls/tabsheet.h"

namespace qv {

void registerControlClasses()
{
    // The string is the class name a layout gives the object, and the template argument is the C++
    // type constructed for it.
    ClassRegistry::registerClass<Panel>(QStringLiteral("TPanel"));
    ClassRegistry::registerClass<Label>(QStringLiteral("TLabel"));
    ClassRegistry::registerClass<GroupBox>(QStringLiteral("TGroupBox"));
    ClassRegistry::registerClass<Splitter>(QStringLiteral("TSplitter"));
    ClassRegistry::registerClass<Bevel>(QStringLiteral("TBevel"));
    ClassRegistry::registerClass<Shape>(QStringLiteral("TShape"));
    ClassRegistry::registerClass<Image>(QStringLiteral("TImage"));
    ClassRegistry::registerClass<CheckBox>(QStringLiteral("TCheckBox"));
    // PageControl and TabSheet are registered separately, since each page is its own TabSheet
    // object inside a PageControl.
    ClassRegistry::registerClass<PageControl>(QStringLiteral("TPageControl"));
    ClassRegistry::registerClass<TabSheet>(QStringLiteral("TTabSheet"));
    ClassRegistry::registerClass<ScrollBox>(QStringLiteral("TScrollBox"));
    ClassRegistry::registerClass<ControlBar>(QStringLiteral("TControlBar"));
    // PageScroller is registered like the others, though it only holds children and does not
    // scroll them.
    ClassRegistry::registerClass<PageScroller>(QStringLiteral("TPageScroller"));
}

} // namespace qv
