#pragma once

#include <QLineEdit>
#include <QList>

class QToolButton;

namespace qv::grid {

// A line editor with buttons inside its right edge, in the order they were added; a click on button i
// emits buttonClicked(i).
class ButtonEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit ButtonEdit(QWidget *parent = nullptr);

    // Adds a button with a caption (and an icon when one is given); returns its index.
    int addButton(const QString &caption, const QIcon &icon = QIcon());
    int buttonCount() const { return static_cast<int>(m_buttons.size()); }
    QToolButton *button(int index) const { return m_buttons.value(index); }
    // Shows or hides button i; hidden buttons take no room.
    void setButtonVisible(int index, bool visible);
    bool isButtonVisible(int index) const;
    // The button under a point of the editor, -1 for none.
    int buttonAt(const QPoint &pos) const;

signals:
    void buttonClicked(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutButtons();

    QList<QToolButton *> m_buttons;
};

} // namespace qv::grid
