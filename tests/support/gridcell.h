#pragma once

// Edits a cell of a data grid as a user does: the cell made current, its editor opened, the text typed
// over the old one key by key and Return. Header only, for the test programs that link the grid layer.

#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "typetext.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace qvtest {

// The cell of the grid's row (displayed order) in the column of the field; invalid when there is none.
inline QModelIndex gridCell(qv::grid::DBGrid *grid, int row, const QString &field)
{
    qv::grid::GridColumn *column = grid->columnByFieldName(field);
    return column ? grid->cell(grid->view()->model()->index(row, 0), column) : QModelIndex();
}

// The text the grid shows in that cell.
inline QString gridCellText(qv::grid::DBGrid *grid, int row, const QString &field)
{
    return gridCell(grid, row, field).data(Qt::DisplayRole).toString();
}

// The row (displayed order) whose cell in the column of the field shows that text; -1 for none.
inline int gridRowOf(qv::grid::DBGrid *grid, const QString &field, const QString &text)
{
    for (int row = 0; row < grid->view()->model()->rowCount(); ++row)
        if (gridCellText(grid, row, field) == text)
            return row;
    return -1;
}

// The cell made current in the focused grid and Return pressed on it, which opens its editor.
inline void enterGridCell(qv::grid::DBGrid *grid, int row, const QString &field)
{
    QTreeView *view = grid->view();
    const QModelIndex cell = gridCell(grid, row, field);
    ASSERT_TRUE(cell.isValid()) << "no cell " << row << " " << field.toStdString();
    view->setFocus();
    view->setCurrentIndex(cell);
    QTest::keyClick(view, Qt::Key_Return);
    QApplication::processEvents();
}

// A click on the cell, as the mouse makes it.
inline void clickGridCell(qv::grid::DBGrid *grid, int row, const QString &field)
{
    QTreeView *view = grid->view();
    const QModelIndex cell = gridCell(grid, row, field);
    ASSERT_TRUE(cell.isValid()) << "no cell " << row << " " << field.toStdString();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    QApplication::processEvents();
}

// The cell made current, its editor opened and the text typed over the old one key by key; editor is the
// cell's editor, still open with the text in it.
inline void typeInGridCell(qv::grid::DBGrid *grid, int row, const QString &field, const QString &text,
                           QLineEdit *&editor)
{
    QTreeView *view = grid->view();
    const QModelIndex cell = gridCell(grid, row, field);
    ASSERT_TRUE(cell.isValid()) << "no cell " << row << " " << field.toStdString();
    view->setFocus(Qt::MouseFocusReason);
    view->setCurrentIndex(cell);
    view->edit(cell);
    QApplication::processEvents();
    editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "no editor in the cell";
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    typeText(editor, text);
}

// The cell made current, its editor opened, the text typed over the old one key by key, and Return.
inline void editGridCell(qv::grid::DBGrid *grid, int row, const QString &field, const QString &text)
{
    QLineEdit *editor = nullptr;
    ASSERT_NO_FATAL_FAILURE(typeInGridCell(grid, row, field, text, editor));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
}

} // namespace qvtest
