/*
 * Keeps the windows opened from the menu as caption and guarded-pointer pairs, and rebuilds its
 * submenu from them each time it is about to drop down. An entry whose window is gone stays in the
 * list until the next prune, which runs in Add, Remove and the menu fill. Count, Caption and
 * Window skip such entries. Each menu item calls ShowWindow with its position among the living
 * entries.
 */
#include "shell/main/twindowlist.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QCoreApplication>

TWindowList::TWindowList(QMdiArea *area, QObject *parent) : QObject(parent), m_area(area)
{
    // The menu has no parent, so the destructor deletes it.
    m_menu = new QMenu(QCoreApplication::translate("twindowlist", "Открыте формы"));
    connect(m_menu, &QMenu::aboutToShow, this, &TWindowList::fillMenu);
}

TWindowList::~TWindowList()
{
    delete m_menu;
}

void TWindowList::prune()
{
    m_entries.removeIf([](const Entry &e) { return e.window.isNull(); });
}

void TWindowList::Add(const QString &caption, QWidget *window)
{
    prune();
    m_entries.append({caption, window});
}

void TWindowList::Remove(QWidget *window)
{
    prune();
    const int i = IndexOf(window);
    if (i >= 0)
        m_entries.removeAt(i);
}

void TWindowList::SetCaption(QWidget *window, const QString &caption)
{
    // A null window matches no entry, even an entry whose pointer has gone null.
    for (Entry &e : m_entries)
        if (e.window == window && window != nullptr)
            e.caption = caption;
}

int TWindowList::IndexOf(const QWidget *window) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].window == window && window != nullptr)
            return i;
    return -1;
}

int TWindowList::Count() const
{
    int n = 0;
    for (const Entry &e : m_entries)
        if (!e.window.isNull())
            ++n;
    return n;
}

QString TWindowList::Caption(int index) const
{
    // n counts only living entries. With the entries [gone, A, B], index 1 gives B.
    int n = 0;
    for (const Entry &e : m_entries)
        if (!e.window.isNull() && n++ == index)
            return e.caption;
    return {};
}

QWidget *TWindowList::Window(int index) const
{
    int n = 0;
    for (const Entry &e : m_entries)
        if (!e.window.isNull() && n++ == index)
            return e.window;
    return nullptr;
}

int TWindowList::SelectedIndex() const
{
    QWidget *active = m_area != nullptr ? m_area->activeSubWindow() : nullptr;
    if (active == nullptr)
        return -1;
    for (int i = 0; i < Count(); ++i) {
        QWidget *w = Window(i);
        // The listed widget may be the sub-window itself or its content, whose parent is the
        // sub-window.
        if (w == active || (w != nullptr && w->parentWidget() == active))
            return i;
    }
    return -1;
}

void TWindowList::ShowWindow(int index)
{
    QWidget *w = Window(index);
    if (w == nullptr)
        return;
    auto *sub = qobject_cast<QMdiSubWindow *>(w);
    // When the widget is content, its parent sub-window is the one restored and activated.
    if (sub == nullptr)
        sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    if (sub != nullptr && sub->isMinimized())
        sub->showNormal();
    w->show();
    if (sub != nullptr && m_area != nullptr)
        m_area->setActiveSubWindow(sub);
    else
        w->activateWindow();
}

void TWindowList::fillMenu()
{
    prune();
    m_menu->clear();
    const int selected = SelectedIndex();
    for (int i = 0; i < Count(); ++i) {
        QAction *item = m_menu->addAction(Caption(i));
        item->setCheckable(true);
        item->setChecked(i == selected);
        // i is the position at fill time; the menu is refilled before each showing.
        connect(item, &QAction::triggered, this, [this, i] { ShowWindow(i); });
    }
}
