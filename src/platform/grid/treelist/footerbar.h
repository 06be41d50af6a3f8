#pragma once

#include <QWidget>

namespace qv::grid {

class TreeListControl;

// The footer under the rows of a grid or tree list: one cell per visible column, aligned with the header,
// holding the column's footer summary.
class FooterBar : public QWidget {
    Q_OBJECT

public:
    FooterBar(TreeListControl *control, QWidget *parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TreeListControl *m_control;
};

} // namespace qv::grid
