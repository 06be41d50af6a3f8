#pragma once

// Helpers of the control tests: a registered class set, a root panel to read layouts into, and
// form objects compared without regard to the order of their properties.

#include "platform/component/formobject.h"
#include "platform/controls/panel.h"

#include <QString>

#include <memory>

namespace controls_testing {

// Registers the control classes once.
void registerClasses();

// A root panel of 400 x 300 named pRoot, shown offscreen.
std::unique_ptr<qv::Panel> makeRoot(int width = 400, int height = 300);

// The object with its properties sorted by name (recursively), for comparisons where the order of
// properties does not matter.
qv::FormObject normalized(qv::FormObject object);

// Form text of the bytes as a binary value: { hex }.
QString binaryText(const QByteArray &bytes);

// Picture.Data of a small PNG picture (class TPNGObject).
QByteArray pngPictureData();

} // namespace controls_testing
