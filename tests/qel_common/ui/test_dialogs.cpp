/*
 * Tests the application's standard message boxes, the error caption, percent values and their
 * cursor, text fitting, control visibility, list choice, text editing and showing, maximising a
 * control, and the OK/Cancel form. Each dialog call blocks until its window closes. Each test
 * therefore first arms whenModalShown with a callback that inspects and answers the next modal
 * window, then makes the call. answerBox builds such a callback for message boxes and hands back a
 * BoxSeen that the callback fills; the caller owns it and reads it after the call returns. A
 * callback armed inside another one answers a dialog opened from within the first.
 */
#include "qel_common/ui/applicationcaption.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/ui/tfminputtext.h"
#include "qel_common/ui/uihelpers.h"
#include "qel_common/ui/yestoallbox.h"
#include "qel_common/util/utils.h"

#include "qvtest.h"

#include <QScreen>
#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using qvtest::clickButton;
using qvtest::whenModalShown;

namespace {

// Holds what answerBox saw on the box. defaultButton stays empty when the box has no default
// button.
struct BoxSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
};

// Answers the next standard box by clicking `answer` (or closing it with Esc when empty).
BoxSeen *answerBox(const QString &answer)
{
    // Allocated on the heap because the callback runs after answerBox returns and writes into it.
    // The caller owns it and must keep it until the box has been answered.
    auto *seen = new BoxSeen;
    whenModalShown([seen, answer](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        QList<QAbstractButton *> buttons = box->buttons();
        // Sorted by x because buttons() need not list them in screen order, and the cases give the
        // expected buttons from left to right.
        std::sort(buttons.begin(), buttons.end(), [](QAbstractButton *a, QAbstractButton *b) { return a->x() < b->x(); });
        for (QAbstractButton *b : buttons)
            seen->buttons << b->text();  // as they stand from left to right
        if (box->defaultButton() != nullptr)
            seen->defaultButton = box->defaultButton()->text();
        // An empty answer presses Esc, which gives the "closed" cases the box's escape result.
        if (answer.isEmpty())
            QTest::keyClick(box, Qt::Key_Escape);
        else
            clickButton(box, answer);
    });
    return seen;
}

} // namespace

TEST(MessageBoxes, ReturnWhatTheUserClicked)
{
    // call shows the box and returns its result as an int. answer is the button text to click, or
    // empty for Esc, and buttons lists the expected buttons from left to right.
    struct Case {
        const char *name;
        std::function<int()> call;
        QString answer;
        int expected;
        QStringList buttons;
        QString title;
        QMessageBox::Icon icon;
    };
    const QStringList yesNo{QStringLiteral("Да"), QStringLiteral("Нет")};
    const QStringList yesNoCancel{QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Отмена")};
    const QString confirm = QStringLiteral("Подтверждение");
    // The cases trace these results. AskYesNo gives a bool, so 1 or 0. Closing a box that has
    // Cancel gives mrCancel, but AskChoice without cbCancel gives mrNo when closed.
    // AskYesNoCancelAll adds "Нет для всех" when its third argument is true. Question boxes take
    // the title "Подтверждение" unless one is given. ShowInfo and ShowWarning are wrapped to
    // return 0.
    const Case cases[] = {
        {"yes", [] { return int(AskYesNo(QStringLiteral("Удалить?"))); }, QStringLiteral("Да"), 1, yesNo, confirm, QMessageBox::Question},
        {"no", [] { return int(AskYesNo(QStringLiteral("Удалить?"), QStringLiteral("Своё"))); }, QStringLiteral("Нет"), 0, yesNo, QStringLiteral("Своё"), QMessageBox::Question},
        {"yes of three", [] { return AskYesNoCancel(QStringLiteral("Сохранить?")); }, QStringLiteral("Да"), mrYes, yesNoCancel, confirm, QMessageBox::Question},
        {"no of three", [] { return AskYesNoCancel(QStringLiteral("Сохранить?")); }, QStringLiteral("Нет"), mrNo, yesNoCancel, confirm, QMessageBox::Question},
        {"cancel", [] { return AskYesNoCancel(QStringLiteral("Сохранить?")); }, QStringLiteral("Отмена"), mrCancel, yesNoCancel, confirm, QMessageBox::Question},
        {"closed", [] { return AskYesNoCancel(QStringLiteral("Сохранить?")); }, QString(), mrCancel, yesNoCancel, confirm, QMessageBox::Question},
        {"info", [] { ShowInfo(QStringLiteral("Готово")); return 0; }, QStringLiteral("OK"), 0, {QStringLiteral("OK")}, QStringLiteral("Информация"), QMessageBox::Information},
        {"warning", [] { ShowWarning(QStringLiteral("Осторожно")); return 0; }, QStringLiteral("OK"), 0, {QStringLiteral("OK")}, QStringLiteral("Внимание"), QMessageBox::Warning},
        {"yes to all", [] { return AskYesNoCancelAll(QStringLiteral("Заменить?"), QString(), true); }, QStringLiteral("Да для всех"), mrYesToAll,
         {QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Отмена"), QStringLiteral("Нет для всех"), QStringLiteral("Да для всех")}, confirm, QMessageBox::Question},
        {"yes to all closed", [] { return AskYesNoCancelAll(QStringLiteral("Заменить?")); }, QString(), mrCancel,
         {QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Отмена"), QStringLiteral("Да для всех")}, confirm, QMessageBox::Question},
        {"choice of four", [] { return AskChoice(QStringLiteral("Удалить?"), cbYes | cbNo | cbNoToAll | cbYesToAll); }, QStringLiteral("Нет для всех"), mrNoToAll,
         {QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Нет для всех"), QStringLiteral("Да для всех")}, confirm, QMessageBox::Question},
        {"choice closed without cancel", [] { return AskChoice(QStringLiteral("Удалить?"), cbYes | cbNo | cbYesToAll); }, QString(), mrNo,
         {QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Да для всех")}, confirm, QMessageBox::Question},
        {"choice of all five closed", [] { return AskChoice(QStringLiteral("Удалить?"), cbYes | cbNo | cbNoToAll | cbYesToAll | cbCancel); }, QString(), mrCancel,
         {QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Нет для всех"), QStringLiteral("Да для всех"), QStringLiteral("Отмена")}, confirm, QMessageBox::Question},
    };
    for (const Case &c : cases) {
        // The callback is armed before each call, since the call does not return until the box
        // closes. The unique_ptr frees the BoxSeen after the checks.
        std::unique_ptr<BoxSeen> seen(answerBox(c.answer));
        EXPECT_EQ(c.call(), c.expected) << c.name;
        EXPECT_EQ(seen->buttons, c.buttons) << c.name;
        EXPECT_EQ(seen->defaultButton, c.buttons.first()) << c.name;  // the first button is the default
        EXPECT_EQ(seen->title, c.title) << c.name;
        EXPECT_EQ(seen->icon, c.icon) << c.name;
    }
}

TEST(MessageBoxes, ErrorCaptionFallsBackToTheApplicationTitleBeforeTheMainWindowExists)
{
    // With no main window yet, the error box takes the application caption set here as its title.
    SetApplicationCaption(QStringLiteral("Quorvane"));
    {
        std::unique_ptr<BoxSeen> seen(answerBox(QStringLiteral("OK")));
        ShowError(QStringLiteral("Сбой"));
        EXPECT_EQ(seen->title, QStringLiteral("Quorvane"));
        EXPECT_EQ(seen->icon, QMessageBox::Critical);
    }
    // Once a main window is shown, an error with an empty caption gets the title "Ошибка" (error).
    QMainWindow window;
    window.show();
    {
        std::unique_ptr<BoxSeen> seen(answerBox(QStringLiteral("OK")));
        ShowError(QStringLiteral("Сбой"), QString());
        EXPECT_EQ(seen->title, QStringLiteral("Ошибка"));
        EXPECT_EQ(seen->text, QStringLiteral("Сбой"));
    }
}

TEST(UiHelpers, PercentValue)
{
    struct Case { int min, max, position, scale, expected; };
    // Traced values: position 1 of 0..3 is a third of 100, giving 33, and position 1 of 0..2 at
    // scale 30 gives 15. An empty range (0..0) or a position past max gives the full scale. A
    // position below min or a reversed range gives 0.
    const Case cases[] = {
        {0, 0, 0, 100, 100}, {0, 9, 10, 100, 100}, {5, 9, 4, 100, 0}, {9, 5, 7, 100, 0},
        {0, 9, 0, 100, 0},   {0, 9, 9, 100, 100},  {0, 3, 1, 100, 33}, {0, 2, 1, 30, 15},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PercentValue(c.min, c.max, c.position, c.scale), c.expected)
            << c.min << ".." << c.max << " @" << c.position;
    // The cursor for position 4 of 0..9 is a 32 by 32 pixmap with its hot spot at the top-left
    // corner.
    const QCursor cursor = CreatePercentCursor(0, 9, 4);
    EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32));
    EXPECT_EQ(cursor.hotSpot(), QPoint(0, 0));
}

TEST(UiHelpers, FitTextEllipsis)
{
    const QFontMetrics fm(QApplication::font());
    const QString text = QStringLiteral("Информационное пространство");
    const int full = fm.horizontalAdvance(text);
    // A width equal to the full advance keeps the text whole. A width of 0 still gives the
    // ellipsis on its own.
    EXPECT_EQ(FitTextEllipsis(text, fm, full), text);
    // One character too narrow: the first shortened form drops two characters.
    EXPECT_EQ(FitTextEllipsis(text, fm, full - 1), text.left(text.size() - 2) + QStringLiteral("..."));
    EXPECT_EQ(FitTextEllipsis(text, fm, 0), QStringLiteral("..."));
}

TEST(UiHelpers, IsControlShowingFollowsParentsAndTabPages)
{
    QWidget window;
    auto *tabs = new QTabWidget(&window);
    auto *page1 = new QWidget;
    auto *page2 = new QWidget;
    tabs->addTab(page1, QStringLiteral("1"));
    tabs->addTab(page2, QStringLiteral("2"));
    auto *edit = new QLineEdit(page2);
    window.show();

    // A null widget counts as showing. A widget on a tab page shows only while its page is
    // current, and once hidden it no longer counts as showing.
    EXPECT_TRUE(IsControlShowing(nullptr));
    EXPECT_TRUE(IsControlShowing(page1));
    EXPECT_FALSE(IsControlShowing(edit));
    tabs->setCurrentIndex(1);
    EXPECT_TRUE(IsControlShowing(edit));
    edit->hide();
    EXPECT_FALSE(IsControlShowing(edit));
}

TEST(UiHelpers, ChooseFromList)
{
    // An empty list returns -1 at once. No callback is armed here, so a dialog would block the
    // test.
    EXPECT_EQ(ChooseFromList(QStringLiteral("Выбор"), QStringLiteral("Формат"), {}, 0), -1);

    const QStringList items{QStringLiteral("GIF"), QStringLiteral("JPEG"), QStringLiteral("Точечный рисунок")};
    QString shot;
    // The callback checks that start index 1 is preselected, picks the third radio and presses OK,
    // so the call returns 2. The screenshot is taken while the dialog is up.
    whenModalShown([&shot](QWidget *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Выбор"));
        const auto radios = w->findChildren<QRadioButton *>();
        ASSERT_EQ(radios.size(), 3);
        EXPECT_TRUE(radios.at(1)->isChecked());  // the starting index
        radios.at(2)->click();
        shot = qvtest::saveScreenshot(w, QStringLiteral("choose_from_list"));
        clickButton(w, QStringLiteral("OK"));
    });
    EXPECT_EQ(ChooseFromList(QStringLiteral("Выбор"), QStringLiteral("Формат"), items, 1), 2);
    EXPECT_FALSE(shot.isEmpty());

    // Cancel gives -1 whatever the start index.
    whenModalShown([](QWidget *w) { clickButton(w, QStringLiteral("Отмена")); });
    EXPECT_EQ(ChooseFromList(QStringLiteral("Выбор"), QStringLiteral("Формат"), items, 0), -1);
}

TEST(UiHelpers, EditTextDialogHandsBackTheTextAlsoOnCancel)
{
    QStringList lines{QStringLiteral("первая"), QStringLiteral("вторая")};
    // BitBtn2 is the OK button, and BitBtn3 is hidden while editing. The "!" typed at the end
    // still reaches lines after Cancel, though the call returns false.
    whenModalShown([](QWidget *w) {
        auto *form = qobject_cast<TfmInputText *>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->BitBtn2->isVisible());
        EXPECT_FALSE(form->BitBtn3->isVisible());
        form->Memo1->moveCursor(QTextCursor::End);
        QTest::keyClicks(form->Memo1, QStringLiteral("!"));
        clickButton(form, QStringLiteral("Отмена"));
    });
    EXPECT_FALSE(EditTextDialog(QStringLiteral("Текст"), lines, false, 0));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("первая"), QStringLiteral("вторая!")}));

    // A limit of 4 cuts the typed "abcdef" in the editor itself. OK then hands back the one line
    // "abcd" in the cleared list.
    whenModalShown([](QWidget *w) {
        auto *form = qobject_cast<TfmInputText *>(w);
        ASSERT_NE(form, nullptr);
        QTest::keyClicks(form->Memo1, QStringLiteral("abcdef"));
        EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("abcd"));  // cut at the limit
        clickButton(form, QStringLiteral("OK"));
    });
    lines.clear();
    EXPECT_TRUE(EditTextDialog(QStringLiteral("Текст"), lines, false, 4));
    EXPECT_EQ(lines, QStringList{QStringLiteral("abcd")});

    // In read-only mode the memo cannot be edited and OK is hidden. Rejecting returns false.
    whenModalShown([](QWidget *w) {
        auto *form = qobject_cast<TfmInputText *>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->Memo1->isReadOnly());
        EXPECT_FALSE(form->BitBtn2->isVisible());  // no OK when read-only
        form->reject();
    });
    EXPECT_FALSE(EditTextDialog(QStringLiteral("Текст"), lines, true, 0));
}

TEST(UiHelpers, ShowTextDialogSavesWithCtrlS)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/journal");
    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines << QStringLiteral("строка %1").arg(i);
    // The outer callback arms a second one before pressing Ctrl+S, since the save dialog opens
    // inside the text dialog's event loop and must be answered there.
    whenModalShown([&file](QWidget *w) {
        auto *form = qobject_cast<TfmInputText *>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->Memo1->isReadOnly());
        EXPECT_FALSE(form->BitBtn1->isVisible());  // OK alone, in Cancel's place
        EXPECT_TRUE(form->BitBtn3->isVisible());
        qvtest::saveScreenshot(form, QStringLiteral("text_dialog"));
        whenModalShown([&file, form](QWidget *dialog) {
            auto *save = qobject_cast<QFileDialog *>(dialog);
            ASSERT_NE(save, nullptr);
            EXPECT_EQ(save->windowTitle(), QStringLiteral("Сохранение"));
            // The name goes into the dialog's name field itself: selectFile() leaves that field alone
            // while it has the focus, which it may have got by now on a loaded machine, and the dialog
            // then stayed open with nobody to close it.
            auto *name = save->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(file);
            // accept is invoked by name. If the dialog is still visible, the name was not taken,
            // so the dialog is rejected to keep the test from waiting forever.
            QMetaObject::invokeMethod(save, "accept");
            if (save->isVisible()) {
                ADD_FAILURE() << "the save dialog did not take " << file.toStdString();
                save->reject();
            }
            // The text dialog's accept is queued to the event loop, so it closes only after the
            // save has been handled.
            QTimer::singleShot(0, form, &QDialog::accept);
        });
        QTest::keyClick(form->Memo1, Qt::Key_S, Qt::ControlModifier);
    });
    // ShowTextDialog returns once the queued accept closes it. The saved text is each line
    // followed by a newline.
    ShowTextDialog(QStringLiteral("Журнал"), lines, true, true);
    // The default extension is added to a name without one.
    EXPECT_EQ(ReadTextFile(file + QStringLiteral(".txt")), lines.join(u'\n') + u'\n');
}

TEST(UiHelpers, ShowControlMaximizedPutsTheControlBack)
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *left = new QLabel(QStringLiteral("слева"));
    auto *middle = new QLabel(QStringLiteral("в середине"));
    auto *right = new QLabel(QStringLiteral("справа"));
    // middle sits at index 1 with stretch 3, the values checked once it is put back.
    layout->addWidget(left);
    layout->addWidget(middle, 3);
    layout->addWidget(right);
    window.show();

    int keys = 0;
    // Inside the maximised window, middle's top-level window is the dialog itself, so the control
    // was moved into it.
    whenModalShown([middle](QWidget *w) {
        EXPECT_EQ(middle->window(), w);
        EXPECT_TRUE(w->isMaximized());
        // It covers the screen also where no window manager maximises it.
        QTest::qWait(100);
        // United with the screen's available area, the frame must stay the same, which means it
        // covers that whole area.
        EXPECT_EQ(w->frameGeometry().united(w->screen()->availableGeometry()), w->frameGeometry())
            << "shown at " << w->geometry().x() << "," << w->geometry().y() << " " << w->width() << "x" << w->height();
        // F5 sent to the control while it is maximised reaches the key callback, which counts it.
        // Rejecting then closes the window.
        QTest::keyClick(middle, Qt::Key_F5);
        static_cast<QDialog *>(w)->reject();
    });
    // The callback receives the window's key events and returns true for each one.
    ShowControlMaximized(middle, [&keys](QKeyEvent *e) {
        keys += e->key() == Qt::Key_F5;
        return true;
    });
    EXPECT_EQ(keys, 1);
    // Afterwards middle is back in its window, at index 1 with stretch 3, and visible.
    EXPECT_EQ(middle->parentWidget(), &window);
    EXPECT_EQ(layout->indexOf(middle), 1);
    EXPECT_EQ(layout->stretch(1), 3);
    EXPECT_TRUE(middle->isVisible());
}

TEST(UiHelpers, OkCancelForm)
{
    // false asks for a form that is not sizeable.
    std::unique_ptr<TOkCancelForm> form(CreateOkCancelForm(QStringLiteral("Выбор экземпляров"), false));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Выбор экземпляров"));
    form->resize(420, 260);
    QSize sizeShown;
    QPoint centreShown;
    bool fixed = false;
    whenModalShown([&](QWidget *w) {
        sizeShown = w->size();
        centreShown = w->geometry().center();
        fixed = w->minimumSize() == w->maximumSize();
        clickButton(w, QStringLiteral("OK"));
    });
    // exec returns Accepted on OK and Rejected on Cancel.
    EXPECT_EQ(form->exec(), QDialog::Accepted);
    // Without sizing: the size the caller gave it, fixed, centred on the screen.
    EXPECT_EQ(sizeShown, QSize(420, 260));
    // fixed means the minimum size equals the maximum size. The centre may be up to 2 pixels away
    // from the centre of the screen's available area.
    EXPECT_TRUE(fixed);
    const QPoint screenCentre = form->screen()->availableGeometry().center();
    EXPECT_LE((centreShown - screenCentre).manhattanLength(), 2) << centreShown.x() << "," << centreShown.y();
    whenModalShown([](QWidget *w) { clickButton(w, QStringLiteral("Отмена")); });
    EXPECT_EQ(form->exec(), QDialog::Rejected);

    std::unique_ptr<TOkCancelForm> sizeable(CreateOkCancelForm(QStringLiteral("Размер"), true));
    whenModalShown([&](QWidget *w) {
        fixed = w->minimumSize() == w->maximumSize();
        clickButton(w, QStringLiteral("OK"));
    });
    sizeable->exec();
    // A sizeable form has differing minimum and maximum sizes.
    EXPECT_FALSE(fixed);
}
