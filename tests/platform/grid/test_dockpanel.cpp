// The dock host and its panels: closing asks CloseQuery, a closed panel reports it, and the arrangement
// (closed, tabbed, floating) comes back from the saved bytes in a new host.

#include "platform/grid/dockpanel.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

using qv::grid::DockHost;
using qv::grid::DockPanel;
using qv::grid::IsDockPanelShown;

namespace {

// Each test builds its own host with a central label and three panels on the left, right and
// bottom. The panels are named after their titles, and every fixture uses the same names, so the
// restore test can find one host's panels in another.
struct DockFixture {
    DockHost host;
    DockPanel *left;
    DockPanel *right;
    DockPanel *bottom;

    DockFixture()
    {
        host.setCentralWidget(new QLabel(QStringLiteral("список")));
        left = addPanel(QStringLiteral("FolderPanel"), Qt::LeftDockWidgetArea);
        right = addPanel(QStringLiteral("InfoPanel"), Qt::RightDockWidgetArea);
        bottom = addPanel(QStringLiteral("CardPanel"), Qt::BottomDockWidgetArea);
        host.resize(800, 600);
        host.show();
        // Events are processed once after show so the panels are laid out and visible before any
        // test asks IsDockPanelShown.
        QApplication::processEvents();
    }

    DockPanel *addPanel(const QString &name, Qt::DockWidgetArea area)
    {
        // The host is the panel's parent and deletes it, so these raw pointers stay valid exactly
        // as long as the fixture.
        auto *panel = new DockPanel(name, &host);
        panel->setObjectName(name);
        panel->setWidget(new QLabel(name));
        host.AddPanel(area, panel);
        return panel;
    }
};

} // namespace

TEST(DockPanel, CloseQueryRefusesAndOnCloseRunsOnlyAfterAClose)
{
    DockFixture f;
    bool allow = false;
    int closed = 0;
    f.bottom->CloseQuery = [&] { return allow; };
    f.bottom->OnClose = [&] { ++closed; };

    // While CloseQuery returns false, ClosePanel returns false, the panel stays shown and OnClose
    // is not called.
    EXPECT_FALSE(f.bottom->ClosePanel());
    EXPECT_TRUE(IsDockPanelShown(f.bottom));
    EXPECT_EQ(closed, 0);

    allow = true;
    EXPECT_TRUE(f.bottom->ClosePanel());
    EXPECT_FALSE(IsDockPanelShown(f.bottom));
    EXPECT_EQ(closed, 1);
    // Closing a closed panel asks nothing and reports nothing.
    EXPECT_TRUE(f.bottom->ClosePanel());
    EXPECT_EQ(closed, 1);

    // ShowPanel brings back a closed panel, and a null panel is simply reported as not shown.
    f.bottom->ShowPanel(true);
    EXPECT_TRUE(IsDockPanelShown(f.bottom));
    EXPECT_FALSE(IsDockPanelShown(nullptr));
}

TEST(DockPanel, ATabbedPanelBehindAnotherCountsAsShown)
{
    DockFixture f;
    // Tabifying puts left and right in one tab group, and Activate raises right. Left is then
    // hidden behind a tab but must still count as shown.
    f.host.tabifyDockWidget(f.left, f.right);
    f.right->Activate();
    QApplication::processEvents();
    EXPECT_TRUE(IsDockPanelShown(f.left));
    EXPECT_TRUE(IsDockPanelShown(f.right));
}

TEST(DockHost, TheArrangementComesBackInANewHost)
{
    QByteArray saved;
    {
        // The first host lives only inside this block, so it is destroyed before the second host
        // is built from the saved bytes.
        DockFixture f;
        f.left->ClosePanel();
        f.host.tabifyDockWidget(f.right, f.bottom);
        f.right->setFloating(true);
        QApplication::processEvents();
        saved = f.host.SaveDockState();
    }
    // An empty save would make every check on the restored host meaningless.
    ASSERT_FALSE(saved.isEmpty());

    // The new fixture starts with all three panels docked and shown. Only the restore can close
    // left and float right.
    DockFixture g;
    ASSERT_TRUE(g.host.RestoreDockState(saved));
    QApplication::processEvents();
    EXPECT_FALSE(IsDockPanelShown(g.left));
    EXPECT_TRUE(g.right->isFloating());
    EXPECT_TRUE(IsDockPanelShown(g.bottom));

    // Bytes of something else leave the arrangement as it was.
    EXPECT_FALSE(g.host.RestoreDockState(QByteArray("no arrangement")));
    // An empty array is refused too. The check that right is still floating shows that neither
    // failed restore touched the arrangement.
    EXPECT_FALSE(g.host.RestoreDockState(QByteArray()));
    EXPECT_TRUE(g.right->isFloating());
}
