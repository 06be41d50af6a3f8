// A new picture made from the content editor: the article's text opened in the editor from its card,
// "Изображение..." shows the picture picker, its "Создать объект" → "Картинка" the new picture's card. The
// card belongs to the picker and the picker to the editor, so that the window system keeps the three
// together, each above the one that opened it, and brings none of them under the main window.

#include "browse/tfrmmetadata.h"
#include "richtext/tfmqelrvxmledit.h"
#include "platform/richview/rvedit.h"
#include "richtext_forms/tzrrvxmlcontrol.h"

#include "boxanswers.h"
#include "cardsavetest.h"
#include "stacking.h"
#include "watchdog.h"
#include "windowclick.h"

#include <QDialog>
#include <QMenu>
#include <QToolButton>

namespace {

// The window of the widget as the window system knows it.
const QWindow *windowOf(const QWidget *w)
{
    return w ? w->window()->windowHandle() : nullptr;
}

} // namespace

TEST_F(CardSave, ANewPicturesCardFromTheContentEditorStaysAboveTheEditorAndThePicker)
{
    BoxAnswers boxes({}, mrNo);
    TfmMetaData *list = openList(QStringLiteral("Статьи"));
    ASSERT_NE(list, nullptr);
    TfrmInstanceCard *card = openCard(list, 7);
    ASSERT_NE(card, nullptr);
    auto *body = qobject_cast<TZRRVXMLControl *>(card->FindAttribControl(QStringLiteral("Article.Body"), false));
    ASSERT_NE(body, nullptr);

    qvtest::Watchdog watchdog(120);
    bool checked = false;
    qvtest::whenModalShown([&](QWidget *modal) {
        TfmQELRVXMLEdit *editor = qobject_cast<TfmQELRVXMLEdit *>(modal);
        if (!editor) {
            ADD_FAILURE() << "the editor did not open: " << modal->metaObject()->className();
            return;
        }
        const auto closeEditor = qScopeGuard([editor] { editor->close(); });
        QToolButton *pictures = nullptr;
        for (QToolButton *b : editor->findChildren<QToolButton *>())
            if (b->defaultAction() == editor->StoredPictureAction() && b->isVisible())
                pictures = b;
        ASSERT_NE(pictures, nullptr) << "no button of \"Изображение...\"";
        // The picker: "Создать объект", "Картинка".
        qvtest::whenModalShown(
            [&](QWidget *picker) {
                const auto closePicker = qScopeGuard([picker = QPointer<QWidget>(picker)] {
                    if (auto *d = qobject_cast<QDialog *>(picker.data()); d && d->isVisible())
                        d->reject();
                });
                auto *frame = picker->findChild<TfrmMetaData *>();
                ASSERT_NE(frame, nullptr);
                frame->aInsert->trigger();
                QAction *newPicture = nullptr;
                for (QAction *a : frame->pmNew->actions())
                    if (a->text() == QStringLiteral("Картинка"))
                        newPicture = a;
                frame->pmNew->hide();
                ASSERT_NE(newPicture, nullptr);
                qvtest::whenModalShown(
                    [&](QWidget *pictureCard) {
                        const auto cancelCard = qScopeGuard([pictureCard = QPointer<QWidget>(pictureCard)] {
                            if (pictureCard)
                                if (auto *c = pictureCard->findChild<TfrmInstanceCard *>())
                                    c->aCancel->trigger();
                        });
                        ASSERT_NE(pictureCard->findChild<TfrmInstanceCard *>(), nullptr);
                        EXPECT_TRUE(qvtest::isTransientFor(windowOf(pictureCard), windowOf(picker)))
                            << "the new picture's card does not belong to the picker";
                        EXPECT_TRUE(qvtest::isTransientFor(windowOf(picker), windowOf(editor)))
                            << "the picker does not belong to the editor";
                        for (const QWidget *under : {static_cast<const QWidget *>(editor), static_cast<const QWidget *>(picker)})
                            EXPECT_TRUE(qvtest::stackedAbove(windowOf(pictureCard), windowOf(under)));
                        checked = true;
                    },
                    30000);
                newPicture->trigger();
            },
            30000);
        qvtest::clickThroughWindow(pictures);
    }, 30000);
    // The editor opens with a double click on the text.
    QWidget *viewport = body->View()->viewport();
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(20, 20));
    QCoreApplication::processEvents();
    EXPECT_TRUE(checked);
    clickCardButton(card, QStringLiteral("Отмена"));
    flush();
}
