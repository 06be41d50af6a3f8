#pragma once

#include "qel_common/gridactions/search/tsearchdlgopt.h"

#include <QModelIndex>
#include <QString>

namespace qv::grid {
class DBGrid;
class GridColumn;
class TreeListControl;
} // namespace qv::grid

// The search that the search actions run after a confirmed dialog: in the data set for a grid that does
// not hold all its records, else over the nodes of the control (finding, or replacing with a question
// per match), or as a filter condition of a grid. Messages go through the standard boxes.
class TdxTreeListSearch {
public:
    // The search of the dialog's options on the control.
    static void Search(qv::grid::TreeListControl *control, const TSearchDlgOpt &opt);
    // The node search of the find page, or of the replace page when opt.Replace is set.
    static void SearchNodes(qv::grid::TreeListControl *control, const TSearchDlgOpt &opt);
    // Replaces the grid filter's condition on the column by one made of the text and match mode.
    static void FilterSearch(qv::grid::DBGrid *grid, qv::grid::GridColumn *column, const QString &text, int match,
                             bool caseSensitive);

    // Whether a cell's text matches the text: an empty text only an empty cell; match 0 the beginning, 1
    // the whole text, 2 anywhere; without case sensitivity both in upper case.
    static bool CellMatches(const QString &cellText, const QString &text, int match, bool caseSensitive);
    // The text a cell gets from a replacement.
    static QString ReplacedText(const QString &cellText, const QString &findText, const QString &replaceValue, int match,
                                bool caseSensitive);

private:
    static QString CellText(qv::grid::TreeListControl *control, const QModelIndex &node, const qv::grid::GridColumn *column);
    static void ReplaceCell(qv::grid::TreeListControl *control, const QModelIndex &node, qv::grid::GridColumn *column,
                            const TSearchDlgOpt &opt);
};
