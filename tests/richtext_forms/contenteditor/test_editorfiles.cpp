// The commands of the rich-text windows that read a file the user names, reached as a user reaches them:
// the content editor of a demo article's text (its card from "Статьи", a double click on the text) with
// "Открыть файл..." and a picture from a file, and the demo style's card with "Импортировать" and the icon
// of a list level ("Изменить" on a list style, "Изменить..." in the gallery, "Иконка..."). Each is given a
// FIFO, a link to /dev/zero and a file past its limit.

#include "cards/card/tfminstancecard.h"
#include "richtext/rvfcommands.h"
#include "richtext/rvflistdialogs.h"
#include "richtext/tqelrvstyleedit.h"
#include "richtext_forms/tzrrvstylecontrol.h"

#include "articleeditorfixture.h"
#include "filedialog.h"
#include "hostilefiles.h"
#include "watchdog.h"

#include <QAbstractButton>
#include <QStackedWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>

namespace {

class EditorFiles : public ArticleEditorTest {
protected:
    void SetUp() override
    {
        ArticleEditorTest::SetUp();
        // The editor's recovery copy of a text left unsaved is not taken; every other box is kept.
        SetMessageBoxHandler([this](MessageBoxKind, const QString &text, const QString &) {
            if (!text.startsWith(QStringLiteral("Обнаружена сохраненная версия")))
                boxes << text;
            return int(mrNo);
        });
    }

    // Runs command with path chosen in the file dialog it opens and gives back what the user was told: the
    // error boxes of the program, or the text of the message window shown after the dialog when
    // inWindow.
    QString chosenIn(const QString &path, bool inWindow, const std::function<void()> &command)
    {
        boxes.clear();
        QString shown;
        qvtest::whenModalShown([&shown, path, inWindow](QWidget *modal) {
            if (inWindow)
                qvtest::whenModalShown([&shown](QWidget *message) {
                    auto *box = qobject_cast<QMessageBox *>(message);
                    shown = box != nullptr ? box->text() : QString::fromLatin1(message->metaObject()->className());
                    message->close();
                });
            qvtest::chooseFile(modal, path);
        });
        command();
        settle();
        return boxes.join(u'\n') + shown;
    }

    // A click where a user clicks: on the window that holds the widget.
    static void click(QWidget *widget)
    {
        QWidget *window = widget->window();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, widget->rect().center()));
        settle();
    }

    QStringList boxes;
};

} // namespace

// "Открыть файл..." (Ctrl+O) and the picture from a file in the content editor, "Импортировать" on the style
// card and "Иконка..." of a list level reached from the style card: each file is refused at once with one
// message that names it and says why, the FIFO is never opened, and the text, the style sheet and the list
// level stay as they were.
TEST_F(EditorFiles, EveryRichTextCommandThatReadsANamedFileRefusesAFifoADeviceAndAFileTooLarge)
{
    qvtest::Watchdog watchdog(240);
    const qint64 megabytes = 1024 * 1024;

    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        const QString text = edit->toPlainText();
        const auto unchanged = [&] {
            EXPECT_EQ(edit->toPlainText(), text);
            EXPECT_FALSE(edit->document()->isModified());
        };
        const struct {
            const char *command;
            const char *suffix;
            qint64 limit;
            std::function<void()> run;
        } commands[] = {
            {"Открыть файл...", ".rtf", 64 * megabytes, [&] { QTest::keyClick(edit, Qt::Key_O, Qt::ControlModifier); }},
            {"the picture from a file", ".png", 20 * megabytes,
             [&] { editor->Commands()->action(RvfCommands::InsertPicture)->trigger(); }},
        };
        for (const auto &c : commands) {
            SCOPED_TRACE(c.command);
            QTemporaryDir files;
            const qvtest::HostileFiles hostile(files.path(), QString::fromLatin1(c.suffix), c.limit);
            qvtest::expectEachRefused(
                hostile,
                [&](const QString &path) {
                    return chosenIn(path, true, [&] {
                        activate(editor);
                        c.run();
                    });
                },
                unchanged);
        }
        edit->document()->setModified(false);
    }));
    closeCard(card);

    const int style = DemoValue(*form->MainConn, "select IdInstance from MD_Instances where InstanceName = 'Основной стиль'").toInt();
    const int styleType = DemoValue(*form->MainConn, "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'Style'").toInt();
    TfrmInstanceCard *styleCard = nullptr;
    ASSERT_EQ(OpenInstanceCard(style, styleType, false, [](bool, bool) { return true; }, nullptr, &styleCard), style);
    ASSERT_NE(styleCard, nullptr);
    auto *control = qobject_cast<TZRRVStyleControl *>(styleCard->FindAttribControl(QStringLiteral("Style.Body"), false));
    ASSERT_NE(control, nullptr);
    TQELRVStyleEdit *frame = control->StyleEdit();
    const QString sheet = frame->GetStyleText();
    const auto sheetUnchanged = [&] {
        EXPECT_EQ(frame->GetStyleText(), sheet);
        EXPECT_FALSE(control->IsChanged());
    };
    {
        SCOPED_TRACE("Импортировать");
        QTemporaryDir files;
        const qvtest::HostileFiles hostile(files.path(), QStringLiteral(".xml"), 16 * megabytes);
        qvtest::expectEachRefused(
            hostile,
            [&](const QString &path) {
                return chosenIn(path, false, [&] { click(frame->ToolBar->widgetForAction(frame->actImport)); });
            },
            sheetUnchanged);
    }
    {
        SCOPED_TRACE("Иконка... of a list level");
        QTemporaryDir files;
        const qvtest::HostileFiles hostile(files.path(), QStringLiteral(".png"), 64 * megabytes);
        frame->SetActivePage(TQELRVStyleEdit::spList);
        QTreeWidget *lists = frame->Tree(TQELRVStyleEdit::spList);
        ASSERT_GT(lists->topLevelItemCount(), 0);
        lists->setCurrentItem(lists->topLevelItem(0));
        frame->UpdateActions();
        // The level dialog of the gallery's pictures; its icon chosen from a file.
        const auto inLevelDialog = [&](const std::function<void(TfrmRVListCustom *)> &work) {
            qvtest::whenModalShown([&](QWidget *galleryWindow) {
                auto *gallery = qobject_cast<TfrmRVListProp *>(galleryWindow);
                ASSERT_NE(gallery, nullptr) << galleryWindow->metaObject()->className();
                qvtest::whenModalShown([&](QWidget *levelWindow) {
                    auto *level = qobject_cast<TfrmRVListCustom *>(levelWindow);
                    ASSERT_NE(level, nullptr) << levelWindow->metaObject()->className();
                    ASSERT_EQ(level->pcKind->currentIndex(), TfrmRVListCustom::PictureKind);
                    work(level);
                    level->reject();
                });
                // The gallery's marker page, its slot of pictures.
                gallery->pc->setCurrentIndex(0);
                auto *pictures = gallery->findChild<QAbstractButton *>(QStringLiteral("slot0_5"));
                auto *edit = gallery->findChild<QPushButton *>(QStringLiteral("btnEdit0"));
                ASSERT_NE(pictures, nullptr);
                ASSERT_NE(edit, nullptr);
                click(pictures);
                click(edit);
                gallery->reject();
            });
            click(frame->ToolBar->widgetForAction(frame->actEdit));
        };
        inLevelDialog([&](TfrmRVListCustom *level) {
            const QByteArray before = level->state().current().Picture;
            QPushButton *icon = level->btnPicture;
            qvtest::expectEachRefused(
                hostile, [&](const QString &path) { return chosenIn(path, true, [&] { click(icon); }); },
                [&] { EXPECT_EQ(level->state().current().Picture, before); });
        });
        sheetUnchanged();
    }
    closeCard(styleCard);
}
