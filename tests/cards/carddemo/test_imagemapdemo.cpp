// The demo illustration's image map, edited from its card as the user does it: "Карта изображения" opens
// the region editor, a polygon drawn with clicks is finished by a double click, and the very next click
// of the user starts the next shape (nothing of the double click is left to swallow it).

#include "cards/pictures/imagecontrols.h"
#include "cards/card/tfminstancecard.h"
#include "cards/pictures/tfmrgnedit.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/pictures/tzrimagemapcontrol.h"
#include "cards/related/zrdrctrl.h"
#include "shell/main/tmainform.h"

#include "cardvariable.h"
#include "democards.h"
#include "qvtest.h"

#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using CardDemo = DemoCardsTest;

TEST_F(CardDemo, TheClickAfterFinishingAPolygonStartsTheNextShape)
{
    RegisterImageControls();
    RegisterDerivedLinkControls();
    qv::data::Connection &db = *form->MainConn;
    const int type = DemoValue(db, "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'CardIllustration'").toInt();
    const int id = DemoValue(db, "select IdInstance from MD_Instances where InstanceName = 'Восход над озером'").toInt();
    ASSERT_GT(id, 0);
    TfrmInstanceCard *card = nullptr;
    const qvtest::CardVariableScope cardScope(card);
    ASSERT_EQ(OpenInstanceCard(id, type, false, [](bool, bool) { return true; }, nullptr, &card), id);
    ASSERT_NE(card, nullptr);
    auto *map = qobject_cast<TZRImageMapControl *>(card->FindAttribControl(QStringLiteral("CardIllustration.Image"), false));
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->ImageMapAction()->isEnabled());

    int areas = -1;
    qvtest::whenModalShown([&](QWidget *modal) {
        auto *editor = qobject_cast<TfmRgnEdit *>(modal);
        ASSERT_NE(editor, nullptr);
        const int before = editor->AreaCount();
        QWidget *box = editor->PaintBox();
        editor->Action(QStringLiteral("acTPolygon"))->trigger();
        for (const QPoint &p : {QPoint(100, 10), QPoint(140, 12), QPoint(150, 60)})
            QTest::mouseClick(box, Qt::LeftButton, {}, p);
        QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(110, 70));
        EXPECT_EQ(editor->AreaCount(), before + 1) << "the double click finishes the polygon";
        EXPECT_FALSE(editor->Drawing());
        // The next click, with the rectangle: pressed, dragged, released.
        editor->Action(QStringLiteral("acTRect"))->trigger();
        QTest::mousePress(box, Qt::LeftButton, {}, QPoint(10, 80));
        QTest::mouseMove(box, QPoint(40, 100));
        QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(40, 100));
        EXPECT_EQ(editor->AreaCount(), before + 2) << "the first click after the double click draws";
        areas = editor->AreaCount();
        editor->reject();
    });
    map->ImageMapAction()->trigger();
    EXPECT_EQ(areas, 5);
    card->Modified = false;
    EXPECT_TRUE(card->CanClose());
}

} // namespace
