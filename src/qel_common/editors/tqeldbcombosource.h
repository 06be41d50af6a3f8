#pragma once

#include "platform/grid/editors/dblookupcombobox.h"

#include <QKeySequence>

#include <functional>

// A data-aware lookup combo box that follows the current record of its list source: whenever the list's
// data change while the list is closed, it takes the current list record's key as if it had been chosen
// (writing the bound field only when the key differs from its value); a key chosen in the list moves the
// list's current record to it. NullValueKey clears the key;
// AutoDropDown opens the list on a typed character and Tab closes it accepting the choice.
class TQELDBComboSource : public qv::grid::DBLookupComboBox {
    Q_OBJECT
    Q_PROPERTY(bool AutoDropDown READ AutoDropDown WRITE setAutoDropDown)

public:
    explicit TQELDBComboSource(QWidget *parent = nullptr);

    bool AutoDropDown() const { return m_autoDropDown; }
    void setAutoDropDown(bool on) { m_autoDropDown = on; }
    const QKeySequence &NullValueKey() const { return m_nullValueKey; }
    void setNullValueKey(const QKeySequence &key) { m_nullValueKey = key; }
    // Whether the list is open.
    bool ListVisible() const { return listVisible(); }

    // Closes the list; with accept, the highlighted record is taken. Only EInvalidOperation from the close
    // is swallowed; the list counts as closed in any case.
    void CloseUp(bool accept);

    std::function<void(QObject *sender)> OnClick;
    // Replaces the close of the list (tests make it fail).
    std::function<void()> closeList;

protected:
    void listDataChanged() override;
    void locateKey(const QVariant &key) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followList();

    bool m_autoDropDown = false;
    QKeySequence m_nullValueKey;
    bool m_following = false;
};
