/*
 * Builds a folding navigation pane out of Qt widgets. Each group is a bold header button over a
 * body that holds link buttons and, below them, at most one hosted widget per call to
 * setHostedWidget. The link bar stacks its groups above a trailing stretch. The side bar puts a
 * link bar in a scroll area behind a toggle button. Clicks on the header and on the toggle only
 * flip state through setExpanded and setCollapsed, which keep visibility, arrow direction and
 * width in step. Groups and links are owned through Qt parenting and are also kept in lists so
 * they can be deleted in bulk.
 */
#include "richtext/rvflinkbar.h"

#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

TRvfLinkGroup::TRvfLinkGroup(const QString &caption, const QString &hint, int tag, QWidget *parent)
    : QWidget(parent), m_tag(tag)
{
    auto *layout = new QVBoxLayout(this);
    // A group is never squeezed below its links (the inner bar nests groups in a group).
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->setContentsMargins(0, 0, 0, 2);
    layout->setSpacing(0);
    m_header = new QToolButton(this);
    m_header->setText(caption);
    m_header->setToolTip(hint);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The arrow starts pointing down because m_expanded defaults to true; setExpanded later keeps
    // the arrow and the body's visibility in step.
    m_header->setArrowType(Qt::DownArrow);
    QFont bold = m_header->font();
    bold.setBold(true);
    m_header->setFont(bold);
    layout->addWidget(m_header);
    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(8, 2, 2, 2);
    m_bodyLayout->setSpacing(0);
    // Links get their own inner layout, added first to the body layout, so a widget added later by
    // setHostedWidget stays below every link, even links added after it.
    m_linkLayout = new QVBoxLayout;
    m_linkLayout->setSpacing(0);
    m_bodyLayout->addLayout(m_linkLayout);
    layout->addWidget(m_body);
    connect(m_header, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded); });
}

QString TRvfLinkGroup::caption() const
{
    return m_header->text();
}

void TRvfLinkGroup::setExpanded(bool expanded)
{
    m_expanded = expanded;
    m_body->setVisible(expanded);
    m_header->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
}

QToolButton *TRvfLinkGroup::addLink(const QString &caption, const QString &hint, int tag, const QIcon &icon,
                                    std::function<void()> onClick)
{
    // Parented to m_body, so collapsing the group hides the link and deleting the group deletes
    // it.
    auto *link = new QToolButton(m_body);
    link->setText(caption);
    link->setToolTip(hint);
    link->setIcon(icon);
    link->setAutoRaise(true);
    link->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    link->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The tag is kept as the dynamic property "linkTag", so callers that get the button back from
    // links() can read it with property().
    link->setProperty("linkTag", tag);
    // An empty std::function is skipped, so passing {} gives a link that does nothing when
    // clicked.
    connect(link, &QToolButton::clicked, this, [onClick = std::move(onClick)] {
        if (onClick)
            onClick();
    });
    m_linkLayout->addWidget(link);
    // A link added to a group already on screen is shown with it; otherwise it shows with the group.
    if (m_body->isVisible())
        link->show();
    m_links.append(link);
    return link;
}

void TRvfLinkGroup::clearLinks()
{
    // Deleting a child widget also takes it out of m_linkLayout. The hosted widget is not in
    // m_links and survives.
    for (QToolButton *link : std::as_const(m_links))
        delete link;
    m_links.clear();
}

void TRvfLinkGroup::setHostedWidget(QWidget *widget)
{
    // Reparenting into m_body makes the hosted widget fold with the group.
    widget->setParent(m_body);
    m_bodyLayout->addWidget(widget);
}

TRvfLinkBar::TRvfLinkBar(QWidget *parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setSizeConstraint(QLayout::SetMinimumSize);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(4);
    // The stretch stays last and pushes all groups to the top of the bar.
    m_layout->addStretch(1);
}

TRvfLinkGroup *TRvfLinkBar::addGroup(const QString &caption, const QString &hint, int tag, bool expanded)
{
    auto *group = new TRvfLinkGroup(caption, hint, tag, this);
    group->setExpanded(expanded);
    // Inserting at m_groups.size() puts the group just before the stretch. With two groups the
    // layout is group, group, stretch, so the third goes in at index 2.
    m_layout->insertWidget(m_groups.size(), group);
    // A widget added to an already visible parent is not shown by Qt on its own. A hidden bar
    // shows its groups when it is shown itself.
    if (isVisible())
        group->show();
    m_groups.append(group);
    return group;
}

void TRvfLinkBar::removeGroupsFrom(int index)
{
    // Groups are deleted from the end, so the kept groups keep their indices. An index at or past
    // the count deletes nothing.
    while (m_groups.size() > index)
        delete m_groups.takeLast();
}

TRvfSideBar::TRvfSideBar(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toggle = new QToolButton(this);
    m_toggle->setAutoRaise(true);
    m_toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_toggle);
    auto *scroll = new QScrollArea(this);
    // A resizable widget makes the bar follow the area's width. The bar's minimum-size constraint
    // keeps it as tall as its groups, so the area scrolls instead of squeezing them.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_bar = new TRvfLinkBar(scroll);
    scroll->setWidget(m_bar);
    layout->addWidget(scroll, 1);
    m_scroll = scroll;
    connect(m_toggle, &QToolButton::clicked, this, [this] { setCollapsed(!m_collapsed); });
    // The pane always starts collapsed; this call overrides the member's default of false.
    setCollapsed(true);
}

void TRvfSideBar::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    m_scroll->setVisible(!collapsed);
    m_toggle->setArrowType(collapsed ? Qt::RightArrow : Qt::LeftArrow);
    m_toggle->setToolTip(collapsed ? tr("Открыть панель") : tr("Закрыть панель"));
    if (collapsed) {
        // When collapsed, the pane is exactly as wide as the toggle button. When open, it takes
        // OpenWidth, which is 225 pixels.
        setFixedWidth(m_toggle->sizeHint().width());
    } else {
        setFixedWidth(OpenWidth);
    }
}
