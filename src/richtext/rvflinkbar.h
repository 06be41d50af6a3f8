#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QToolButton;
class QVBoxLayout;

// One group of a link bar: a header button that folds the group and the links below it. A group may
// host a widget of its own (an inner link bar) below its links.
class TRvfLinkGroup : public QWidget {
    Q_OBJECT
public:
    TRvfLinkGroup(const QString &caption, const QString &hint, int tag, QWidget *parent = nullptr);

    QString caption() const;
    int groupTag() const { return m_tag; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    // A link: caption, hint, tag and picture; clicking it runs onClick.
    QToolButton *addLink(const QString &caption, const QString &hint, int tag, const QIcon &icon,
                         std::function<void()> onClick);
    QList<QToolButton *> links() const { return m_links; }
    void clearLinks();
    void setHostedWidget(QWidget *widget);

private:
    QToolButton *m_header;
    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
    QVBoxLayout *m_linkLayout;
    QList<QToolButton *> m_links;
    int m_tag;
    bool m_expanded = true;
};

// A small navigation pane of link groups, one below the other, scrolled when they do not fit.
class TRvfLinkBar : public QWidget {
    Q_OBJECT
public:
    explicit TRvfLinkBar(QWidget *parent = nullptr);

    TRvfLinkGroup *addGroup(const QString &caption, const QString &hint = {}, int tag = 0, bool expanded = true);
    QList<TRvfLinkGroup *> groups() const { return m_groups; }
    // Removes the groups from index on.
    void removeGroupsFrom(int index);

private:
    QVBoxLayout *m_layout;
    QList<TRvfLinkGroup *> m_groups;
};

// The collapsible pane at the editor's left: a header button that opens and closes it and a link bar.
class TRvfSideBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int OpenWidth = 225;

    explicit TRvfSideBar(QWidget *parent = nullptr);

    TRvfLinkBar *bar() const { return m_bar; }
    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);

private:
    QToolButton *m_toggle;
    TRvfLinkBar *m_bar;
    QWidget *m_scroll;
    bool m_collapsed = false;
};
