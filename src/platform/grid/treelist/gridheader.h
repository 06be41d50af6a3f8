#pragma once

#include <QHeaderView>

namespace qv::grid {

class TreeListControl;

// The column header of a grid or tree list: sort marks on every sorted column, a filter button on each
// column while the grid's filter mode is on, and headers dragged onto the group panel group the grid.
class GridHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit GridHeader(TreeListControl *control);

    // The filter button's rectangle in a section, in header coordinates.
    QRect filterButtonRect(int logical) const;
    // The width a section needs for its caption, sort mark and filter button.
    QSize sectionSizeFromContents(int logicalIndex) const override;
    // Keyboard modifiers of the last click (Shift adds a sort column).
    Qt::KeyboardModifiers clickModifiers() const { return m_clickModifiers; }
    // True while a drag that left the header ends (its click must not sort).
    bool endingDrag() const { return m_endingDrag; }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TreeListControl *m_control;
    int m_pressed = -1;
    QPoint m_pressPos;
    bool m_outside = false;
    Qt::KeyboardModifiers m_clickModifiers;
    bool m_endingDrag = false;
};

} // namespace qv::grid
