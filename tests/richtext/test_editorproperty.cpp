// Random editing of the content editor against a plain model of its text: typing, Enter, selections
// inside paragraphs, across items and paragraphs and inside table cells (nested ones too), cut, copy,
// paste, Delete, undo and redo, all sent to the editor as keys. After every step the editor's text
// must be the model's; after every sequence the document is stored, read back and must be equal.
//
// QV_EDITOR_SEQUENCES sets the number of sequences (300 by default), QV_EDITOR_SEED the first seed.

#include "editortestsupport.h"

#include "richtext/tfmqelrvxmledit.h"

#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvxml.h"

#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>

#include <iostream>
#include <random>

namespace {

// ---- the plain model: containers of paragraphs and tables ----

struct PmContainer;

struct PmBlock {
    QString text;
    // Holds either a paragraph's text or a table of rows by columns cells, each cell a container
    // of its own. Only the text and the table shapes are modelled; styles and items are not.
    int rows = 0; // a table when rows > 0
    int columns = 0;
    // There are rows * columns cells in row-major order, so cell k lies at row k / columns, column
    // k % columns, the same split that pmPosition uses.
    QList<PmContainer> cells; // row by row
    bool isTable() const { return rows > 0; }
};

// A run of paragraphs and tables: either the whole document or one table cell.
struct PmContainer {
    QList<PmBlock> blocks;
};

PmBlock pmText(const QString &text)
{
    PmBlock block;
    block.text = text;
    return block;
}

using PmPath = QList<QPair<int, int>>; // (index of the table in its container, index of the cell)

// Renders a container as one line, used both for the comparison and for the log. For example, a
// paragraph "ab" followed by a 1x2 table whose cells hold "x" and nothing gives
// ['ab'|T1x2{['x'],['']}]. Two containers count as equal exactly when their dumps match.
QString pmDump(const PmContainer &c)
{
    QStringList parts;
    for (const PmBlock &b : c.blocks) {
        if (!b.isTable()) {
            parts << QLatin1Char('\'') + b.text + QLatin1Char('\'');
            continue;
        }
        QStringList cells;
        for (const PmContainer &cell : b.cells)
            cells << pmDump(cell);
        parts << QStringLiteral("T%1x%2{%3}").arg(b.rows).arg(b.columns).arg(cells.join(u','));
    }
    return QLatin1Char('[') + parts.join(u'|') + QLatin1Char(']');
}

// Follows the path from the root, where each step picks a table by its block index and then one of
// its cells. An empty path gives the root. Nothing is bounds-checked, so the path must fit the
// model's current shape.
PmContainer &pmContainer(PmContainer &root, const PmPath &path)
{
    PmContainer *c = &root;
    for (const auto &step : path)
        c = &c->blocks[step.first].cells[step.second];
    return *c;
}

// Collects, depth first and each parent before its cells, the path of every container. Paragraphs
// have no cells, so the inner loop adds nothing for them.
void pmPaths(const PmContainer &c, const PmPath &at, QList<PmPath> &out)
{
    out.append(at);
    for (int b = 0; b < c.blocks.size(); ++b)
        for (int k = 0; k < c.blocks.at(b).cells.size(); ++k)
            pmPaths(c.blocks.at(b).cells.at(k), at + PmPath{{b, k}}, out);
}

// Returns the fragment from (b1, o1) to (b2, o2), which needs b1 <= b2 and, within one block, o1
// <= o2. The two ends are partial paragraphs and every block in between is taken whole, tables
// included. For example, with 'abc','de','fgh' and the range (0,1) to (2,2) the result is
// 'bc','de','fg'.
QList<PmBlock> pmCopy(const PmContainer &c, int b1, int o1, int b2, int o2)
{
    if (b1 == b2)
        return {pmText(c.blocks.at(b1).text.mid(o1, o2 - o1))};
    QList<PmBlock> f{pmText(c.blocks.at(b1).text.mid(o1))};
    for (int b = b1 + 1; b < b2; ++b)
        f.append(c.blocks.at(b));
    f.append(pmText(c.blocks.at(b2).text.left(o2)));
    return f;
}

// Joins the text of b1 before o1 with the text of b2 after o2, then removes blocks b1+1 to b2.
// When b1 == b2 nothing is removed. With 'abc','de','fgh' and the range (0,1) to (2,2) the
// container keeps 'ah'.
void pmDelete(PmContainer &c, int b1, int o1, int b2, int o2)
{
    c.blocks[b1].text = c.blocks.at(b1).text.left(o1) + c.blocks.at(b2).text.mid(o2);
    c.blocks.remove(b1 + 1, b2 - b1);
}

// Inserts a fragment at (b, o); returns the caret after it.
QPair<int, int> pmInsert(PmContainer &c, int b, int o, const QList<PmBlock> &f)
{
    // The old text is taken before block b is rewritten, because its tail must move to the last
    // inserted paragraph.
    const QString text = c.blocks.at(b).text;
    // A one-paragraph fragment is spliced into the block, and the caret lands right after it.
    if (f.size() == 1) {
        c.blocks[b].text = text.left(o) + f.first().text + text.mid(o);
        return {b, o + int(f.first().text.size())};
    }
    // Otherwise the first piece ends block b, the middle blocks (tables too) follow it, and the
    // last piece takes the old tail. Inserting 'bc','de','fg' into 'xyz' at offset 1 gives
    // 'xbc','de','fgyz', with the caret at (b+2, 2).
    c.blocks[b].text = text.left(o) + f.first().text;
    for (int i = 1; i + 1 < f.size(); ++i)
        c.blocks.insert(b + i, f.at(i));
    c.blocks.insert(b + f.size() - 1, pmText(f.last().text + text.mid(o)));
    return {b + int(f.size()) - 1, int(f.last().text.size())};
}

// ---- the editor's side ----

// The paragraphs and tables of a container; with shownOnly the empty paragraphs right next to a table
// that the text layout does not show are left out (one after a table stands beside it, one before it
// lies on its top border unless a background shows it).
PmContainer pmRead(QTextFrame::iterator it, bool shownOnly = false)
{
    PmContainer c;
    // True only for the block right after a table frame, because any other child resets it.
    bool afterTable = false;
    for (; !it.atEnd(); ++it) {
        // A table is a child frame. Its cells are read recursively in row-major order, matching
        // PmBlock::cells.
        if (auto *t = qobject_cast<QTextTable *>(it.currentFrame())) {
            PmBlock b;
            b.rows = t->rows();
            b.columns = t->columns();
            for (int r = 0; r < t->rows(); ++r)
                for (int col = 0; col < t->columns(); ++col)
                    b.cells.append(pmRead(t->cellAt(r, col).begin(), shownOnly));
            c.blocks.append(b);
            afterTable = true;
        } else if (!it.currentFrame()) {
            // No current frame means the iterator stands on a plain block of this container.
            const QTextBlock block = it.currentBlock();
            QTextFrame::iterator next = it;
            ++next;
            // An empty paragraph before a table still shows when it has a background brush, so it
            // is kept.
            const bool beforeTable = !next.atEnd() && qobject_cast<QTextTable *>(next.currentFrame()) &&
                                     !block.blockFormat().hasProperty(QTextFormat::BackgroundBrush);
            // A length of 1 means the block holds only its separator, that is, an empty paragraph.
            const bool hidden = block.length() == 1 && (afterTable || beforeTable);
            if (!shownOnly || !hidden)
                c.blocks.append(pmText(block.text().remove(QChar(0x200B))));
            afterTable = false;
        } else {
            afterTable = false;
        }
    }
    return c;
}

PmContainer pmRead(const QTextDocument *doc, bool shownOnly = false)
{
    return pmRead(doc->rootFrame()->begin(), shownOnly);
}

// Moves forward index children. A table frame counts as one step, just like a block, which matches
// the indices of pmRead without shownOnly.
QTextFrame::iterator pmChild(QTextFrame::iterator it, int index)
{
    for (int i = 0; i < index; ++i)
        ++it;
    return it;
}

// Turns a model caret into a document position by walking the path's tables and cells, then
// stepping to the block and counting its visible characters.
int pmPosition(const QTextDocument *doc, const PmPath &path, int block, int offset)
{
    QTextFrame::iterator it = doc->rootFrame()->begin();
    for (const auto &step : path) {
        auto *t = qobject_cast<QTextTable *>(pmChild(it, step.first).currentFrame());
        it = t->cellAt(step.second / t->columns(), step.second % t->columns()).begin();
    }
    const QTextBlock b = pmChild(it, block).currentBlock();
    // Offsets count the characters the user sees (not the mark of an empty item).
    const QString text = b.text();
    int index = 0;
    // The loop stops at the offset-th visible character. If the offset equals the visible count,
    // index ends at text.size(), the end of the block. For "a", then 0x200B, then "b" with offset
    // 1: index 0 is seen as 0, index 1 is skipped, index 2 is seen as 1 and matches, so the result
    // is position + 2.
    for (int seen = 0; index < text.size(); ++index) {
        if (text.at(index) == QChar(0x200B))
            continue;
        if (seen++ == offset)
            break;
    }
    return b.position() + index;
}

// One sheet is shared by the form, the generated start documents and the read-back document: two
// text styles (the second bold), one paragraph style and a one-level list style.
RvStyleSheet pmSheet()
{
    RvStyleSheet sheet;
    sheet.TextStyles[0].StyleName = QStringLiteral("Обычный");
    RvTextStyle bold;
    bold.StyleName = QStringLiteral("Жирный");
    bold.Style = rvfsBold;
    sheet.TextStyles.append(bold);
    sheet.ParaStyles[0].StyleName = QStringLiteral("Абзац");
    RvListStyle numbers;
    numbers.StyleName = QStringLiteral("Нумерация");
    numbers.Levels = {RvListLevel()};
    sheet.ListStyles.append(numbers);
    return sheet;
}

// A starting document: paragraphs of one or two items, a table (one cell may hold a table) and more
// paragraphs.
QString pmStartText(std::mt19937 &rng)
{
    // Uniform in [0, n).
    auto pick = [&rng](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    static const QStringList words{QStringLiteral("один"), QStringLiteral("two"), QStringLiteral("три"),
                                   QStringLiteral("four"), QStringLiteral("пять"), QStringLiteral("six")};
    RvDocument doc;
    doc.setStyleSheet(pmSheet());
    // Builds one paragraph of one or two items. With position -1 the items are appended as a new
    // paragraph at the end. Otherwise they continue the line at that position, and each later item
    // goes after the earlier one by adding its text length to the returned position.
    auto paragraph = [&](int position) {
        const int items = 1 + pick(2);
        for (int i = 0; i < items; ++i) {
            RvNewItem item = doc.newItem(RvItemKind::Text);
            // Items are separated by a space, and the last item has none.
            item.text = words.at(pick(words.size())) + (i + 1 < items ? QStringLiteral(" ") : QString());
            // Style 0 or 1 of pmSheet, so text is plain or bold.
            item.styleNo = pick(2);
            item.continuesLine = i > 0 || position >= 0;
            if (position >= 0)
                position = doc.insertItem(position, item, RvInsertMode::Direct).position + int(item.text.size());
            else
                doc.appendItem(item, RvInsertMode::Direct);
        }
    };
    for (int i = 1 + pick(2); i > 0; --i)
        paragraph(-1);
    RvNewItem t = doc.newItem(RvItemKind::Table);
    t.rows = 2;
    t.columns = 2;
    QTextTable *table = doc.appendItem(t, RvInsertMode::Direct).table;
    // Filling the last cell first leaves the start positions of the earlier cells unchanged. Each
    // start position is still taken from the table right before it is used.
    for (int cell = 3; cell >= 0; --cell)
        paragraph(table->cellAt(cell / 2, cell % 2).firstPosition());
    if (pick(2)) {
        const int cell = pick(4);
        RvNewItem n = doc.newItem(RvItemKind::Table);
        n.rows = 1;
        n.columns = 2;
        // The inner table goes at the end of the chosen cell, after that cell's paragraph, and its
        // two cells are also filled from last to first.
        QTextTable *inner =
            doc.insertItem(table->cellAt(cell / 2, cell % 2).lastPosition(), n, RvInsertMode::Direct).table;
        for (int c = 1; c >= 0; --c)
            paragraph(inner->cellAt(0, c).firstPosition());
    }
    for (int i = 1 + pick(2); i > 0; --i)
        paragraph(-1);
    return rvxmlWriteText(doc);
}

// Totals across all sequences. kinds counts the steps by the first word of their name, and
// failures holds one message per failed sequence.
struct PmRun {
    int sequences = 0;
    int steps = 0;
    QMap<QString, int> kinds;
    QStringList failures;
};

// One sequence; false (with a failure text) when the editor and the model part.
bool pmSequence(TfmQELRVXMLEdit &form, quint32 seed, int length, PmRun &run)
{
    // The seed fixes both the start document and every step, so a failing seed replays exactly
    // when passed as QV_EDITOR_SEED.
    std::mt19937 rng(seed);
    auto pick = [&rng](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    RvEdit *edit = form.Editor();
    form.LoadDocument(pmStartText(rng));
    const QTextDocument *doc = edit->document();
    // The model starts from the editor's own reading of the loaded document, hidden empty
    // paragraphs included, so only the edits are checked against it.
    PmContainer model = pmRead(doc);
    // Each entry is a snapshot of the whole model taken by newStep, and it stands for one undo
    // step in the editor.
    QList<PmContainer> undo;
    QList<PmContainer> redo;
    // The fragment last copied or cut. Until one exists, paste is skipped.
    std::optional<QList<PmBlock>> clip;
    // A container path, a block index in that container, and an offset in visible characters.
    struct Caret {
        PmPath path;
        int block = 0;
        int offset = 0;
        bool operator==(const Caret &) const = default;
    };
    std::optional<Caret> caret;      // unknown after undo and redo
    std::optional<Caret> selFrom;    // the selection, when there is one
    std::optional<Caret> typingEnd;  // where typing goes on as the same undo step
    QStringList log{QStringLiteral("start %1").arg(pmDump(model))};

    auto fail = [&](const QString &why) {
        run.failures << QStringLiteral("seed %1: %2\n  %3").arg(seed).arg(why, log.join(QStringLiteral("\n  ")));
        return false;
    };
    // Picks a paragraph (never a table) of the container and an offset from 0 to its length, both
    // ends included. The container must hold at least one paragraph.
    auto randomCaret = [&](const PmPath &path) {
        const PmContainer &c = pmContainer(model, path);
        QList<int> texts;
        for (int b = 0; b < c.blocks.size(); ++b)
            if (!c.blocks.at(b).isTable())
                texts << b;
        const int block = texts.at(pick(int(texts.size())));
        return Caret{path, block, pick(int(c.blocks.at(block).text.size()) + 1)};
    };
    auto randomPath = [&]() {
        QList<PmPath> paths;
        pmPaths(model, {}, paths);
        // The document itself half of the time.
        return pick(2) ? PmPath() : paths.at(pick(int(paths.size())));
    };
    // Moves the editor's cursor and the model's caret together, so any selection is gone.
    auto place = [&](const Caret &at) {
        QTextCursor cursor(edit->document());
        cursor.setPosition(pmPosition(doc, at.path, at.block, at.offset));
        edit->setTextCursor(cursor);
        caret = at;
        selFrom.reset();
    };
    // Takes a snapshot before a change. A new edit empties redo and stops typing from joining the
    // previous undo step.
    auto newStep = [&]() {
        undo.append(model);
        redo.clear();
        typingEnd.reset();
    };
    // Removes the selection from the model; the caret goes to its start.
    auto dropSelection = [&]() {
        if (!selFrom)
            return;
        Caret a = *selFrom;
        Caret b = *caret;
        // The ends are ordered by block and then offset. Both share one path, because selections
        // are only ever made inside one container.
        if (std::make_pair(b.block, b.offset) < std::make_pair(a.block, a.offset))
            std::swap(a, b);
        pmDelete(pmContainer(model, a.path), a.block, a.offset, b.block, b.offset);
        caret = a;
        selFrom.reset();
    };
    auto selection = [&]() {
        Caret a = *selFrom;
        Caret b = *caret;
        if (std::make_pair(b.block, b.offset) < std::make_pair(a.block, a.offset))
            std::swap(a, b);
        return pmCopy(pmContainer(model, a.path), a.block, a.offset, b.block, b.offset);
    };

    for (int step = 0; step < length; ++step) {
        // The kind picks the action by share: typing 22, Enter 8, select 22, copy 10, cut 8, paste
        // 12, Delete 4, undo 8 and redo 6 out of 100.
        const int kind = pick(100);
        QString name;
        if (kind < 22) { // typing, at the caret or somewhere else
            if (!caret || pick(3) == 0)
                place(randomCaret(randomPath()));
            QString text;
            for (int i = 1 + pick(3); i > 0; --i)
                text += QChar(u'a' + pick(26));
            // Typing with no selection, right where the last typing ended, stays in one undo step
            // in the model. A later undo must therefore remove all of it in the editor too.
            const bool join = !selFrom && typingEnd && *typingEnd == *caret;
            if (!join) {
                newStep();
            }
            // Typing over a selection replaces it.
            dropSelection();
            PmContainer &c = pmContainer(model, caret->path);
            c.blocks[caret->block].text.insert(caret->offset, text);
            caret->offset += int(text.size());
            typingEnd = caret;
            QTest::keyClicks(edit, text);
            name = QStringLiteral("type '%1'").arg(text);
        } else if (kind < 30) { // Enter
            if (!caret || pick(2) == 0)
                place(randomCaret(randomPath()));
            newStep();
            dropSelection();
            PmContainer &c = pmContainer(model, caret->path);
            const QString text = c.blocks.at(caret->block).text;
            c.blocks[caret->block].text = text.left(caret->offset);
            // Enter splits the paragraph at the caret, which then moves to the start of the new
            // paragraph.
            c.blocks.insert(caret->block + 1, pmText(text.mid(caret->offset)));
            caret = Caret{caret->path, caret->block + 1, 0};
            QTest::keyClick(edit, Qt::Key_Return);
            name = QStringLiteral("enter");
        } else if (kind < 52) { // selecting inside one container
            const PmPath path = randomPath();
            Caret a = randomCaret(path);
            Caret b = randomCaret(path);
            // A skipped step still uses up one of the length steps, but it is neither counted nor
            // checked.
            if (a == b)
                continue;
            // Within one paragraph half of the time.
            if (pick(2)) {
                b.block = a.block;
                // Keeps the same paragraph and picks a new end offset from 0 to its length.
                b.offset = pick(int(pmContainer(model, path).blocks.at(a.block).text.size()) + 1);
                if (a == b)
                    continue;
            }
            QTextCursor cursor(edit->document());
            cursor.setPosition(pmPosition(doc, a.path, a.block, a.offset));
            cursor.setPosition(pmPosition(doc, b.path, b.block, b.offset), QTextCursor::KeepAnchor);
            edit->setTextCursor(cursor);
            // selFrom is the anchor and caret the moving end, as for KeepAnchor above.
            selFrom = a;
            caret = b;
            name = QStringLiteral("select %1:%2 - %3:%4").arg(a.block).arg(a.offset).arg(b.block).arg(b.offset);
        } else if (kind < 62) { // copy
            if (!selFrom)
                continue;
            // Copy changes neither the model nor the undo stacks.
            clip = selection();
            QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
            name = QStringLiteral("copy");
        } else if (kind < 70) { // cut
            if (!selFrom)
                continue;
            clip = selection();
            newStep();
            dropSelection();
            QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
            name = QStringLiteral("cut");
        } else if (kind < 82) { // paste, over the selection or somewhere else
            if (!clip)
                continue;
            // With a selection, paste replaces it. Without one, paste goes elsewhere half of the
            // time.
            if (!caret || (!selFrom && pick(2)))
                place(randomCaret(randomPath()));
            newStep();
            dropSelection();
            const QPair<int, int> end = pmInsert(pmContainer(model, caret->path), caret->block, caret->offset, *clip);
            caret = Caret{caret->path, end.first, end.second};
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            name = QStringLiteral("paste");
        } else if (kind < 86) { // Delete over a selection
            if (!selFrom)
                continue;
            newStep();
            dropSelection();
            QTest::keyClick(edit, Qt::Key_Delete);
            name = QStringLiteral("delete");
        } else if (kind < 94) { // undo
            if (undo.isEmpty())
                continue;
            redo.append(model);
            // Undo restores the snapshot. The caret becomes unknown, so the next typing, Enter or
            // paste places a new one.
            model = undo.takeLast();
            caret.reset();
            selFrom.reset();
            typingEnd.reset();
            QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
            name = QStringLiteral("undo");
        } else { // redo
            if (redo.isEmpty())
                continue;
            undo.append(model);
            model = redo.takeLast();
            caret.reset();
            selFrom.reset();
            typingEnd.reset();
            QTest::keyClick(edit, Qt::Key_Y, Qt::ControlModifier);
            name = QStringLiteral("redo");
        }
        ++run.steps;
        // Counted under the first word of the name, such as "type" or "select".
        ++run.kinds[name.section(u' ', 0, 0)];
        log << name;
        const QString expected = pmDump(model);
        // The full reading is compared, hidden empty paragraphs included, because the model was
        // built the same way.
        const QString actual = pmDump(pmRead(doc));
        if (actual != expected)
            return fail(QStringLiteral("after %1\n  expected %2\n  editor   %3").arg(name, expected, actual));
    }

    // Stored and read back: the same stored text and the same text for the user.
    const QString stored = rvxmlWriteText(*edit->rvDocument());
    // A fresh document with the same sheet, so that the style numbers read back the same.
    RvDocument back;
    back.setStyleSheet(pmSheet());
    const RvXmlReadResult read = rvxmlReadText(back, stored);
    if (read.partlyRead)
        return fail(QStringLiteral("the stored text reads only in part: %1").arg(stored));
    // Writing the read-back document must give the stored text again, character for character.
    if (rvxmlWriteText(back) != stored)
        return fail(QStringLiteral("stored again differs\n  first  %1\n  second %2").arg(stored, rvxmlWriteText(back)));
    // What the user sees of both (the model is the editor's text, checked after every step).
    if (pmDump(pmRead(back.textDocument(), true)) != pmDump(pmRead(doc, true)))
        return fail(QStringLiteral("read back %1\n  editor    %2\n  model     %3\n  stored    %4")
                        .arg(pmDump(pmRead(back.textDocument(), true)), pmDump(pmRead(doc, true)), pmDump(model), stored));
    ++run.sequences;
    return true;
}

} // namespace

TEST(EditorProperty, RandomEditingMatchesAPlainModelAndSurvivesStoring)
{
    rttest::Settings settings;
    rttest::Boxes boxes;
    // 300 sequences when the variable is unset. The first seed is 0 when QV_EDITOR_SEED is unset,
    // because Qt then reads it as 0.
    const int sequences = qEnvironmentVariableIsSet("QV_EDITOR_SEQUENCES") ? qEnvironmentVariableIntValue("QV_EDITOR_SEQUENCES") : 300;
    const quint32 first = quint32(qEnvironmentVariableIntValue("QV_EDITOR_SEED"));
    TfmQELRVXMLEdit form;
    form.SetStyleSheet(pmSheet());
    form.resize(900, 600);
    // The form is shown and the editor focused before any key is sent.
    form.show();
    form.Editor()->setFocus();
    PmRun run;
    // Sequence i uses seed first + i and 24 steps. No new sequence starts once five have failed.
    for (int i = 0; i < sequences && run.failures.size() < 5; ++i)
        pmSequence(form, first + quint32(i), 24, run);
    QStringList kinds;
    for (auto it = run.kinds.cbegin(); it != run.kinds.cend(); ++it)
        kinds << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    std::cout << "[ property ] " << run.sequences << " sequences passed, " << run.steps << " steps ("
              << kinds.join(QStringLiteral(", ")).toStdString() << ")" << std::endl;
    EXPECT_TRUE(run.failures.isEmpty()) << run.failures.join(QStringLiteral("\n\n")).toStdString();
    // The test also requires boxes.shown to be empty at the end.
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(u'|').toStdString();
}
