#pragma once

namespace qv {

// Registers the visual components with the component class registry under the names stored
// layouts use (TPanel, TLabel, TGroupBox, TSplitter, TBevel, TShape, TImage, TCheckBox,
// TPageControl, TTabSheet, TScrollBox, TControlBar, TPageScroller). Calling it again changes nothing.
void registerControlClasses();

} // namespace qv
