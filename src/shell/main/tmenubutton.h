#pragma once

#include "shell/main/tmenuentry.h"

#include <QAction>

#include <memory>

// A button of the database menu: it owns the menu entry of its row (none when the row names no
// registered window class) and carries a tag (-1: left off the toolbar "Объекты"). The menu and the
// toolbar share the button, so both run the same entry.
class TMenuButton : public QAction {
    Q_OBJECT
public:
    explicit TMenuButton(QObject *parent = nullptr);
    // Frees the entry (and with it the entry's window) before the button goes.
    ~TMenuButton() override;

    TMenuEntry *MenuEntry() const { return m_entry.get(); }
    void SetMenuEntry(std::unique_ptr<TMenuEntry> entry) { m_entry = std::move(entry); }
    // Frees the entry now.
    void FreeMenuEntry() { m_entry.reset(); }

    int Tag = 0;

private:
    std::unique_ptr<TMenuEntry> m_entry;
};
