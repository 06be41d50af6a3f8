#pragma once

#include <QDialog>

class QListWidget;
class QListWidgetItem;

namespace qv::grid {

class TreeListControl;

// The column customisation box of a grid or tree list: every column with a check mark for its
// visibility, in the order of the header; dragging an entry moves the column. Changes apply at once.
class ColumnCustomizeBox : public QDialog {
    Q_OBJECT

public:
    explicit ColumnCustomizeBox(TreeListControl *control);

    QListWidget *list() const { return m_list; }
    // Reads the columns again (after the control changed them).
    void reload();

private:
    void itemChanged(QListWidgetItem *item);
    void rowsMoved();

    TreeListControl *m_control;
    QListWidget *m_list;
    bool m_loading = false;
};

} // namespace qv::grid
