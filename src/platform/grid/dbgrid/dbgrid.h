#pragma once

#include "platform/grid/dbgrid/dbtreelistcontrol.h"

#include <QSet>

namespace qv::grid {

class DBGridModel;
class GridFilter;
class GroupByPanel;
class GroupTree;
class SummaryGroup;

// The data grid: the records of a data set in rows, sorted by clicking headers (Shift adds a column,
// Ctrl removes one), grouped by columns (dragged onto the group panel; group rows show the value and
// the number of records and expand and collapse), with footer summaries under the columns and group
// summaries in a footer under each group, a filter of conditions on columns (the header's filter
// buttons while filter mode is on), a row for new records, preview text and multi-selection.
//
// The grid sorts its data set by the grouped and sorted columns, so that the data set's order is the
// grid's; columns whose fields the data set cannot sort by (lookup and calculated fields) are ordered by
// the grid itself. Rows, groups and summaries are worked out once per change of the data, never while
// painting.
class DBGrid : public DBTreeListControl {
    Q_OBJECT

public:
    explicit DBGrid(QWidget *parent = nullptr);
    ~DBGrid() override;

    bool canGroup() const override { return true; }
    bool showGroupPanel() const { return m_showGroupPanel; }
    void setShowGroupPanel(bool on);
    GroupByPanel *groupPanel() const { return m_panel; }
    // Footers under every group (the summaries of the default summary group).
    bool showRowFooter() const { return m_showRowFooter; }
    void setShowRowFooter(bool on);
    void setShowNewItemRow(bool on) override;
    SummaryGroup *defaultSummaryGroup() const { return m_summaryGroup; }
    GridFilter *filter() const { return m_filter; }

    // Rows, groups and summaries as worked out last.
    const GroupTree &groupTree() const;
    DBGridModel *gridModel() const { return m_model; }
    // The node of a group (by its index in the group tree).
    QModelIndex groupNode(int group) const;
    // "Caption : value (count)".
    QString groupRowText(int group) const;
    // The value shown by a group: the group column's text at its first record.
    QString groupValueText(int group) const;
    // The summary of a column in a group's footer ("" when the column has no item).
    QString groupFooterText(int group, const GridColumn *column) const;
    QVariant groupSummaryValue(int group, const GridColumn *column) const;
    // The footer summary of a column as a value (Unassigned when it has none) and as text.
    QVariant footerValue(const GridColumn *column) const;
    QString footerText(const GridColumn *column) const override;

    QModelIndex nodeOfDisplayRow(int displayRow) const override;
    int recordPosition(const QModelIndex &node) const override;
    int recordCount() const override;

    bool showsFilterButtons() const override;
    bool columnFiltered(const GridColumn *column) const override;
    void filterButtonClicked(GridColumn *column, const QPoint &globalPos) override;
    bool headerDropped(GridColumn *column, const QPoint &globalPos) override;
    // Distinct texts of a column over the records (for the filter button's list), sorted, at most limit.
    QStringList distinctTexts(const GridColumn *column, int limit = 1000) const;
    // Filters the column to rows whose cell shows the text (a Null condition for an empty text).
    void filterByText(GridColumn *column, const QString &text);

    void fullExpand() override;
    void fullCollapse() override;

    // ---- for the model
    void buildTree(GroupTree &tree) const;
    // The record shown in the new-item row (the one being inserted through it), -1 when it is empty.
    int newItemDisplayRow() const;
    bool setNewItemData(GridColumn *column, const QVariant &value, int role);

protected:
    void applyPending(int what) override;
    void dataStateChanged() override;
    void rowsRebuilt() override;
    void recomputeSummaries() override;

private:
    void restoreExpansion();
    QString groupPath(int group) const;
    void computeSummaries(GroupTree &tree) const;

    DBGridModel *m_model;
    GroupByPanel *m_panel;
    GridFilter *m_filter;
    SummaryGroup *m_summaryGroup;
    bool m_showGroupPanel = false;
    bool m_showRowFooter = false;
    QSet<QString> m_expanded;   // paths of the expanded groups
    bool m_restoringExpansion = false;
    bool m_insertingNewItem = false;
};

} // namespace qv::grid
