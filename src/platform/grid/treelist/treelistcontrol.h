#pragma once

#include "platform/grid/treelist/columncustomizebox.h"
#include "platform/grid/treelist/gridtypes.h"

#include <QIcon>
#include <QList>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractItemModel;
class QStyleOptionViewItem;
class QTreeView;
class QVBoxLayout;

namespace qv {
class Registry;
}

namespace qv::grid {

class ColumnCustomizeBox;
class ControlModel;
class FooterBar;
class GridColumn;
class GridHeader;
class TreeListView;

// The base of every grid and tree list: a tree view with columns, options and the node operations that
// the shared grid actions work with. Rows are "nodes" (model indexes of column 0); every node has a kind
// (NodeKind): grouped grids have group and group-footer nodes beside the data nodes. Tree order is
// depth first, children before the next sibling, collapsed branches included.
//
// Subclasses supply the model (setModel) and the data behind the cells; this class keeps the columns
// and the header in step, paints what Qt's view does not (group rows, summaries, preview text, grid
// lines, the indicator), does the incremental search and keeps the column layout in the registry.
class TreeListControl : public QWidget {
    Q_OBJECT

public:
    // What changed about a column (GridColumn tells its control).
    enum ColumnChange {
        ColumnAppearance = 1, // caption, alignment, format, kind: repaint
        ColumnWidth = 2,
        ColumnLayout = 4,     // visibility or position
        ColumnSort = 8,
        ColumnGroup = 16,
        ColumnSummary = 32,
        ColumnBinding = 64,   // the field shown
    };

    explicit TreeListControl(QWidget *parent = nullptr);
    ~TreeListControl() override;

    // ---- columns
    // A new column at the end, named (component name) by name or, when empty, after the field.
    GridColumn *createColumn(const QString &fieldName = QString(), const QString &name = QString());
    // The same for a column of a class of its own (made with this control as its control); the control
    // owns it.
    GridColumn *addColumn(GridColumn *column, const QString &fieldName = QString(), const QString &name = QString());
    void removeColumn(GridColumn *column);
    void clearColumns();
    const QList<GridColumn *> &columns() const { return m_columns; }
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    GridColumn *column(int index) const { return m_columns.value(index); }
    // By component name / by field name, without regard to case; nullptr when absent.
    GridColumn *columnByName(const QString &name) const;
    GridColumn *columnByFieldName(const QString &fieldName) const;
    // Visible columns in their order on the screen.
    QList<GridColumn *> visibleColumns() const;
    // Every column, hidden ones too, in its order on the screen.
    const QList<GridColumn *> &orderedColumns() const { return m_order; }
    int visibleColumnCount() const;
    GridColumn *visibleColumn(int index) const;
    // Moves a column to a position among the visible columns.
    void moveColumn(GridColumn *column, int visibleIndex);
    GridColumn *focusedColumn() const;
    void setFocusedColumn(GridColumn *column);

    // ---- sorting and grouping
    // Sorted columns in the order of their sort priority.
    QList<GridColumn *> sortedColumns() const;
    // Sorts by the column: alone, or (add) after the columns already sorted. None removes it.
    void sortByColumn(GridColumn *column, SortOrder order, bool add);
    void clearSorting();
    // Whether this kind of control can group its rows (grids).
    virtual bool canGroup() const { return false; }
    // Groups by the column at a grouping level (-1: ungroups it). Controls that cannot group ignore it.
    virtual void groupByColumn(GridColumn *column, int index);
    // Grouped columns by level.
    QList<GridColumn *> groupedColumns() const;

    // ---- options and switches
    TreeListOptions options() const { return m_options; }
    void setOptions(TreeListOptions options);
    void setOption(TreeListOption option, bool on);
    bool testOption(TreeListOption option) const { return m_options.testFlag(option); }
    // Whether a double click on an editable cell opens its editor (the default). Off where a double
    // click acts on the node (runs or opens it): the editor then opens by a click on the focused cell
    // or by a key, and a double click leaves none open.
    bool editOnDoubleClick() const { return m_editOnDoubleClick; }
    void setEditOnDoubleClick(bool on);
    bool showHeader() const { return m_showHeader; }
    void setShowHeader(bool on);
    bool showGrid() const { return m_showGrid; }
    void setShowGrid(bool on);
    bool showNewItemRow() const { return m_showNewItemRow; }
    virtual void setShowNewItemRow(bool on);
    bool showFooter() const { return m_showFooter; }
    virtual void setShowFooter(bool on);
    // Lines of preview text under each record (0: as many as the text needs).
    int previewLines() const { return m_previewLines; }
    void setPreviewLines(int lines);
    // Images shown by image columns and by the nodes of tree lists.
    const QList<QIcon> &images() const { return m_images; }
    void setImages(const QList<QIcon> &images);

    // ---- nodes
    QAbstractItemModel *model() const;
    QTreeView *view() const;
    NodeKind nodeKind(const QModelIndex &node) const;
    int topNodeCount() const;
    QModelIndex topNode(int index) const;
    int childCount(const QModelIndex &node) const;
    QModelIndex childNode(const QModelIndex &node, int index) const;
    QModelIndex parentNode(const QModelIndex &node) const;
    QModelIndex focusedNode() const;
    void setFocusedNode(const QModelIndex &node);
    // Tree order over every node (collapsed branches included); invalid at the ends.
    QModelIndex nextNode(const QModelIndex &node) const;
    QModelIndex prevNode(const QModelIndex &node) const;
    // The last top-level node, then its last child repeatedly while it is expanded.
    QModelIndex lastVisibleNode() const;
    // The last node in tree order (the last child repeatedly, expanded or not).
    QModelIndex lastNode() const;
    // The node's cell in a column.
    QModelIndex cell(const QModelIndex &node, const GridColumn *column) const;
    QString cellText(const QModelIndex &node, const GridColumn *column) const;
    QVariant cellValue(const QModelIndex &node, const GridColumn *column) const;
    bool isExpanded(const QModelIndex &node) const;
    void setExpanded(const QModelIndex &node, bool on);
    // Expands / collapses every node inside one update.
    virtual void fullExpand();
    virtual void fullCollapse();
    // Selected nodes in tree order (the focused node alone when nothing is selected).
    QList<QModelIndex> selectedNodes() const;
    // selectedNodes().size(), without listing and ordering the nodes when the selection is one block.
    int selectedNodeCount() const;
    // When the selection is one block of whole rows under one parent (selecting all, a Shift range):
    // that parent and the block's first and last row.
    bool selectionBlock(QModelIndex &parent, int &top, int &bottom) const;
    // Whether a cell editor is open.
    bool isEditing() const;
    // Writes the text of an open cell editor into its cell and closes the editor (a value the cell
    // refuses is reported as on Return).
    void postEditor();
    // Position of a node in tree order among the nodes that count as records (group and footer rows do
    // not count); and the number of such nodes. Subclasses answer without walking the tree.
    virtual int recordPosition(const QModelIndex &node) const;
    virtual int recordCount() const;
    // Whether the control holds every record of its data (not the data set's grid mode).
    virtual bool holdsAllRecords() const { return true; }

    // ---- preview
    // Whether the control can show a preview text now (the preview field exists, a handler is set).
    virtual bool canShowPreview() const { return false; }
    virtual QString previewText(const QModelIndex &node) const;

    // ---- header
    // Whether the header shows filter buttons (grids in filter mode), and whether a column is filtered.
    virtual bool showsFilterButtons() const { return false; }
    virtual bool columnFiltered(const GridColumn *column) const { Q_UNUSED(column); return false; }
    virtual void filterButtonClicked(GridColumn *column, const QPoint &globalPos) { Q_UNUSED(column); Q_UNUSED(globalPos); }
    // A header dragged out of the header and released at a point; true when the control took it (grouping).
    virtual bool headerDropped(GridColumn *column, const QPoint &globalPos) { Q_UNUSED(column); Q_UNUSED(globalPos); return false; }

    // ---- summaries
    // The footer text of a column ("" when it has no summary).
    virtual QString footerText(const GridColumn *column) const;

    // ---- operations
    // Changes inside beginUpdate/endUpdate are applied once, at the end.
    void beginUpdate();
    void endUpdate();
    bool updating() const { return m_updateCount > 0; }
    // Sets the width of one column (or of every visible column) to fit its header and its cells.
    void applyBestFit(GridColumn *column = nullptr);
    // Opens the column customisation box (hidden columns can be shown again, the order changed).
    void columnsCustomize();
    ColumnCustomizeBox *customizeBox() const { return m_customizeBox.data(); }

    // ---- column layout in the registry
    // Writes widths, order, visibility, sorting, grouping and footer summaries of the columns under the
    // key (HKEY_CURRENT_USER path).
    void saveToRegistry(const QString &path) const;
    // Reads them back; false when the key does not exist.
    bool restoreFromRegistry(const QString &path);

    // ---- column layout as ini sections (stored inside layout texts)
    // Sections "\<key>" (view switches), "\<key>\Band\Band0" and "\<key>\Columns\<column name>" (one per
    // visible column). Values are decimal integers; switches 1 or 0; "Sorted" 0 none, 1 ascending,
    // 2 descending; "FooterType" 0 none, 1 sum, 2 minimum, 3 maximum, 4 count, 5 average.
    struct LayoutSection {
        QString name;
        QList<QPair<QString, QString>> values;
    };
    QList<LayoutSection> saveLayoutSections(const QString &key) const;
    // Applies the column sections of columns the control has (others are ignored); columns without a
    // section keep their state. The shown columns take the order of their "ColIndex".
    void restoreLayoutSections(const QList<LayoutSection> &sections, const QString &key);

    // ---- errors
    // Shows an error of the data behind the control (a refused post): OnError when set, else the
    // handler set for every control, else a plain message box.
    void showError(const QString &message);
    std::function<void(TreeListControl *, const QString &)> OnError;
    // Asked before a cell editor opens on a node; clearing allow keeps it closed.
    std::function<void(TreeListControl *, const QModelIndex &node, bool &allow)> OnEditing;
    // Asked before a click on a header sorts by its column; clearing allow leaves the sorting as it is.
    std::function<void(TreeListControl *, GridColumn *column, bool &allow)> OnColumnSorting;
    static void setDefaultErrorHandler(std::function<void(QWidget *, const QString &)> handler);
    // ---- custom drawing
    // Asked before a cell is painted: may change the option's font and text colour (QPalette::Text).
    std::function<void(TreeListControl *, const QModelIndex &node, GridColumn *column, QStyleOptionViewItem &option)>
        OnCustomDrawCell;
    // Asked before the grid paints a data cell, with the cell as the grid would paint it: the option's
    // rect, backgroundBrush (the highlight brush in a selected cell), font, palette text colour and
    // State_Selected. True when the handler painted the cell itself (the grid then paints nothing).
    std::function<bool(TreeListControl *, QPainter *, const QStyleOptionViewItem &option, const QModelIndex &node,
                       GridColumn *column)>
        OnDrawCell;

    // ---- hot tracking and hints
    // With hot tracking on, the data cell under the mouse is hot: drawn underlined, and blue unless its
    // row is selected. OnHotTrackNode is told every change of the hot cell (an invalid node and no column
    // when the mouse leaves the data cells); it may set the hint shown at the mouse (setCellHint).
    bool hotTrack() const { return m_hotTrack; }
    void setHotTrack(bool on);
    QModelIndex hotNode() const;
    GridColumn *hotColumn() const;
    bool isHotCell(const QModelIndex &cell) const;
    // Makes the cell at a point of the view's viewport the hot cell (the mouse does this).
    void trackHotCell(const QPoint &viewportPos);
    std::function<void(TreeListControl *, const QModelIndex &node, GridColumn *column)> OnHotTrackNode;
    // The hint at the mouse; an empty text cancels a hint that is shown.
    const QString &cellHint() const { return m_cellHint; }
    void setCellHint(const QString &text);

    // Called by GridColumn.
    void columnChanged(GridColumn *column, int what);

signals:
    void focusedNodeChanged();
    void focusedColumnChanged();
    void optionsChanged();
    void columnsChanged();
    void sortingChanged();
    void nodeDoubleClicked(const QModelIndex &node);
    // A switch (header, grid lines, footer, new-item row, group panel, filter) or the data changed.
    void stateChanged();

protected:
    // The model over the columns (column i of the model is column i of the control); owned by the control.
    void setModel(ControlModel *model);
    ControlModel *controlModel() const { return m_model; }
    TreeListView *treeView() const { return m_view; }
    GridHeader *header() const { return m_header; }
    QVBoxLayout *mainLayout() const { return m_layout; }
    FooterBar *footerBar() const;

    // Hooks for subclasses.
    virtual void columnsReset();          // the list of columns changed: reset the model
    virtual void applySorting() {}        // the sort columns changed
    virtual void applyGrouping() {}       // the grouped columns changed
    virtual void summariesChanged() {}    // a footer summary changed
    virtual void optionsChangedHook(TreeListOptions previous) { Q_UNUSED(previous); }
    virtual void currentNodeChanged(const QModelIndex &current, const QModelIndex &previous);
    // Keys the view did not use; true when handled.
    virtual bool handleKey(QKeyEvent *event);
    // Moves the focus to the next (or previous) cell, from a row's last cell to the next row's first; false
    // at the end of the rows.
    bool moveThroughCells(bool forward);
    // Expands the node with everything below it (the "*" key); the view's own recursive expand by default.
    virtual void expandSubtree(const QModelIndex &node);
    // Adjusts the view to the options (row heights, selection, edit triggers).
    void applyViewOptions();
    // Rows painted by the control itself.
    virtual void paintSpecialRow(QPainter *painter, const QRect &rect, const QModelIndex &index) const;
    // Writes / reads the parts of the layout that subclasses add (values of the layout key).
    virtual void saveExtraLayout(Registry &registry) const { Q_UNUSED(registry); }
    virtual void restoreExtraLayout(Registry &registry) { Q_UNUSED(registry); }
    // Asks for the work that a change needs (ColumnChange bits and the subclasses' own, above 1 << 16):
    // done at once, or when the update ends.
    void requestApply(int what);
    // Does the pending work; subclasses take their own bits and call the base.
    virtual void applyPending(int what);
    // The width a cell text needs.
    virtual int cellWidthHint(const QModelIndex &index, const GridColumn *column) const;

    void syncHeader();
    void refreshFooter();
    // Destroys the view early (subclasses whose model data goes before the base's destructor runs).
    void releaseView();

private:
    friend class TreeListView;
    friend class GridHeader;
    friend class ColumnCustomizeBox;
    void headerSectionResized(int logical, int oldSize, int newSize);
    void headerSectionMoved();
    void headerSectionClicked(int logical, Qt::KeyboardModifiers modifiers);
    void renumberSort();

    TreeListView *m_view = nullptr;
    GridHeader *m_header = nullptr;
    QVBoxLayout *m_layout = nullptr;
    ControlModel *m_model = nullptr;
    QList<GridColumn *> m_columns;
    QList<GridColumn *> m_order; // every column in its order on the screen
    TreeListOptions m_options;
    bool m_showHeader = true;
    bool m_showGrid = true;
    bool m_showNewItemRow = false;
    bool m_showFooter = false;
    bool m_editOnDoubleClick = true;
    int m_previewLines = 1;
    // What the rows were last laid out for by applyViewOptions().
    struct RowLayoutKey {
        TreeListOptions options;
        int previewLines = -1;
        bool preview = false;
        bool operator==(const RowLayoutKey &) const = default;
    };
    std::optional<RowLayoutKey> m_rowLayoutKey;
    QList<QIcon> m_images;
    int m_updateCount = 0;
    int m_pending = 0;
    bool m_syncingHeader = false;
    QPointer<ColumnCustomizeBox> m_customizeBox;
    QPointer<GridColumn> m_focusedColumn; // kept while the model is rebuilt
    bool m_hotTrack = false;
    QPersistentModelIndex m_hotNode;
    QPointer<GridColumn> m_hotColumn;
    QString m_cellHint;
    QObject *m_hotTrackFilter = nullptr;
};

} // namespace qv::grid
