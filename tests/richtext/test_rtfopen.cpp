// RTF written by other programs, opened in the content editor with "Открыть файл..." and saved again
// with "Сохранить как...".

#include "../platform/richview/richviewfixture.h"
#include "editortestsupport.h"

#include "richtext/rvfcommands.h"
#include "richtext/tfmqelrvxmledit.h"

#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvxml.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTextTable>
#include <gtest/gtest.h>

namespace {

// Tests opening the RTF sample through the content editor's file-open command and checking what is
// shown, stored and saved. roOpen writes kRoRtf to a temporary directory and calls EditRichText
// with a factory whose form overrides ShowModal: the form shows itself, answers the open dialog
// with the RTF path, triggers FileOpen and runs the test's check, all before EditRichText returns.
// roShown and roCellText turn the loaded document into strings for comparison, and roSheet gives
// the style sheet, with its numbered list style, used when reading stored text back.
RvStyleSheet roSheet()
{
    RvStyleSheet sheet;
    sheet.TextStyles[0].StyleName = QStringLiteral("Обычный");
    sheet.ParaStyles[0].StyleName = QStringLiteral("Абзац");
    sheet.ListStyles.append(rvtest::decimalList(QStringLiteral("Нумерация")));
    return sheet;
}

// As a word processor writes it: a list table whose list starts at 10, a non-breaking space, a table
// whose cells say \intbl after their text (as some report tools write), and text after the closing
// brace.
const char kRoRtf[] =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Times New Roman;}}\n"
    "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat10{\\leveltext\\'02\\'00.;}"
    "{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid1}}\n"
    "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\n"
    "\\pard\\plain\\f0\\fs24 Before\\par\n"
    "{\\listtext\\pard\\plain 10.\\tab}\\pard\\plain\\ls1\\ilvl0\\fi-360\\li720 Ten\\par\n"
    "{\\listtext\\pard\\plain 11.\\tab}\\pard\\plain\\ls1\\ilvl0\\fi-360\\li720 Eleven\\par\n"
    "\\pard\\plain Non\\~breaking\\par\n"
    "\\trowd\\cellx3000\\cellx6000\n"
    "\\pard\\plain First\\intbl\\cell\n"
    "\\pard\\plain Second\\intbl\\cell\\row\n"
    "\\trowd\\cellx3000\\cellx6000\n"
    "\\pard\\plain Third\\intbl\\cell\n"
    "\\pard\\plain Fourth\\intbl\\cell\\row\n"
    "\\pard\\plain After\\par\n"
    "}\n"
    "Trailing words after the document\\par\n";

// Joins the text of every item in the cell that RvData::cell finds; a cell without items gives an
// empty string.
QString roCellText(const RvDocument &doc, QTextTable *table, int row, int column)
{
    QString text;
    for (const RvItem &item : RvData::cell(&doc, table, row, column).items())
        text += doc.itemText(item);
    return text;
}

// Opens the RTF with "Открыть файл..." in the content editor as the program opens it; check runs while
// the editor is shown.
void roOpen(const QTemporaryDir &dir, const std::function<void(TfmQELRVXMLEdit *)> &check)
{
    // The file is closed at the end of the inner scope, so its contents are written before the
    // editor opens it.
    const QString rtfPath = dir.filePath(QStringLiteral("report.rtf"));
    {
        QFile file(rtfPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kRoRtf);
    }
    // Set only when the form's ShowModal runs the callback; if the form is never shown the final
    // check fails.
    bool ran = false;
    const TRVEditorClass factory = [&](QWidget *owner) {
        struct Form : TfmQELRVXMLEdit {
            using TfmQELRVXMLEdit::TfmQELRVXMLEdit;
            std::function<void(Form *)> shown;
            // Does not block: it shows the form, processes events so the form is laid out, then
            // runs the callback at once.
            void ShowModal() override
            {
                resize(1000, 700);
                show();
                QCoreApplication::processEvents();
                shown(this);
            }
        };
        auto *form = new Form(owner);
        form->shown = [&](Form *f) {
            ran = true;
            // The open dialog is replaced by a lambda returning the path, so FileOpen opens the
            // sample without asking.
            f->Commands()->openFileDialog = [&] { return rtfPath; };
            f->Commands()->action(RvfCommands::FileOpen)->trigger();
            check(f);
        };
        return form;
    };
    // The check runs inside this call, while the form is shown.
    EditRichText(QStringLiteral("Текст"), false, {}, {}, factory, false, false, {}, false, roSheet(), {}, nullptr, {},
                 nullptr, true, {}, nullptr);
    EXPECT_TRUE(ran);
}

// The paragraphs of the document as shown: markers by their text, a table as "T".
QString roShown(const RvDocument &doc)
{
    QStringList shown;
    // Only top-level items are listed, so everything inside a table becomes a single "T".
    for (const RvItem &item : doc.root().items()) {
        if (item.kind == RvItemKind::ListMarker)
            shown << doc.markerText(item);
        else if (item.kind == RvItemKind::Table)
            shown << QStringLiteral("T");
        else
            shown << doc.itemText(item);
    }
    // For the sample this gives something like "Before|10.|Ten|11.|Eleven|…".
    return shown.join(u'|');
}

} // namespace

TEST(EditorRtfOpen, AListThatStartsAtTenShowsTenAndKeepsItInTheStoredForm)
{
    rttest::Settings settings;
    QTemporaryDir dir;
    roOpen(dir, [](TfmQELRVXMLEdit *f) {
        const RvDocument &doc = *f->Editor()->rvDocument();
        // The markers follow the list's start value of 10, not 1.
        EXPECT_TRUE(roShown(doc).startsWith(QStringLiteral("Before|10.|Ten|11.|Eleven|"))) << roShown(doc).toStdString();
        rttest::saveShot(f, QStringLiteral("editor-rtf-open"));
        const QString stored = rvxmlWriteText(doc);
        RvDocument back;
        back.setStyleSheet(roSheet());
        // The stored form must be read in full, keep the markers 10 and 11, and write out the same
        // text again.
        EXPECT_FALSE(rvxmlReadText(back, stored).partlyRead);
        QStringList markers;
        for (const RvItem &item : back.root().items())
            if (item.kind == RvItemKind::ListMarker)
                markers << back.markerText(item);
        EXPECT_EQ(markers.join(u'|'), QStringLiteral("10.|11."));
        EXPECT_EQ(rvxmlWriteText(back), stored);
    });
}

TEST(EditorRtfOpen, CellTextBeforeItsIntblIsInTheTableAndNothingAfterTheClosingBraceIsRead)
{
    rttest::Settings settings;
    QTemporaryDir dir;
    roOpen(dir, [](TfmQELRVXMLEdit *f) {
        const RvDocument &doc = *f->Editor()->rvDocument();
        // Text after the closing brace is not read, so "After" ends the document and the cells are
        // not loose paragraphs.
        EXPECT_TRUE(roShown(doc).endsWith(QStringLiteral("breaking|T|After"))) << roShown(doc).toStdString();
        QTextTable *table = nullptr;
        for (const RvItem &item : doc.root().items())
            if (item.kind == RvItemKind::Table)
                table = item.table;
        ASSERT_NE(table, nullptr);
        // Cell text written before its intbl word still lands in the cells, giving two rows of
        // two.
        ASSERT_EQ(table->rows(), 2);
        ASSERT_EQ(table->columns(), 2);
        EXPECT_EQ(roCellText(doc, table, 0, 0), QStringLiteral("First"));
        EXPECT_EQ(roCellText(doc, table, 0, 1), QStringLiteral("Second"));
        EXPECT_EQ(roCellText(doc, table, 1, 0), QStringLiteral("Third"));
        EXPECT_EQ(roCellText(doc, table, 1, 1), QStringLiteral("Fourth"));
    });
}

TEST(EditorRtfOpen, SavedAsTextANonBreakingSpaceStaysOne)
{
    rttest::Settings settings;
    QTemporaryDir dir;
    const QString textPath = dir.filePath(QStringLiteral("report.txt"));
    roOpen(dir, [&](TfmQELRVXMLEdit *f) {
        // The RTF non-breaking space is read as U+00A0, not as a plain space.
        EXPECT_TRUE(roShown(*f->Editor()->rvDocument()).contains(QStringLiteral("|Non\u00A0breaking|")));
        // The save dialog returns a .txt path, so Save As writes plain text.
        f->Commands()->saveFileDialog = [&] { return textPath; };
        f->Commands()->action(RvfCommands::FileSaveAs)->trigger();
    });
    // Read after roOpen has returned, as UTF-8; the U+00A0 must still be there and not have become
    // a plain space.
    QFile saved(textPath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Non\u00A0breaking"))) << text.toStdString();
}
