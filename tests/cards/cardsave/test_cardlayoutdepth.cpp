// A stored card layout nested deeper than the layout reader takes (a property of 100 000 nested "(", 3 000
// panels inside each other) is refused where the program reads it: the card opened from its list row, the
// list's preview and the card designer each say what is wrong and on which line, the card and the preview
// show their default layout, the designer what was read before the failure, and the program goes on.

#include "metadata/basetypes/tfmtypecard.h"
#include "metadata/designer/tfmdesigner.h"
#include "cards/card/tfrminstancepreview.h"
#include "platform/controls/panel.h"

#include "boxanswers.h"
#include "cardsavetest.h"

#include <QToolButton>

namespace {

// The layout's warning came first and once. (The article's picture, shown in the default layout's picture
// control, may add a box of its own after it.)
void expectWarnedOnce(const BoxAnswers &boxes, const QString &message)
{
    EXPECT_EQ(boxes.texts.value(0), message) << boxes.texts.join(u'\n').toStdString();
    EXPECT_EQ(boxes.texts.count(message), 1) << boxes.texts.join(u'\n').toStdString();
}

QString repeated(const QString &piece, int count)
{
    QString text;
    text.reserve(piece.size() * count);
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// The deepest nesting of the controls under root, root counted.
int controlDepth(const qv::Component *root)
{
    int deepest = 0;
    for (const qv::Component *c : root->components()) {
        int depth = 1;
        for (const qv::Component *p = c->parentComponent(); p != nullptr && p != root; p = p->parentComponent())
            ++depth;
        deepest = std::max(deepest, depth);
    }
    return deepest + 1;
}

// The button of the list's toolbar that runs the action, clicked.
void clickToolButton(QWidget *window, QAction *action)
{
    for (QToolButton *b : window->findChildren<QToolButton *>()) {
        if (b->defaultAction() == action && b->isVisible()) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "no button of " << action->text().toStdString();
}

} // namespace

TEST_F(CardSave, ALayoutNestedTooDeepIsRefusedWithItsLineAndTheDefaultLayoutShows)
{
    const int type = DemoValue(db(), "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'Article'").toInt();
    ASSERT_GT(type, 0);
    const QString original = DemoValue(db(), "select CardControls from APP_InstanceCards where IdBaseType = :t", {type}).toString();
    const qsizetype firstBreak = original.indexOf(u'\n');
    ASSERT_GT(firstBreak, 0);
    ASSERT_EQ(original.left(firstBreak).trimmed(), QStringLiteral("object pRoot: TPanel"));
    // A property goes right under the root's first line, controls right before its last "end".
    const auto withProperty = [&](const QString &line) { return original.left(firstBreak + 1) + line + original.mid(firstBreak + 1); };
    const qsizetype lastEnd = original.lastIndexOf(QStringLiteral("end"));
    ASSERT_GT(lastEnd, firstBreak);
    const auto withControls = [&](const QString &lines) { return original.left(lastEnd) + lines + original.mid(lastEnd); };
    const int firstControlLine = int(original.left(lastEnd).count(u'\n')) + 1;
    QString panels;
    for (int i = 1; i <= 3000; ++i)
        panels += QStringLiteral("object p%1: TPanel\n").arg(i);
    panels += repeated(QStringLiteral("end\n"), 3000);
    // The 64th panel would stand 65 deep, the root counted.
    const QString panelMessage =
        QStringLiteral("Ошибка чтения p63: слишком глубокая вложенность (строка %1)").arg(firstControlLine + 63);

    struct Case {
        const char *name;
        QString text;
        QString message;
    };
    const Case cases[] = {
        {"a hint of 100 000 nested lists",
         withProperty(QStringLiteral("  Hint = ") + repeated(QStringLiteral("("), 100000) + u'1' +
                      repeated(QStringLiteral(")"), 100000) + u'\n'),
         QStringLiteral("Ошибка чтения pRoot.Hint: слишком глубокая вложенность (строка 2)")},
        {"3 000 nested panels", withControls(panels), panelMessage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString &message = c.message;
        // A stack overflow or a paint that never ends takes the child down, not the suite.
        qvtest::inChildProcess(240, [&] {
            BoxAnswers boxes({}, mrNo);
            DemoValue(db(), "update APP_InstanceCards set CardControls = :c, PreviewCardControls = :c where IdBaseType = :t "
                            "returning IdBaseType",
                      {c.text, type});
            dm->DropCardInfo(TIDRec{type, QString()});

            // The card of an article opened from its row: the warning, then the default layout.
            TfmMetaData *list = openList(QStringLiteral("Статьи"));
            ASSERT_NE(list, nullptr);
            TfrmInstanceCard *card = openCard(list, 7);
            ASSERT_NE(card, nullptr);
            expectWarnedOnce(boxes, message);
            EXPECT_TRUE(card->DefaultLayout);
            // The attributes show above the tabs of the links (they once got no height at all).
            TZRBaseControl *title = card->FindAttribControl(QStringLiteral("Article.Title"), false);
            ASSERT_NE(title, nullptr);
            EXPECT_FALSE(title->Control()->visibleRegion().isEmpty()) << "the default layout hides the attributes";
            qvtest::saveScreenshot(card->HostWindow(), QStringLiteral("cardlayoutdepth-card-%1").arg(&c - cases));
            QPointer<QWidget> window = card->HostWindow();
            clickCardButton(card, QStringLiteral("Отмена"));
            flush();
            EXPECT_TRUE(window.isNull());

            // The list's preview of the same row: the same warning, then "Просмотр невозможен".
            boxes.texts.clear();
            clickToolButton(list, list->aPreview);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 30000));
            expectWarnedOnce(boxes, message);
            EXPECT_TRUE(list->PreviewCard->DefaultLayout);
            EXPECT_EQ(list->PreviewCard->pRoot->caption(), QStringLiteral("Просмотр невозможен"));
            qvtest::saveScreenshot(list, QStringLiteral("cardlayoutdepth-preview-%1").arg(&c - cases));
            clickToolButton(list, list->aPreview);
            flush();

            // "Дизайнер ..." of the base-type card: the warning, and the designer opens on what was read,
            // no deeper than the reader's limit.
            boxes.texts.clear();
            auto typeCard = std::make_unique<TfmTypeCard>();
            typeCard->SetIdBaseType(type);
            typeCard->resize(900, 600);
            typeCard->show();
            QApplication::processEvents();
            bool opened = false;
            const TDesignerExecHandler previous = SetDesignerExecHandler([&](TfmDesigner &d) {
                opened = true;
                d.setWindowState(Qt::WindowNoState);
                d.resize(1280, 900);
                d.show();
                EXPECT_TRUE(d.ReadFailed);
                EXPECT_LE(controlDepth(d.pRoot), 65);
                qvtest::saveScreenshot(&d, QStringLiteral("cardlayoutdepth-designer-%1").arg(&c - cases));
                return int(QDialog::Rejected);
            });
            QTest::mouseClick(typeCard->BtnDesign, Qt::LeftButton);
            SetDesignerExecHandler(previous);
            EXPECT_TRUE(opened);
            expectWarnedOnce(boxes, message);
            typeCard.reset();
            flush();

            // The program goes on: the card opens again, with the same warning.
            boxes.texts.clear();
            card = openCard(list, 7);
            ASSERT_NE(card, nullptr);
            expectWarnedOnce(boxes, message);
            clickCardButton(card, QStringLiteral("Отмена"));
            flush();
        });
    }
}
