#pragma once

#include <QWidget>

namespace qv::grid {

class DBGrid;
class GridColumn;

// The group panel above a grid: one box per grouped column, stepped by level. A header dropped on it
// groups the grid by its column; a box dragged off the panel ungroups it; clicking a box reverses the
// order of its groups.
class GroupByPanel : public QWidget {
    Q_OBJECT

public:
    explicit GroupByPanel(DBGrid *grid);

    // Re-reads the grouped columns.
    void reload();
    // The grouping level a header dropped at x would get.
    int dropIndexAt(int x) const;
    // The box of a grouped column, in panel coordinates.
    QRect boxOf(int level) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    DBGrid *m_grid;
    int m_pressed = -1;
};

} // namespace qv::grid
