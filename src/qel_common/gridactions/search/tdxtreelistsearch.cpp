/*
 * Carries out the search dialog's choices on a tree list or grid. Search sends a grid in grid mode
 * to a data-set search unless filtering or replacing; everything else goes to SearchNodes, which
 * walks the nodes from the focused one in the chosen way and tests the chosen columns of each data
 * row through CellText and CellMatches. On the replace page each match is confirmed and written
 * back by ReplaceCell, which edits and posts the record, with ReplacedText building the new text.
 * The filter way becomes a single condition on the focused column via FilterSearch.
 */
#include "qel_common/gridactions/search/tdxtreelistsearch.h"

#include "platform/core/variant.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/fieldtype.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/dbgrid/gridfilter.h"
#include "platform/grid/treelist/valuecompare.h"
#include "qel_common/data/adoutils.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/ui/yestoallbox.h"

#include <QPointer>
#include <QCoreApplication>

using qv::data::DataSet;
using qv::data::Field;
using qv::grid::DBGrid;
using qv::grid::DBTreeListControl;
using qv::grid::GridColumn;
using qv::grid::GridFilter;
using qv::grid::NodeKind;
using qv::grid::TreeListControl;

namespace {

// Values of Way and RepWay: forward from the focused cell, backward, forward wrapping round to the
// start, and filter.
constexpr int TreeSearchForward = 0;
constexpr int TreeSearchBackward = 1;
constexpr int TreeSearchEverywhere = 2;
constexpr int TreeSearchFilter = 3;

QString NothingFound()
{
    return QCoreApplication::translate("tdxtreelistsearch", "Совпадений не найдено");
}

bool isRecord(const TreeListControl *control, const QModelIndex &node)
{
    // Only data nodes are searched; nodes of any other kind are skipped.
    return node.isValid() && control->nodeKind(node) == NodeKind::Data;
}

QModelIndex topLevelOf(QModelIndex node)
{
    while (node.parent().isValid())
        node = node.parent();
    return node;
}

} // namespace

void TdxTreeListSearch::Search(TreeListControl *control, const TSearchDlgOpt &opt)
{
    if (control == nullptr)
        return;
    auto *grid = qobject_cast<DBGrid *>(control);
    // A grid in grid mode searches its data set. The replace page replaces there too, over the records,
    // with the texts typed on it.
    if (grid != nullptr && !grid->holdsAllRecords() && opt.Way != TreeSearchFilter && !opt.Replace) {
        // A negative ColumnIndex means no column was chosen, so the focused column is searched.
        GridColumn *column = opt.ColumnIndex >= 0 ? grid->visibleColumn(opt.ColumnIndex) : grid->focusedColumn();
        Field *field = column != nullptr ? column->field() : nullptr;
        // A column with no field behind it also ends in the nothing-found message.
        if (field == nullptr || !FindInDataSet(field, opt.Text, opt.Way, opt.Match, opt.CaseSensitive))
            ShowInfo(NothingFound());
        return;
    }
    SearchNodes(control, opt);
}

QString TdxTreeListSearch::CellText(TreeListControl *control, const QModelIndex &node, const GridColumn *column)
{
    QString text = control->cellText(node, column);
    // A field decides by its type, except that a lookup column shows texts and counts as not
    // numeric; without a field, the cell's value decides.
    const bool numeric = column->field() != nullptr ? qv::data::isNumericType(column->field()->dataType()) && !column->isLookup()
                                                    : qv::grid::isNumberVariant(control->cellValue(node, column));
    // Drops non-breaking spaces used for digit grouping, so a cell shown as 1 234 with such a
    // space is found by typing 1234.
    if (numeric)
        text.remove(QChar(0x00A0));
    return text;
}

bool TdxTreeListSearch::CellMatches(const QString &cellText, const QString &text, int match, bool caseSensitive)
{
    // An empty search text matches only empty cells, never every cell.
    if (text.isEmpty())
        return cellText.isEmpty();
    // A case-insensitive comparison upper-cases both sides.
    const QString cell = caseSensitive ? cellText : cellText.toUpper();
    const QString wanted = caseSensitive ? text : text.toUpper();
    // Match 0 is starts with, 1 is exact, 2 is contains; any other value never matches.
    switch (match) {
    case 1:
        return cell == wanted;
    case 2:
        return cell.contains(wanted);
    case 0:
        return cell.startsWith(wanted);
    default:
        return false;
    }
}

QString TdxTreeListSearch::ReplacedText(const QString &cellText, const QString &findText, const QString &replaceValue, int match,
                                       bool caseSensitive)
{
    switch (match) {
    case 1:
        return replaceValue;
    case 0:
        // Starts with: the first findText.size() characters are swapped. Example: cell "ABCD",
        // find "ab", replacement "X" gives "XCD".
        return replaceValue + cellText.mid(findText.size());
    default: {
        // An empty find text matches only empty cells, so the replacement becomes the whole text.
        if (findText.isEmpty())
            return replaceValue;
        // Contains: only the first occurrence is replaced, e.g. "a-b-a" with find "a" and
        // replacement "z" gives "z-b-a"; with no occurrence the cell stays as it is.
        const qsizetype at = cellText.indexOf(findText, 0, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
        if (at < 0)
            return cellText;
        QString result = cellText;
        return result.replace(at, findText.size(), replaceValue);
    }
    }
}

void TdxTreeListSearch::ReplaceCell(TreeListControl *control, const QModelIndex &node, GridColumn *column, const TSearchDlgOpt &opt)
{
    auto *data = qobject_cast<DBTreeListControl *>(control);
    Field *field = column->field();
    // Only a data-aware control with an active data set and a field behind the column can be
    // written; otherwise nothing happens.
    if (data == nullptr || field == nullptr || !data->dataActive())
        return;
    DataSet *ds = data->dataSet();
    // Read from the node as shown, before the data set is moved.
    const QString cell = control->cellText(node, column);
    // Puts the data set on the node's record so that edit and post act on it.
    ds->gotoDisplayRow(data->displayRowOf(node));
    ds->edit();
    if (column->isLookup()) {
        // A lookup column writes its key fields: the ';'-separated names and values pair by
        // position, and a missing value gives an empty text. Example: keys "A;B" with replacement
        // "7" set A to 7 and B to empty.
        const QStringList names = field->keyFields().split(u';');
        const QStringList values = opt.ReplaceValue.split(u';');
        for (qsizetype i = 0; i < names.size(); ++i)
            ds->fieldByName(names[i].trimmed())->setText(values.value(i));
    } else {
        field->setText(ReplacedText(cell, opt.FindText, opt.ReplaceValue, opt.RepMatch, opt.RepCaseSensitive));
    }
    ds->post();
}

void TdxTreeListSearch::SearchNodes(TreeListControl *control, const TSearchDlgOpt &opt)
{
    const bool replace = opt.Replace;
    // The replace page has its own text, way, mode and case setting; the find page's settings are
    // not used while replacing.
    const QString text = replace ? opt.FindText : opt.Text;
    const int way = replace ? opt.RepWay : opt.Way;
    const int match = replace ? opt.RepMatch : opt.Match;
    const bool cs = replace ? opt.RepCaseSensitive : opt.CaseSensitive;
    // Filtering needs a grid; any other tree list does nothing.
    if (way == TreeSearchFilter) {
        if (auto *grid = qobject_cast<DBGrid *>(control))
            FilterSearch(grid, control->focusedColumn(), text, match, cs);
        return;
    }
    // Held weakly: a re-read of the data set may make the control's columns anew.
    QList<QPointer<GridColumn>> columns;
    if (replace) {
        // Replacing uses the one column RepColumn names; finding uses the chosen visible column,
        // or else every visible one.
        if (GridColumn *c = control->column(opt.RepColumn))
            columns.append(c);
    } else if (opt.ColumnIndex >= 0) {
        if (GridColumn *c = control->visibleColumn(opt.ColumnIndex))
            columns.append(c);
    } else {
        for (GridColumn *c : control->visibleColumns())
            columns.append(c);
    }
    // With no column to test, it returns without the nothing-found message.
    if (columns.isEmpty())
        return;

    bool yesToAll = false;
    bool stopped = false;
    QModelIndex current;
    // Tests one cell; on a match focuses it and finds (stops) or asks and replaces.
    auto tryCell = [&](const QModelIndex node, GridColumn *column) {
        const QString cell = CellText(control, node, column);
        bool matches = CellMatches(cell, text, match, cs);
        // On the replace page a lookup column also takes every row when the replacement is empty (the
        // keys are cleared). An empty find text takes only the empty cells, as in any other column: it
        // fills the missing values and leaves the others.
        if (replace && column->isLookup())
            matches = matches || opt.ReplaceText.isEmpty();
        if (!matches)
            return;
        // Focuses the match so the user sees the cell before any question.
        control->setFocusedNode(node);
        control->setFocusedColumn(column);
        if (!replace) {
            stopped = true;
            return;
        }
        // Yes to all answers every later question; Cancel stops the whole run, while No skips only
        // this cell.
        if (!yesToAll) {
            const int answer = AskYesNoCancelAll(QCoreApplication::translate("tdxtreelistsearch", "Заменить?"));
            if (answer == mrCancel) {
                stopped = true;
                return;
            }
            if (answer == mrNo)
                return;
            if (answer == mrYesToAll)
                yesToAll = true;
        }
        ReplaceCell(control, node, column, opt);
        // The rows may have been read anew: go on from the record's node as it is now.
        current = control->focusedNode();
    };
    auto tryRow = [&] {
        if (!isRecord(control, current))
            return;
        for (qsizetype i = 0; i < columns.size() && !stopped; ++i) {
            // A column destroyed by a re-read is null here and is skipped.
            if (GridColumn *c = columns[i])
                tryCell(current, c);
        }
    };

    const QModelIndex start = control->focusedNode();
    // Backward begins at the node before the focused one and ends at the first node: it does not
    // wrap and does not test the focused row.
    if (way == TreeSearchBackward) {
        current = start;
        for (QModelIndex n = control->prevNode(current); n.isValid() && !stopped; n = control->prevNode(current)) {
            current = n;
            // Rows go nearest first; within a row the columns go first to last, as forwards.
            tryRow();
        }
    } else {
        int steps = 0;
        if (start.isValid()) {
            // The rest of the focused row first.
            const QList<GridColumn *> visible = control->visibleColumns();
            // -1 when the focused column is not visible, so every chosen column of the focused row
            // is tried; a chosen column that is not visible also gets -1 and is not tried in this
            // row.
            const int focusedAt = static_cast<int>(visible.indexOf(control->focusedColumn()));
            current = start;
            if (isRecord(control, start)) {
                for (GridColumn *c : columns) {
                    if (stopped)
                        break;
                    if (visible.indexOf(c) > focusedAt)
                        tryCell(current, c);
                }
            }
            // Counts the nodes after the focused one; the walk below takes exactly that many
            // steps.
            for (QModelIndex n = control->nextNode(start); n.isValid(); n = control->nextNode(n))
                ++steps;
            if (way == TreeSearchEverywhere) {
                const QModelIndex top = topLevelOf(start);
                // Everywhere adds the nodes from the first top node up to, but not including, the
                // focused node's top-level node, so the walk wraps round. Example: top nodes A, B,
                // C, D with C focused: forward takes 1 step (D), everywhere takes 3 (D, then A,
                // B).
                for (QModelIndex n = control->topNode(0); n.isValid() && n != top; n = control->nextNode(n))
                    ++steps;
            }
        } else {
            // Nothing focused: every node from the first.
            for (QModelIndex n = control->topNode(0); n.isValid(); n = control->nextNode(n))
                ++steps;
        }
        // The steps are counted before any replacement, so a re-read does not lengthen the walk;
        // an invalid next node wraps to the first top node.
        for (int i = 0; i < steps && !stopped; ++i) {
            current = current.isValid() ? control->nextNode(current) : QModelIndex();
            if (!current.isValid())
                current = control->topNode(0);
            tryRow();
        }
    }
    // There is no message when the search stopped at a match, when the user cancelled, or after
    // yes to all.
    if (!stopped && !yesToAll)
        ShowInfo(NothingFound());
}

void TdxTreeListSearch::FilterSearch(DBGrid *grid, GridColumn *column, const QString &text, int match, bool caseSensitive)
{
    if (grid == nullptr || column == nullptr)
        return;
    GridFilter *filter = grid->filter();
    GridFilter::Operator op = GridFilter::Operator::Equal;
    QString value = text;
    // Any mode but exact becomes a like condition with '%' wildcards: starts with "abc" gives
    // "abc%", contains gives "%abc%"; a '%' already at the start or end is not doubled.
    if (match != 1) {
        op = GridFilter::Operator::Like;
        if (match == 2 && !value.startsWith(u'%'))
            value.prepend(u'%');
        if (!value.endsWith(u'%'))
            value.append(u'%');
    }
    QVariant typed = value;
    const Field *field = column->field();
    // Only an equal condition on a numeric or date-time field gets a value converted to the
    // field's type; like conditions keep the text.
    if (op == GridFilter::Operator::Equal && field != nullptr &&
        (qv::data::isNumericType(field->dataType()) || qv::data::isDateTimeType(field->dataType())))
        typed = qv::data::convertValue(value, field->dataType());
    {
        // With the filter's signals blocked, removing the old condition and adding the new one
        // come out as one change, announced by the single changed signal after the block ends.
        const QSignalBlocker block(filter);
        // Removing the column's conditions first makes a new search replace the previous condition
        // on that column instead of adding to it.
        filter->removeConditions(column);
        filter->setCaseInsensitive(!caseSensitive);
        filter->addCondition(column, op, value, typed);
        filter->setActive(true);
    }
    emit filter->changed();
}
