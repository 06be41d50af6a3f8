// Copy, cut and paste inside the content editor, as the user does them: the editor opened as the
// program opens it, selections made with the keys, Ctrl+C, Ctrl+X and Ctrl+V sent to the editor.

#include "../platform/richview/richviewfixture.h"
#include "editortestsupport.h"

#include "richtext/rvfhostprotocol.h"
#include "richtext/tfmqelrvxmledit.h"

#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvxml.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <gtest/gtest.h>

namespace {

RvStyleSheet cbSheet()
{
    RvStyleSheet sheet;
    sheet.TextStyles[0].StyleName = QStringLiteral("Обычный");
    RvTextStyle bold;
    bold.StyleName = QStringLiteral("Жирный");
    bold.Style = rvfsBold;
    sheet.TextStyles.append(bold);
    sheet.ParaStyles[0].StyleName = QStringLiteral("Абзац");
    sheet.ListStyles.append(rvtest::decimalList(QStringLiteral("Нумерация")));
    return sheet;
}

// The editor as EditRichText opens it; the check runs while it is shown.
class TClipEditor : public TfmQELRVXMLEdit {
public:
    using TfmQELRVXMLEdit::TfmQELRVXMLEdit;
    std::function<void(TClipEditor *)> onShown;
    void ShowModal() override
    {
        resize(1000, 700);
        show();
        activateWindow();
        QCoreApplication::processEvents();
        if (onShown)
            onShown(this);
    }
};

void cbOpen(const QString &text, const std::function<void(TClipEditor *)> &check)
{
    bool ran = false;
    const TRVEditorClass factory = [&](QWidget *owner) {
        auto *form = new TClipEditor(owner);
        form->onShown = [&](TClipEditor *f) {
            ran = true;
            f->Editor()->setFocus();
            check(f);
        };
        return form;
    };
    EditRichText(QStringLiteral("Текст"), false, text, {}, factory, false, false, {}, false, cbSheet(), {}, nullptr,
                 {}, nullptr, true, {}, nullptr);
    EXPECT_TRUE(ran);
}

void cbKey(TClipEditor *form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int times = 1)
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(form->Editor(), key, modifiers);
}

// The text of the document as the user reads it: paragraphs on lines, cells as their own lines.
QString cbText(TClipEditor *form)
{
    QString text = form->Editor()->document()->toRawText();
    text.remove(QChar(0x200B)).remove(QChar::ObjectReplacementCharacter);
    text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar(QChar::LineSeparator), u'\n');
    text.replace(QChar(0xFDD0), u'\n').replace(QChar(0xFDD1), u'\n');
    return text;
}

QString cbCellText(const RvDocument &doc, QTextTable *table, int row, int column)
{
    QString text;
    for (const RvItem &item : RvData::cell(&doc, table, row, column).items())
        if (item.kind == RvItemKind::Text)
            text += (text.isEmpty() || doc.continuesLine(item) ? QString() : QStringLiteral("\n")) + doc.itemText(item);
    return text;
}

void cbPara(RvDocument &doc, const QString &text, int style = 0, bool continues = false)
{
    RvNewItem item = doc.newItem(RvItemKind::Text);
    item.text = text;
    item.styleNo = style;
    item.continuesLine = continues;
    doc.appendItem(item, RvInsertMode::Direct);
}

// A paragraph, a 2x2 table "alpha beta / gamma delta" and a paragraph; with nested, cell (1, 1) also
// holds a table "n1 n2".
QString cbTableText(bool nested = false)
{
    RvDocument doc;
    doc.setStyleSheet(cbSheet());
    cbPara(doc, QStringLiteral("before"));
    RvNewItem t = doc.newItem(RvItemKind::Table);
    t.rows = 2;
    t.columns = 2;
    const RvItem table = doc.appendItem(t, RvInsertMode::Direct);
    QTextTable *qt = table.table;
    const QStringList words{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma"),
                            QStringLiteral("delta")};
    for (int i = 0; i < 4; ++i) {
        RvNewItem w = doc.newItem(RvItemKind::Text);
        w.text = words.at(i);
        w.continuesLine = true;
        doc.insertItem(qt->cellAt(i / 2, i % 2).firstPosition(), w, RvInsertMode::Direct);
    }
    if (nested) {
        RvNewItem n = doc.newItem(RvItemKind::Table);
        n.rows = 1;
        n.columns = 2;
        const RvItem inner = doc.insertItem(qt->cellAt(1, 1).lastPosition(), n, RvInsertMode::Direct);
        for (int c = 0; c < 2; ++c) {
            RvNewItem w = doc.newItem(RvItemKind::Text);
            w.text = QStringLiteral("n%1").arg(c + 1);
            w.continuesLine = true;
            doc.insertItem(inner.table->cellAt(0, c).firstPosition(), w, RvInsertMode::Direct);
        }
    }
    cbPara(doc, QStringLiteral("after"));
    return rvxmlWriteText(doc);
}

QTextTable *cbTable(TClipEditor *form, int index = 0)
{
    int n = 0;
    for (const RvItem &item : form->Editor()->rvDocument()->root().items())
        if (item.kind == RvItemKind::Table && n++ == index)
            return item.table;
    return nullptr;
}

// Puts the caret at a position, as a click there does.
void cbCaret(TClipEditor *form, int position)
{
    QTextCursor cursor = form->Editor()->textCursor();
    cursor.setPosition(position);
    form->Editor()->setTextCursor(cursor);
}

} // namespace

TEST(EditorClipboard, CopyAndCutOfPartOfATextItemPasteExactlyThatText)
{
    rttest::Settings settings;
    RvDocument source;
    source.setStyleSheet(cbSheet());
    cbPara(source, QStringLiteral("hello world"));
    const QString text = rvxmlWriteText(source);

    // Copy "world", paste it at the end.
    cbOpen(text, [](TClipEditor *form) {
        cbKey(form, Qt::Key_End, Qt::ControlModifier);
        cbKey(form, Qt::Key_Left, Qt::ShiftModifier, 5);
        ASSERT_EQ(form->Editor()->textCursor().selectedText(), QStringLiteral("world"));
        cbKey(form, Qt::Key_C, Qt::ControlModifier);
        const std::optional<QString> clip =
            DecodeRVXMLClip(QApplication::clipboard()->mimeData()->data(RVXMLClipboardMimeType()));
        ASSERT_TRUE(clip.has_value());
        EXPECT_TRUE(clip->contains(QStringLiteral("\">world</text></p></document>"))) << clip->toStdString();
        EXPECT_FALSE(clip->contains(QStringLiteral("hello"))) << clip->toStdString();
        cbKey(form, Qt::Key_End);
        cbKey(form, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(cbText(form), QStringLiteral("hello worldworld"));
    });

    // Cut "world", paste it at the start; undo takes the paste back, then the cut.
    cbOpen(text, [](TClipEditor *form) {
        cbKey(form, Qt::Key_End, Qt::ControlModifier);
        cbKey(form, Qt::Key_Left, Qt::ShiftModifier, 5);
        cbKey(form, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(cbText(form), QStringLiteral("hello "));
        cbKey(form, Qt::Key_Home, Qt::ControlModifier);
        cbKey(form, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(cbText(form), QStringLiteral("worldhello "));
        cbKey(form, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(cbText(form), QStringLiteral("hello "));
        cbKey(form, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(cbText(form), QStringLiteral("hello world"));
    });
}

TEST(EditorClipboard, ASelectionAcrossItemsAndParagraphsKeepsItsItemsAndBreak)
{
    rttest::Settings settings;
    RvDocument source;
    source.setStyleSheet(cbSheet());
    cbPara(source, QStringLiteral("Жирный"), 1);
    cbPara(source, QStringLiteral(" текст"), 0, true);
    cbPara(source, QStringLiteral("второй абзац"));
    cbOpen(rvxmlWriteText(source), [](TClipEditor *form) {
        // From "ный" of the bold item over the paragraph break to "второй".
        cbKey(form, Qt::Key_Home, Qt::ControlModifier);
        cbKey(form, Qt::Key_Right, Qt::NoModifier, 3);
        cbKey(form, Qt::Key_Right, Qt::ShiftModifier, 3 + 6 + 1 + 6);
        ASSERT_EQ(form->Editor()->textCursor().selectedText(),
                  QStringLiteral("ный текст") + QChar(QChar::ParagraphSeparator) + QStringLiteral("второй"));
        cbKey(form, Qt::Key_C, Qt::ControlModifier);
        cbKey(form, Qt::Key_End, Qt::ControlModifier);
        cbKey(form, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(cbText(form), QStringLiteral("Жирный текст\nвторой абзацный текст\nвторой"));
        // The pasted part of the bold item is bold, the rest plain.
        const RvDocument &doc = *form->Editor()->rvDocument();
        const QList<RvItem> items = doc.root().items();
        QStringList styled;
        for (const RvItem &item : items)
            styled << QStringLiteral("%1:%2").arg(doc.itemText(item)).arg(doc.styleNo(item));
        EXPECT_EQ(styled.join(u'|'), QStringLiteral("Жирный:1| текст:0|второй абзац:0|ный:1| текст:0|второй:0"));

        // Cut over the break and paste it back where it was: the text is as before.
        cbKey(form, Qt::Key_Home, Qt::ControlModifier);
        cbKey(form, Qt::Key_End);
        cbKey(form, Qt::Key_Right, Qt::ShiftModifier, 1 + 6);
        cbKey(form, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(cbText(form), QStringLiteral("Жирный текст абзацный текст\nвторой"));
        cbKey(form, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(cbText(form), QStringLiteral("Жирный текст\nвторой абзацный текст\nвторой"));
    });
}

TEST(EditorClipboard, ASelectionInsideATableCellPastesItsTextOnly)
{
    rttest::Settings settings;
    cbOpen(cbTableText(), [](TClipEditor *form) {
        const RvDocument &doc = *form->Editor()->rvDocument();
        QTextTable *table = cbTable(form);
        ASSERT_NE(table, nullptr);
        // Copy "pha" of "alpha", paste it after "delta".
        cbCaret(form, table->cellAt(0, 0).lastPosition());
        cbKey(form, Qt::Key_Left, Qt::ShiftModifier, 3);
        cbKey(form, Qt::Key_C, Qt::ControlModifier);
        cbCaret(form, table->cellAt(1, 1).lastPosition());
        cbKey(form, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(cbCellText(doc, table, 1, 1), QStringLiteral("deltapha"));
        // Cut "bet" of "beta", paste it before "gamma".
        cbCaret(form, table->cellAt(0, 1).firstPosition());
        cbKey(form, Qt::Key_Right, Qt::ShiftModifier, 3);
        cbKey(form, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(cbCellText(doc, table, 0, 1), QStringLiteral("a"));
        cbCaret(form, table->cellAt(1, 0).firstPosition());
        cbKey(form, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(cbCellText(doc, table, 1, 0), QStringLiteral("betgamma"));
        EXPECT_EQ(cbCellText(doc, table, 0, 0), QStringLiteral("alpha"));
        EXPECT_EQ(doc.root().items().size(), 3); // no table or paragraph came with the text
        rttest::saveShot(form, QStringLiteral("editor-clipboard-cell"));
    });
}

TEST(EditorClipboard, SelectedCellsAndNestedTablesGoAsTables)
{
    rttest::Settings settings;
    // Two cells of a row: a table of one row and two cells.
    cbOpen(cbTableText(), [](TClipEditor *form) {
        const RvDocument &doc = *form->Editor()->rvDocument();
        QTextTable *table = cbTable(form);
        ASSERT_NE(table, nullptr);
        cbCaret(form, table->cellAt(0, 0).firstPosition());
        cbKey(form, Qt::Key_Right, Qt::ShiftModifier, 7);
        int firstRow = -1, rows = 0, firstColumn = -1, columns = 0;
        form->Editor()->textCursor().selectedTableCells(&firstRow, &rows, &firstColumn, &columns);
        ASSERT_EQ(rows * columns, 2);
        cbKey(form, Qt::Key_C, Qt::ControlModifier);
        cbKey(form, Qt::Key_End, Qt::ControlModifier);
        cbKey(form, Qt::Key_V, Qt::ControlModifier);
        QTextTable *copy = cbTable(form, 1);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->rows(), 1);
        ASSERT_EQ(copy->columns(), 2);
        EXPECT_EQ(cbCellText(doc, copy, 0, 0), QStringLiteral("alpha"));
        EXPECT_EQ(cbCellText(doc, copy, 0, 1), QStringLiteral("beta"));
        EXPECT_TRUE(cbText(form).startsWith(QStringLiteral("before\n"))) << cbText(form).toStdString();
    });
    // The content of a cell that holds a table, pasted into another cell: the table is nested there.
    cbOpen(cbTableText(true), [](TClipEditor *form) {
        const RvDocument &doc = *form->Editor()->rvDocument();
        QTextTable *table = cbTable(form);
        ASSERT_NE(table, nullptr);
        QTextCursor cursor = form->Editor()->textCursor();
        cursor.setPosition(table->cellAt(1, 1).firstPosition());
        cursor.setPosition(table->cellAt(1, 1).lastPosition(), QTextCursor::KeepAnchor);
        form->Editor()->setTextCursor(cursor);
        cbKey(form, Qt::Key_C, Qt::ControlModifier);
        cbCaret(form, table->cellAt(0, 0).lastPosition());
        cbKey(form, Qt::Key_V, Qt::ControlModifier);
        QTextTable *inner = nullptr;
        QString words;
        for (const RvItem &item : RvData::cell(&doc, table, 0, 0).items()) {
            if (item.kind == RvItemKind::Table)
                inner = item.table;
            else
                words += doc.itemText(item);
        }
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(words, QStringLiteral("alphadelta"));
        EXPECT_EQ(cbCellText(doc, inner, 0, 0), QStringLiteral("n1"));
        EXPECT_EQ(cbCellText(doc, inner, 0, 1), QStringLiteral("n2"));
        rttest::saveShot(form, QStringLiteral("editor-clipboard-nested"));
    });
}

TEST(EditorClipboard, APasteThatBringsNothingChangesNothing)
{
    rttest::Settings settings;
    RvDocument source;
    source.setStyleSheet(cbSheet());
    cbPara(source, QStringLiteral("hello world"));
    cbOpen(rvxmlWriteText(source), [](TClipEditor *form) {
        RvDocument empty;
        empty.setStyleSheet(cbSheet());
        const QStringList fragments{rvxmlWriteRange(empty, 0, 0),
                                    QStringLiteral("<rvxml version=\"1\"><document stringtags=\"1\"><p><text/></p>"
                                                   "</document></rvxml>")};
        for (const QString &fragment : fragments) {
            auto *mime = new QMimeData;
            mime->setData(RVXMLClipboardMimeType(), EncodeRVXMLClip(fragment));
            mime->setText(QString());
            QApplication::clipboard()->setMimeData(mime);
            cbKey(form, Qt::Key_End, Qt::ControlModifier);
            cbKey(form, Qt::Key_Left, Qt::ShiftModifier, 5);
            const QList<RvUndoKind> steps = form->Editor()->undoKinds();
            cbKey(form, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(cbText(form), QStringLiteral("hello world"));
            EXPECT_EQ(form->Editor()->textCursor().selectedText(), QStringLiteral("world"));
            EXPECT_EQ(form->Editor()->undoKinds(), steps);
        }
    });
}
