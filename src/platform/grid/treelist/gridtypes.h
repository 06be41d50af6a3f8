#pragma once

#include <QFlags>
#include <Qt>

// Enumerations shared by the grid and tree-list controls, their models and their columns.
namespace qv::grid {

// What a row of a grid or tree list stands for.
enum class NodeKind {
    Group,       // a group row of a grouped grid (its value and the count of its rows)
    Data,        // a record of the data set, or a node of an unbound tree list
    GroupFooter, // the summaries of a group, shown under its rows
    NewItem,     // the row for entering a new record
};

// Item roles of the controls' models beyond Qt's own.
namespace Role {
// The cell's value as a variant (Null as a QVariant holding nullptr); same number as the data set
// model's value role.
constexpr int Value = Qt::UserRole + 1;
// NodeKind of the row, as int.
constexpr int Kind = Qt::UserRole + 100;
// The data set's displayed row of a data node, -1 for others.
constexpr int DisplayRow = Qt::UserRole + 101;
// The preview text of a data node.
constexpr int Preview = Qt::UserRole + 102;
// The number of records in a group (group nodes).
constexpr int GroupCount = Qt::UserRole + 103;
// The grouping level of a group node, from 0.
constexpr int GroupLevel = Qt::UserRole + 104;
// The editing state of a data node: 0 browsing, 1 being edited, 2 being inserted.
constexpr int RowState = Qt::UserRole + 105;
} // namespace Role

// Summary kinds, in the order the footer dialogs list them.
enum class SummaryKind { None, Sum, Min, Max, Count, Average };

enum class SortOrder { None, Ascending, Descending };

// Behaviour switches of a grid or tree list (one set for every kind of control; each control reads the
// ones that concern it).
enum class TreeListOption : quint32 {
    Editing = 1u << 0,        // cells can be edited in place
    AutoSearch = 1u << 1,     // typing searches the focused column incrementally
    RowAutoHeight = 1u << 2,  // rows grow to fit their wrapped text
    Preview = 1u << 3,        // a preview text under each record
    MultiSelect = 1u << 4,    // several rows can be selected
    ExtMultiSelect = 1u << 5, // with Shift and Ctrl as in lists
    Indicator = 1u << 6,      // the indicator column left of the rows
    PartialLoad = 1u << 7,    // selection kept by bookmarks in grid mode
    ColumnMoving = 1u << 8,   // columns can be moved and grouped by dragging their headers
    CanInsert = 1u << 9,      // records can be inserted
    CanDelete = 1u << 10,     // records can be deleted
    CanNavigation = 1u << 11, // the focused row moves the data set
    LoadAllRecords = 1u << 12, // the control holds all records of its data set (not grid mode)
    RowSelect = 1u << 13,     // whole rows are selected instead of cells
    AutoSort = 1u << 14,      // clicking a header sorts by its column
    ImmediateEditor = 1u << 15, // a click on the focused cell opens its editor
    EnterShowEditor = 1u << 16, // Enter opens the editor
    TabThrough = 1u << 17,    // Tab and Shift+Tab move through the cells, from a row's last cell to the next row
    VertThrough = 1u << 18,   // Left and Right at a row's first or last cell move on to the previous or next row
    CancelOnExit = 1u << 19,  // an inserted record left unchanged is cancelled when the focus leaves the control
    DragScroll = 1u << 20,    // dragging near an edge scrolls the rows
};
Q_DECLARE_FLAGS(TreeListOptions, TreeListOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TreeListOptions)

} // namespace qv::grid
