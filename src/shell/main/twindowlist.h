#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QMdiArea;
class QMenu;
class QWidget;

// The list of open windows of the main window ("Открыте формы"): one entry per window opened from the
// menu, its caption as text. Its menu lists the entries with a check mark at the active MDI child and
// shows the window of the entry clicked. Entries of windows that are gone no longer count.
class TWindowList : public QObject {
    Q_OBJECT
public:
    TWindowList(QMdiArea *area, QObject *parent = nullptr);
    ~TWindowList() override;

    void Add(const QString &caption, QWidget *window);
    // Removes the window's entry; nothing when it has none.
    void Remove(QWidget *window);
    // A listed window's caption changed (the window's own title, when it follows it).
    void SetCaption(QWidget *window, const QString &caption);
    int IndexOf(const QWidget *window) const;
    int Count() const;
    QString Caption(int index) const;
    QWidget *Window(int index) const;
    // The entry of the active MDI child, -1 when none.
    int SelectedIndex() const;
    // Shows the window of the entry and makes it the active window.
    void ShowWindow(int index);

    // The list item: a submenu filled afresh every time before it drops down.
    QMenu *Menu() const { return m_menu; }

private:
    struct Entry {
        QString caption;
        QPointer<QWidget> window;
    };
    void prune();
    void fillMenu();

    QMdiArea *m_area;
    QList<Entry> m_entries;
    QMenu *m_menu;
};
