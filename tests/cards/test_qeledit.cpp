// The inner editors of the data-aware card controls: the one-line paste, the before-edit notice, the
// check box that asks before it toggles and the combo box's arrow navigation.

#include "cards/dataaware/qeledit.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// OneLine turns "\r\n" into one space, drops a lone "\n" and turns a lone "\r" into a space, so
// "\r\n\r\n" becomes two spaces.
TEST(QELEdit, PastedTextBecomesOneLine)
{
    const struct {
        const char *pasted;
        const char *inserted;
    } cases[] = {
        {"первая\r\nвторая", "первая вторая"}, {"a\nb", "ab"},        {"a\rb", "a b"},
        {"\r\n\r\n", "  "},                     {"без переводов", "без переводов"}, {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pasted);
        EXPECT_EQ(TQELEdit::OneLine(QString::fromUtf8(c.pasted)), QString::fromUtf8(c.inserted));
        TQELEdit edit;
        edit.setText(QStringLiteral("[]"));
        // With the caret at 1, the pasted text must land exactly between the brackets.
        edit.setCursorPosition(1);
        // This uses the system clipboard, so it needs a running application with a clipboard.
        QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit.text(), QStringLiteral("[") + QString::fromUtf8(c.inserted) + QStringLiteral("]"));
    }
}

TEST(QELEdit, TellsBeforeCutPasteAndUndoAndAReadOnlyEditInsertsNothing)
{
    TQELEdit edit;
    int notices = 0;
    edit.OnBeforeEdit = [&] { ++notices; };
    edit.setText(QStringLiteral("текст"));
    edit.selectAll();
    // Cut, undo and paste each send exactly one OnBeforeEdit notice, before the text changes.
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(edit.text().isEmpty());
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(edit.text(), QStringLiteral("текст"));
    QApplication::clipboard()->setText(QStringLiteral("x\r\ny"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(notices, 3);

    // When the edit is read-only, neither Ctrl+V nor PasteText changes the text.
    edit.setReadOnly(true);
    const QString before = edit.text();
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    edit.PasteText(QStringLiteral("ещё"));
    EXPECT_EQ(edit.text(), before);
}

TEST(QELMemo, TellsBeforeCutPasteAndUndo)
{
    TQELMemo memo;
    int notices = 0;
    memo.OnBeforeEdit = [&] { ++notices; };
    memo.setPlainText(QStringLiteral("строка"));
    memo.selectAll();
    QTest::keyClick(&memo, Qt::Key_X, Qt::ControlModifier);
    QApplication::clipboard()->setText(QStringLiteral("a\r\nb"));
    QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    // The multiline editor also sends one notice for each of cut, paste and undo.
    EXPECT_EQ(notices, 3);
}

TEST(QELCheckBox, AsksBeforeTogglingAndEnterToggles)
{
    TQELCheckBox box;
    box.setText(QStringLiteral("Флажок"));
    box.resize(120, 24);
    box.show();
    // The window must be exposed so the mouse click lands on the box.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    bool allow = false;
    int asked = 0;
    // The handler receives the box as sender and Allow already true; whatever it leaves in Allow
    // decides the toggle.
    box.OnCanClick = [&](QObject *sender, bool &Allow) {
        EXPECT_EQ(sender, &box);
        EXPECT_TRUE(Allow);
        ++asked;
        Allow = allow;
    };
    QSignalSpy clicked(&box, &QCheckBox::clicked);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, 12));
    QTest::keyClick(&box, Qt::Key_Space);
    QTest::keyClick(&box, Qt::Key_Return);
    // With Allow false, mouse, Space and Return all leave the box unchecked and emit no clicked
    // signal. asked is only bounded below, because one input may ask more than once.
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_GE(asked, 3);

    allow = true;
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, 12));
    EXPECT_TRUE(box.isChecked());
    // Once allowed, Enter toggles the box just as the mouse does, giving two clicked signals in
    // all.
    QTest::keyClick(&box, Qt::Key_Enter);
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(clicked.count(), 2);
}

TEST(QELcxComboBox, ArrowsMoveTheCaretAsNavigation)
{
    TQELcxComboBox combo;
    combo.setEditable(true);
    combo.addItems({QStringLiteral("первый"), QStringLiteral("второй")});
    combo.setCurrentIndex(0);
    combo.lineEdit()->setCursorPosition(3);
    QList<bool> duringMoves;
    QObject::connect(combo.lineEdit(), &QLineEdit::cursorPositionChanged, &combo,
                     [&] { duringMoves.append(combo.ArrowNavigation()); });
    QTest::keyClick(&combo, Qt::Key_Left);
    EXPECT_EQ(combo.lineEdit()->cursorPosition(), 2);
    QTest::keyClick(&combo, Qt::Key_Right);
    QTest::keyClick(&combo, Qt::Key_Right);
    EXPECT_EQ(combo.lineEdit()->cursorPosition(), 4);
    EXPECT_EQ(duringMoves, (QList<bool>{true, true, true}));
    EXPECT_FALSE(combo.ArrowNavigation());
    // The arrows move the caret and never change the selected item.
    EXPECT_EQ(combo.currentIndex(), 0);

    // The colour-mapping hook sees the combo's colours when it is made.
    int mapped = 0;
    // The static hook is applied to the colours when a combo is constructed, and it runs twice for
    // one combo.
    TQELcxComboBox::ColorMapping() = [&](const QColor &c) {
        ++mapped;
        return c.darker(110);
    };
    TQELcxComboBox dark;
    // Clearing the hook straight away keeps it from touching any combo made later.
    TQELcxComboBox::ColorMapping() = nullptr;
    EXPECT_EQ(mapped, 2);
    EXPECT_EQ(dark.palette().color(QPalette::Base), combo.palette().color(QPalette::Base).darker(110));
}

} // namespace
