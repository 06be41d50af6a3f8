#pragma once

#include <QKeySequence>
#include <QWidget>

#include <functional>

class QToolButton;

namespace qv::grid {
class DBLookupComboBox;
}

// A lookup editor with a second button after the drop-down: clicking it (or pressing ClickKey, Ctrl+Enter
// by default, which is then consumed) calls DoButtonClick, which fires OnButtonClick. HideButtons shows no
// buttons at all; with MouseWheelScroll off the wheel changes nothing while the list is closed.
class TdxInplaceQELLookupEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool HideButtons READ HideButtons WRITE setHideButtons)
    Q_PROPERTY(bool MouseWheelScroll READ MouseWheelScroll WRITE setMouseWheelScroll)

public:
    explicit TdxInplaceQELLookupEdit(QWidget *parent = nullptr);
    ~TdxInplaceQELLookupEdit() override;

    bool HideButtons() const { return m_hideButtons; }
    void setHideButtons(bool on);
    bool MouseWheelScroll() const { return m_mouseWheelScroll; }
    void setMouseWheelScroll(bool on) { m_mouseWheelScroll = on; }
    const QKeySequence &ClickKey() const { return m_clickKey; }
    void setClickKey(const QKeySequence &key) { m_clickKey = key; }
    // The position of the list field among the list fields (in-place editors of grid columns).
    int ListFieldIndex() const { return m_listFieldIndex; }
    void setListFieldIndex(int index) { m_listFieldIndex = index; }

    std::function<void(QObject *sender)> OnButtonClick;

    // The lookup editor inside, and the second button.
    qv::grid::DBLookupComboBox *lookup() const { return m_lookup; }
    QToolButton *secondButton() const { return m_button; }

    virtual void DoButtonClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qv::grid::DBLookupComboBox *m_lookup;
    QToolButton *m_button;
    QKeySequence m_clickKey{Qt::CTRL | Qt::Key_Return};
    bool m_hideButtons = false;
    bool m_mouseWheelScroll = true;
    int m_listFieldIndex = 0;
};

// The lookup editor with the second button, without a data binding.
class TdxQELLookupEdit : public TdxInplaceQELLookupEdit {
    Q_OBJECT

public:
    explicit TdxQELLookupEdit(QWidget *parent = nullptr) : TdxInplaceQELLookupEdit(parent) {}
};
