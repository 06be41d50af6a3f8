#pragma once

#include "platform/grid/treelist/editcolumns.h"

namespace qv::rtf {
class DocumentCache;
}

// A grid column whose cells show their text as RTF: an ordinary cell (not selected, not edited) is
// filled with the cell's colour and its text is rendered as rich text 2 pixels in from the left and
// right and 1 from the top and bottom. Its in-place editor is a button edit whose text is not typed in
// place. The documents of painted texts are kept by one cache that every such column shares.
class TdxDBGridRichEditColumn : public qv::grid::GridButtonColumn {
    Q_OBJECT

public:
    explicit TdxDBGridRichEditColumn(qv::grid::TreeListControl *control);

    bool paintCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &cell) const override;

    // The documents shared by every RTF column (tests look at it).
    static qv::rtf::DocumentCache &Documents();
};
