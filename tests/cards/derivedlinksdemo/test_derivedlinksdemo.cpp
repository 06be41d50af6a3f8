// The demo's photo album and article cards, opened as the instance lists open cards: the album's author in
// the text control and its photographs in the file control, the article's rubric as text and its authors
// in the grid. The screenshots show both cards.

#include "cards/framework/cardcontrolgroups.h"
#include "cards/framework/cardslibrary.h"
#include "cards/card/tfminstancecard.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/related/tzrderivedfilecontrol.h"
#include "cards/related/tzrderivedgridcontrol.h"
#include "cards/related/tzrderivedtextcontrol.h"
#include "cards/standard/zrctrls.h"
#include "cards/scripting/zrscript.h"
#include "platform/com/comruntime.h"
#include "platform/controls/registercontrols.h"
#include "platform/grid/treelist/treelist.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qel_common/editors/tqelbuttonedit.h"
#include "qel_common/ui/messageboxes.h"
#include "richtext_forms/tzrrvxmlcontrol.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "democards.h"
#include "demologin.h"
#include "qvtest.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(DerivedLinksDemo, TheAlbumAndArticleCardsShowTheirLinks)
{
    // The folder holds the prepared demo cards and must outlive the form and the database it uses.
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(PrepareDemoCards(dir));
    RegisterCardControlGroups();
    // The article card's text control.
    RegisterRVXMLControl();
    // Every message box is answered Yes and its text is kept here. The list must stay empty while
    // both cards open, as checked after each one.
    QStringList boxes;
    AnswerMessageBoxesYes(boxes);
    TMainForm form;
    Tdm data(*form.MainConn);
    form.resize(1024, 700);
    form.show();
    LogInToDemo(form);
    ASSERT_TRUE(form.MainConn->connected());
    qv::data::Connection &db = *form.MainConn;

    // A missing row gives 0 from toInt, which the ASSERT_GT below turns into a clear failure.
    const int album = DemoValue(db, "select IdInstance from MD_Instances where InstanceName = 'Летний альбом'").toInt();
    const int albumType = DemoValue(db, "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'CardAlbum'").toInt();
    ASSERT_GT(album, 0);
    TfrmInstanceCard *card = nullptr;
    // The callback returns true for whatever it is asked. The call must return the id it opened,
    // and it hands the card back through the last argument.
    ASSERT_EQ(OpenInstanceCard(album, albumType, false, [](bool, bool) { return true; }, nullptr, &card), album);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    auto *author = qobject_cast<TZRDerivedTextControl *>(card->FindAttribControl(QStringLiteral("CardAlbum.Author"), true));
    ASSERT_NE(author, nullptr);
    EXPECT_EQ(author->Edit()->text(), QStringLiteral("Иванова Мария Петровна"));
    auto *photos = qobject_cast<TZRDerivedFileControl *>(card->FindAttribControl(QStringLiteral("CardAlbum.Photos"), true));
    ASSERT_NE(photos, nullptr);
    EXPECT_TRUE(photos->GraphicFiles());
    // This counts the attribute's info entries, which is not the same as the tree's rows checked
    // below.
    EXPECT_EQ(photos->AttributeInfo()->count(), 3);
    QStringList rows;
    for (int i = 0; i < photos->Tree()->count(); ++i)
        rows << photos->Tree()->item(i)->text(0);
    // Sorting makes the comparison independent of the order the tree lists the files in.
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"album/sunrise.jpg", "album/tree.gif"}));
    // Opening and filling the controls must not mark the card as edited.
    EXPECT_FALSE(card->Modified);
    qvtest::saveScreenshot(&form, QStringLiteral("derivedlinks-demo-album"));
    // The result is not checked; the album card is asked to close before the article card is
    // opened.
    card->CanClose();

    // This takes the lowest article id that has at least one row for derived attribute 3, so the
    // authors grid below has something to show.
    const int article = DemoValue(db, "select min(IdInstance) from MD_Instances i join MD_BaseTypes t on t.IdBaseType = i.IdBaseType "
                                      "where t.BaseTypeAlias = 'Article' and exists (select 1 from MD_DerivedAttrInstances d "
                                      "where d.IdInstance = i.IdInstance and d.IdDerivedAttrib = 3)").toInt();
    const int articleType = DemoValue(db, "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'Article'").toInt();
    ASSERT_GT(article, 0);
    TfrmInstanceCard *articleCard = nullptr;
    ASSERT_EQ(OpenInstanceCard(article, articleType, false, [](bool, bool) { return true; }, nullptr, &articleCard), article);
    ASSERT_NE(articleCard, nullptr);
    auto *rubric = qobject_cast<TZRDerivedTextControl *>(articleCard->FindAttribControl(QStringLiteral("Article.Rubric"), true));
    ASSERT_NE(rubric, nullptr);
    EXPECT_FALSE(rubric->Edit()->text().isEmpty());
    EXPECT_TRUE(rubric->GetRequired());
    auto *authors = qobject_cast<TZRDerivedGridControl *>(articleCard->FindAttribControl(QStringLiteral("Article.Authors"), true));
    ASSERT_NE(authors, nullptr);
    EXPECT_GT(authors->Tree()->count(), 0);
    // The grid's own count must agree with the rows it put into its tree.
    EXPECT_EQ(authors->Tree()->count(), authors->GetCount());
    EXPECT_EQ(authors->GetCaption(), QStringLiteral("Авторы"));
    qvtest::saveScreenshot(&form, QStringLiteral("derivedlinks-demo-article"));
    articleCard->CanClose();
    // Checked again so that a box raised while the article card opened or closed also fails the
    // test.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

} // namespace
