// The demo style's card: the style control registered for string and text attributes at its place, the
// stored style text shown in the frame (one screenshot per page), a change made in the frame saved with
// the card, and the saved text read back through the shell's LoadRVStyle into the same sheet.

#include "browse/browselibrary.h"
#include "browse/tfmmetadata.h"
#include "browse/tfrmmetadata.h"
#include "cards/framework/cardcontrolgroups.h"
#include "cards/framework/cardslibrary.h"
#include "cards/card/tfminstancecard.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/framework/tzrcontrolclasses.h"
#include "cards/standard/zrctrls.h"
#include "cards/scripting/zrscript.h"
#include "cards/extra/zrsynctrl.h"
#include "platform/com/comruntime.h"
#include "platform/controls/registercontrols.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"
#include "qel_common/data/tqeladoquery.h"
#include "platform/richview/rvxml.h"
#include "qel_common/ui/messageboxes.h"
#include "richtext/rvffontdialog.h"
#include "richtext/tfmqelrvxmledit.h"
#include "richtext/tqelrvstyleedit.h"
#include "richtext_forms/richtexteditorservice.h"
#include "richtext_forms/richtextpanels.h"
#include "richtext_forms/tzrrvstylecontrol.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "democards.h"
#include "demologin.h"
#include "qvtest.h"
#include "typetext.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The demo runs with the rich-text converter on: the style text is kept beside the value, which is
// the CSS of the styles.
const QString styleCardTextSql = QStringLiteral(
    "select coalesce(r.RvfText, s.AttribValue) from MD_DStoreText s join MD_BaseAttribs a on a.IdBaseAttrib = s.IdBaseAttrib "
    "left join MD_DStoreRvf r on r.IdInstance = s.IdInstance and r.IdBaseAttrib = s.IdBaseAttrib "
    "where a.BaseAttribAlias = 'Style.Body' and s.IdInstance = :i");
const QString styleCardValueSql = QStringLiteral(
    "select s.AttribValue from MD_DStoreText s join MD_BaseAttribs a on a.IdBaseAttrib = s.IdBaseAttrib "
    "where a.BaseAttribAlias = 'Style.Body' and s.IdInstance = :i");

// The demo's cards prepared in dir, and the parts that the style card and its editor need registered.
void prepareStyleCard(QTemporaryDir &dir)
{
    ASSERT_NO_FATAL_FAILURE(PrepareDemoCards(dir));
    RegisterRichTextPanels();
    RegisterBrowseLibrary();
    RegisterCardControlGroups();
    RegisterRichTextEditorService();
}

TEST(StyleCard, TheDemoStyleIsEditedSavedAndLoadedBack)
{
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(prepareStyleCard(dir));
    QStringList boxes;
    AnswerMessageBoxesYes(boxes);

    // Registered for strings and then texts, after the rich-text viewer's place and before the code editors.
    for (TBaseType code : {btString, btText}) {
        const zrobj::TClassList classes = zrobj::GetAttributeControlClasses(int(code));
        const qsizetype at = classes.indexOf(&TZRRVStyleControl::staticMetaObject);
        ASSERT_GE(at, 0) << int(code);
        const qsizetype xmlEditor = classes.indexOf(&TZRXMLSynControl::staticMetaObject);
        ASSERT_GE(xmlEditor, 0);
        EXPECT_LT(at, xmlEditor);
    }
    // One filler of the style loader: the rich-text editor service.
    EXPECT_FALSE(UnfilledNeighbourServices().contains(QStringLiteral("LoadRVStyle")));

    TMainForm form;
    Tdm data(*form.MainConn);
    form.resize(1024, 720);
    form.show();
    LogInToDemo(form);
    ASSERT_TRUE(form.MainConn->connected());
    qv::data::Connection &db = *form.MainConn;

    const int style = DemoValue(db, "select IdInstance from MD_Instances where InstanceName = 'Основной стиль'").toInt();
    const int styleType = DemoValue(db, "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'Style'").toInt();
    ASSERT_GT(style, 0);
    const QString stored = DemoValue(db, styleCardTextSql, {style}).toString();
    ASSERT_FALSE(stored.isEmpty());

    // The menu entry "Стили текста" lists the style instances.
    QAction *entry = FindMenuEntry(form.menuBar()->actions(), QStringLiteral("Стили текста"));
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    QApplication::processEvents();
    ASSERT_NE(form.MdiArea->activeSubWindow(), nullptr);
    auto *list = qobject_cast<TfmMetaData *>(form.MdiArea->activeSubWindow());
    ASSERT_NE(list, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(list->Data->IdBaseType(), styleType);
    QList<int> listed;
    qv::data::DataSet *rows = list->Data->spRight;
    for (rows->first(); !rows->eof(); rows->next())
        listed << rows->fieldByName(u"IdInstance")->asInteger();
    EXPECT_EQ(listed, QList<int>{style});
    list->close();
    QApplication::processEvents();

    TfrmInstanceCard *card = nullptr;
    ASSERT_EQ(OpenInstanceCard(style, styleType, false, [](bool, bool) { return false; }, nullptr, &card), style);
    ASSERT_NE(card, nullptr);
    auto *control = qobject_cast<TZRRVStyleControl *>(card->FindAttribControl(QStringLiteral("Style.Body"), false));
    ASSERT_NE(control, nullptr);
    TQELRVStyleEdit *frame = control->StyleEdit();
    ASSERT_NE(frame, nullptr);

    // The demo text is our writer's: it comes back unchanged, complete, with no warning.
    EXPECT_EQ(control->GetValue().toString(), stored);
    EXPECT_FALSE(control->IsNull());
    EXPECT_FALSE(control->IsChanged());
    EXPECT_TRUE(frame->WarningLine->isHidden());
    const RvStyleSheet &sheet = frame->RVStyle();
    EXPECT_EQ(sheet.ParaStyles.size(), 4);
    EXPECT_EQ(sheet.ParaStyles.at(1).StyleName, QStringLiteral("empty"));
    EXPECT_EQ(sheet.ParaStyles.at(2).StyleName, QStringLiteral("h2/Заголовок/h2"));
    EXPECT_TRUE(sheet.TextStyles.at(3).Jump);
    ASSERT_EQ(sheet.ListStyles.size(), 2);
    EXPECT_EQ(sheet.ListStyles.at(0).Levels.at(0).ListType, RvListType::Decimal);
    EXPECT_EQ(sheet.ListStyles.at(1).Levels.at(0).ListType, RvListType::Bullet);

    const char *const pages[3] = {"stylecard-para", "stylecard-font", "stylecard-list"};
    for (int tag = 0; tag < 3; ++tag) {
        frame->SetActivePage(tag);
        frame->Tree(tag)->expandAll();
        frame->Tree(tag)->setCurrentItem(frame->Tree(tag)->topLevelItem(0));
        QTest::qWait(20);
        qvtest::saveScreenshot(&form, QString::fromLatin1(pages[tag]));
    }

    // A text style added in the frame marks the control and the card changed.
    frame->SetActivePage(TQELRVStyleEdit::spFont);
    frame->InputHook = [](const QString &, const QString &, QString &value) {
        value = QStringLiteral("Код");
        return true;
    };
    frame->FontDialogHook = [](TfrmRVFontProp &dialog) {
        RvTextStyle code;
        code.StyleName = QStringLiteral("Код");
        code.FontName = QStringLiteral("Courier New");
        dialog.LoadFontDialog(code);
        return true;
    };
    frame->actAdd->trigger();
    ASSERT_EQ(sheet.TextStyles.size(), 5);
    EXPECT_TRUE(control->IsChanged());
    EXPECT_TRUE(card->Modified);
    const QString edited = frame->GetStyleText();

    // Saved with the card, read back from the database through the shell's hook.
    card->aApply->trigger();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_FALSE(card->Modified);
    const QString saved = DemoValue(db, styleCardTextSql, {style}).toString();
    EXPECT_EQ(saved, edited);
    const QString css = DemoValue(db, styleCardValueSql, {style}).toString();
    EXPECT_TRUE(css.startsWith(QStringLiteral("/*----------Text Styles----------*/"))) << css.left(200).toStdString();
    QObject styleObject;
    LoadRVStyle(&styleObject, saved, nullptr);
    const RvStyleSheet *loaded = RVStyleSheetOf(&styleObject);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->TextStyles, frame->RVStyle().TextStyles);
    EXPECT_EQ(loaded->ParaStyles, frame->RVStyle().ParaStyles);
    EXPECT_EQ(loaded->ListStyles, frame->RVStyle().ListStyles);
    EXPECT_EQ(loaded->DefUnicodeStyle, 0);
    EXPECT_EQ(loaded->TextStyles.at(4).FontName, QStringLiteral("Courier New"));

    // Read-only: the frame's toolbar goes.
    control->SetReadOnly(true);
    EXPECT_TRUE(control->GetReadOnly());
    EXPECT_TRUE(frame->ToolBar->isHidden());
    control->SetReadOnly(false);
    // Null for an empty sheet.
    control->SetValue(QVariant());
    EXPECT_TRUE(control->IsNull());
    EXPECT_TRUE(control->GetValue().isNull() || control->GetValue().toString().isEmpty());
    EXPECT_FALSE(control->IsChanged());
    card->Modified = false;
    card->CanClose();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

// A style text that the earlier client stored: no version, and a property this program does not know.
// The card shows it with a warning and read-only, whatever the card's own state, so the key that
// renames a style in place opens no editor; saving the card leaves the stored text as it was.
TEST(StyleCard, AStyleOfTheEarlierClientOpensReadOnlyAndIsNeverWrittenBack)
{
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(prepareStyleCard(dir));
    QStringList boxes;
    AnswerMessageBoxesYes(boxes);

    TMainForm form;
    Tdm data(*form.MainConn);
    form.resize(1024, 720);
    form.show();
    LogInToDemo(form);
    ASSERT_TRUE(form.MainConn->connected());
    qv::data::Connection &db = *form.MainConn;
    const int style =
        DemoValue(db, "select IdInstance from MD_Instances where InstanceName = 'Основной стиль'").toInt();
    const int styleType = DemoValue(db, "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'Style'").toInt();
    ASSERT_GT(style, 0);
    QString earlier = DemoValue(db, styleCardTextSql, {style}).toString();
    ASSERT_TRUE(earlier.contains(QStringLiteral("<rvxml version=\"1\">")));
    earlier.replace(QStringLiteral("<rvxml version=\"1\">"), QStringLiteral("<rvxml>"));
    earlier.replace(QStringLiteral("<textstyle name=\"Заголовок\""),
                    QStringLiteral("<textstyle protection=\"1\" name=\"Заголовок\""));
    QString quoted = earlier;
    quoted.replace(u'\'', QStringLiteral("''"));
    db.execute(QStringLiteral("delete from MD_DStoreRvf where IdInstance = %1;"
                              "update MD_DStoreText s set AttribValue = '%2' from MD_BaseAttribs a"
                              " where a.IdBaseAttrib = s.IdBaseAttrib and a.BaseAttribAlias = 'Style.Body'"
                              " and s.IdInstance = %1")
                   .arg(style)
                   .arg(quoted));
    ASSERT_EQ(DemoValue(db, styleCardTextSql, {style}).toString(), earlier);

    TfrmInstanceCard *card = nullptr;
    ASSERT_EQ(OpenInstanceCard(
                  style, styleType, false, [](bool, bool) { return false; }, nullptr, &card),
              style);
    ASSERT_NE(card, nullptr);
    auto *control = qobject_cast<TZRRVStyleControl *>(card->FindAttribControl(QStringLiteral("Style.Body"), false));
    ASSERT_NE(control, nullptr);
    TQELRVStyleEdit *frame = control->StyleEdit();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("textstyle@protection"))) << boxes.first().toStdString();
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("только для чтения"))) << boxes.first().toStdString();
    boxes.clear();
    EXPECT_TRUE(frame->PartlyRead());
    EXPECT_TRUE(frame->GetReadOnly());
    EXPECT_TRUE(frame->ToolBar->isHidden());
    EXPECT_EQ(frame->RVStyle().TextStyles.at(1).StyleName, QStringLiteral("Заголовок"));
    EXPECT_EQ(control->GetValue().toString(), earlier);

    // F2 on a style's name, a new name typed and Enter: nothing is renamed.
    frame->SetActivePage(TQELRVStyleEdit::spFont);
    QTreeWidget *tree = frame->Tree(TQELRVStyleEdit::spFont);
    tree->setCurrentItem(tree->topLevelItem(1));
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F2);
    QApplication::processEvents();
    if (auto *editor = tree->viewport()->findChild<QLineEdit *>(); editor != nullptr && editor->isVisible()) {
        editor->selectAll();
        qvtest::typeText(editor, QStringLiteral("Крупный"));
        QTest::keyClick(editor, Qt::Key_Return);
    }
    QApplication::processEvents();
    EXPECT_EQ(frame->RVStyle().TextStyles.at(1).StyleName, QStringLiteral("Заголовок"));
    EXPECT_FALSE(control->IsChanged());

    // The card saved: the stored text is the earlier client's, unchanged.
    card->aApply->trigger();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(DemoValue(db, styleCardTextSql, {style}).toString(), earlier);
    card->Modified = false;
    card->CanClose();
}

} // namespace
