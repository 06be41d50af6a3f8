#pragma once

// Properties of a grid column, set with QObject::setProperty, that change how the grid draws it.

namespace qv::grid {

// A QIcon: the column's header shows the picture instead of the caption; the caption stays the column's
// name in the header's hint and in the column chooser.
inline constexpr const char *HeaderGlyphProperty = "qvHeaderGlyph";
// A bool: the pictures of an image column aligned to the right stand at the cells' right edge.
inline constexpr const char *AlignPicturesProperty = "qvAlignPictures";

} // namespace qv::grid
