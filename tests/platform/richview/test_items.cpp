// Items of the rich-text model: identity through edits, undo and redo; no spreading of identity into
// typed, pasted or split text; owner notifications; checkpoints; control messages; lists.

#include "richviewfixture.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

#include <functional>

using namespace rvtest;

namespace {

// A document with one item of every kind that carries properties: a checkpointed text item, a
// link and a plain item with the same looks next to each other, an owned item, a picture with a tag,
// a line, a control and a table.
struct ItemsFixture {
    // The log is declared before the document and the owner because members are built in
    // declaration order and the owner's initializer takes pointers to both; the owner writes one
    // line per notification into it.
    QStringList log;
    RvDocument doc;
    LoggingOwner owner{QStringLiteral("P"), &log, &doc};
    LoggingControl control;
    // Ids stay zero until the constructor fills them. The tests look items up by id rather than by
    // position, because positions move whenever text is inserted or split.
    qint64 first = 0, link = 0, plain = 0, owned = 0, picture = 0, line = 0, hosted = 0, table = 0;

    // Items are appended in document order. Each one becomes one line of the dump in the first
    // test. An item with continuesLine set stays on the line before it; any other item starts a
    // paragraph, which the dump shows as "newpara".
    ItemsFixture()
    {
        doc.setStyleSheet(sampleSheet());
        // The owner is registered before the owned item that refers to it is appended; the dump
        // later shows that item as owner=#0.
        doc.placeholders().append(&owner);
        RvNewItem a = doc.newItem(RvItemKind::Text);
        a.text = QStringLiteral("First");
        a.checkpoint = RvCheckpoint{QStringLiteral("top"), 0};
        first = doc.appendItem(a).id;
        RvNewItem l = doc.newItem(RvItemKind::Text);
        l.text = QStringLiteral("link");
        l.styleNo = 2;
        l.continuesLine = true;
        l.tag = QStringLiteral("url_type=0,address=a.htm");
        link = doc.appendItem(l).id;
        // The dump shows no newpara for " same", so the true argument keeps it on the link's line
        // as the link's direct neighbour.
        plain = addText(doc, QStringLiteral(" same"), true).id;
        RvNewItem o = doc.newItem(RvItemKind::Text);
        o.text = QStringLiteral("value");
        o.continuesLine = true;
        o.owner = &owner;
        owned = doc.appendItem(o).id;
        RvNewItem p = doc.newItem(RvItemKind::Picture);
        // This string is 20 bytes long, which the dump reports as bytes=20; its content is never
        // read as an image here.
        p.pictureData = QByteArray("not really a picture");
        p.tag = QStringLiteral("dbId=7");
        p.picture.displayWidth = 30;
        // lineBreakBefore together with continuesLine gives "br" without "newpara": a line break
        // inside the paragraph rather than a new one.
        p.lineBreakBefore = true;
        p.continuesLine = true;
        picture = doc.appendItem(p).id;
        RvNewItem h = doc.newItem(RvItemKind::HorizontalLine);
        h.line.width = 3;
        // paraNo 1 and pageBreakBefore show up as para=1 and "page" on the line item, the only
        // item not in paragraph style 0.
        h.paraNo = 1;
        h.pageBreakBefore = true;
        line = doc.appendItem(h).id;
        RvNewItem c = doc.newItem(RvItemKind::Control);
        c.control = &control;
        c.styleNo = 1;
        // Appending the control is what sends it RV_MSG_ATTACHED, which the first test checks.
        hosted = doc.appendItem(c).id;
        RvNewItem t = doc.newItem(RvItemKind::Table);
        t.rows = 2;
        t.columns = 2;
        t.table.Tag = QStringLiteral("class=t");
        table = doc.appendItem(t).id;
        // This trailing paragraph gives the table an item after it, so the table is not the last
        // item in the document.
        addText(doc, QStringLiteral("Last"));
    }
};

// Counts every item reached by a forward walk from the root. The comma expression increments n and
// yields true for each item. The result is compared before an edit and after its undo.
int countItems(const RvDocument &doc)
{
    int n = 0;
    rvWalkItems(doc.root(), RvWalk::Forwards, [&](const RvData &, const RvItem &) { return ++n, true; });
    return n;
}

} // namespace

// The three adjacent text items differ only in tag, style, owner or checkpoint, and each must keep
// its own dump line instead of being joined into one run.
TEST(RichViewItems, BuiltItemsKeepTheirPropertiesAndDoNotMerge)
{
    ItemsFixture f;
    EXPECT_EQ(f.doc.dump().toStdString(),
              "document\n"
              "  text style=0 para=0 newpara cp=\"top\":0 \"First\"\n"
              "  text style=2 para=0 tag=\"url_type=0,address=a.htm\" \"link\"\n"
              "  text style=0 para=0 \" same\"\n"
              "  text style=0 para=0 owner=#0 \"value\"\n"
              "  picture style=0 para=0 br tag=\"dbId=7\" bytes=20 valign=baseline vshift=0 size=30x0 "
              "transparency=0 tcolor=none\n"
              "  line style=0 para=1 newpara page color=none width=3 linestyle=0\n"
              "  control style=1 para=0 newpara hosted\n"
              "  table rows=2 cols=2 tag=\"class=t\" spacing=2,2,2,2 border=0:raised:#000000:#ffffff "
              "cellborder=0:lowered:#000000:#ffffff color=none nosplit=0 headrows=0 width=0\n"
              "    row 0 valign=top class=\"\"\n"
              "      cell 0,0 span=1x1 best=0x0 color=none valign=default sides=15 bcolor=none lcolor=none class=\"\"\n"
              "      cell 0,1 span=1x1 best=0x0 color=none valign=default sides=15 bcolor=none lcolor=none class=\"\"\n"
              "    row 1 valign=top class=\"\"\n"
              "      cell 1,0 span=1x1 best=0x0 color=none valign=default sides=15 bcolor=none lcolor=none class=\"\"\n"
              "      cell 1,1 span=1x1 best=0x0 color=none valign=default sides=15 bcolor=none lcolor=none class=\"\"\n"
              "  text style=0 para=0 newpara \"Last\"\n");
    // Building the document must send the control only the attach message, with no measure
    // request.
    EXPECT_EQ(f.control.messages, QList<int>{RV_MSG_ATTACHED});
}

// Each case edits a fresh fixture and runs its own checks. The test then compares the dump lines
// of items no case touches, expects one undo to restore the exact dump and item count, and expects
// one redo to restore the edited dump.
TEST(RichViewItems, PropertiesAndIdsSurviveEditsUndoAndRedo)
{
    struct Case {
        const char *name;
        std::function<void(ItemsFixture &)> edit;
        std::function<void(ItemsFixture &)> check;
    };
    const Case cases[] = {
        {"insert between equal items",
         [](ItemsFixture &f) {
             RvNewItem item = f.doc.newItem(RvItemKind::Text);
             item.text = QStringLiteral("new");
             item.continuesLine = true;
             // Inserting at plain's start position puts the new item between the link and plain;
             // the check expects "new" to join neither neighbour.
             f.doc.insertItem(f.doc.findItem(f.plain).position, item);
         },
         [](ItemsFixture &f) {
             EXPECT_EQ(f.doc.itemText(f.doc.findItem(f.plain)), QStringLiteral(" same"));
             EXPECT_EQ(f.doc.itemText(f.doc.findItem(f.link)), QStringLiteral("link"));
         }},
        {"restyle the plain item like the link",
         [](ItemsFixture &f) {
             const RvItem item = f.doc.findItem(f.plain);
             // After this call plain has style 2, the same as the link beside it. The check
             // expects the link's tag not to spread to plain and the link to keep it.
             f.doc.applyTextStyle(item.position, item.position + item.length, 2);
         },
         [](ItemsFixture &f) {
             EXPECT_EQ(f.doc.styleNo(f.doc.findItem(f.plain)), 2);
             EXPECT_EQ(f.doc.itemTag(f.doc.findItem(f.plain)), QString());
             EXPECT_EQ(f.doc.itemTag(f.doc.findItem(f.link)), QStringLiteral("url_type=0,address=a.htm"));
         }},
        {"delete the link", [](ItemsFixture &f) { f.doc.deleteItem(f.link); },
         [](ItemsFixture &f) {
             // Once the link is gone, plain still continues the line, now directly after "First".
             EXPECT_FALSE(f.doc.findItem(f.link).isValid());
             EXPECT_TRUE(f.doc.continuesLine(f.doc.findItem(f.plain)));
         }},
        {"delete the table", [](ItemsFixture &f) { f.doc.deleteItem(f.table); },
         [](ItemsFixture &f) { EXPECT_FALSE(f.doc.findItem(f.table).isValid()); }},
        {"change texts and line starts",
         [](ItemsFixture &f) {
             // The group makes the three changes one undo step; the loop below undoes once and
             // expects the whole original dump back.
             f.doc.beginUndoGroup();
             // Emptying the text keeps the item: the check still finds it by id and reads an empty
             // string.
             f.doc.setItemText(f.owned, QString());
             f.doc.setItemContinuesLine(f.plain, false);
             f.doc.setItemContinuesLine(f.hosted, true);
             f.doc.endUndoGroup();
         },
         [](ItemsFixture &f) {
             EXPECT_EQ(f.doc.itemText(f.doc.findItem(f.owned)), QString());
             EXPECT_FALSE(f.doc.continuesLine(f.doc.findItem(f.plain)));
             // The owned item already continued its line, and the group must leave that as it was.
             EXPECT_TRUE(f.doc.continuesLine(f.doc.findItem(f.owned)));
             EXPECT_TRUE(f.doc.continuesLine(f.doc.findItem(f.hosted)));
         }},
    };
    // A fresh fixture per case keeps each case from seeing an earlier case's edits or undo
    // history.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ItemsFixture f;
        // dump(true) includes " id=N " in every line, which the id search below relies on.
        const QString before = f.doc.dump(true);
        const int beforeCount = countItems(f.doc);
        c.edit(f);
        c.check(f);
        const QString after = f.doc.dump(true);
        // Without this, a case whose edit changed nothing would pass the undo and redo comparisons
        // trivially.
        ASSERT_NE(after, before);
        // Every item not edited keeps its id and all its properties.
        for (qint64 id : {f.first, f.picture, f.line}) {
            // The spaces around the id keep, for example, id=1 from matching a line with id=12.
            const QString idText = QStringLiteral(" id=%1 ").arg(id);
            const auto lineOf = [&](const QString &dump) {
                for (const QString &l : dump.split(QLatin1Char('\n')))
                    if (l.contains(idText))
                        return l;
                return QString();
            };
            // A line that is empty in both dumps would compare equal, so the item's presence after
            // the edit is checked on its own.
            EXPECT_FALSE(lineOf(after).isEmpty());
            EXPECT_EQ(lineOf(after).toStdString(), lineOf(before).toStdString());
        }
        // One undo must reverse the whole edit, including the grouped case.
        f.doc.undo();
        EXPECT_EQ(f.doc.dump(true).toStdString(), before.toStdString());
        EXPECT_EQ(countItems(f.doc), beforeCount);
        f.doc.redo();
        EXPECT_EQ(f.doc.dump(true).toStdString(), after.toStdString());
    }
}

// The edits go straight through a QTextCursor on the underlying QTextDocument, as typing or
// pasting would. The test checks that new or split text never picks up an owner, a checkpoint or
// the picture's tag. A link's tag and a plain item's run, by contrast, are expected to extend.
TEST(RichViewItems, TypedSplitAndPastedTextTakesNoIdentity)
{
    enum Edit { TypeAtEnd, TypeInside, Enter, LineBreak, RestyleMiddle, PasteCopy };
    struct Case {
        const char *name;
        // The index selects from the ids array built in the loop, in the same order.
        int source; // 0 checkpointed, 1 link, 2 plain, 3 owned, 4 picture
        Edit edit;
        // The parts are separated by '|'. The first part may appear anywhere in a line; each later
        // part must start the next dump line.
        const char *expected; // the source item's line and what follows it in the dump
    };
    const Case cases[] = {
        {"typing after an owned item", 3, TypeAtEnd, "owner=#0 \"value\"|text style=0 para=0 \"xy\""},
        {"typing after a checkpointed item", 0, TypeAtEnd, "cp=\"top\":0 \"First\"|text style=0 para=0 \"xy\""},
        {"typing after a link extends the link", 1, TypeAtEnd, "tag=\"url_type=0,address=a.htm\" \"linkxy\""},
        {"typing after a plain item extends it", 2, TypeAtEnd, "\" samexy\""},
        {"typing inside an owned item edits it", 3, TypeInside, "owner=#0 \"vxyalue\""},
        {"enter inside an owned item", 3, Enter, "owner=#0 \"va\"|text style=0 para=0 newpara \"lue\""},
        {"enter inside a checkpointed item", 0, Enter, "cp=\"top\":0 \"Fi\"|text style=0 para=0 newpara \"rst\""},
        {"enter inside a link keeps the link's tag", 1, Enter,
         "\"li\"|text style=2 para=0 newpara tag=\"url_type=0,address=a.htm\" \"nk\""},
        {"line break inside an owned item", 3, LineBreak, "owner=#0 \"va\"|text style=0 para=0 br \"lue\""},
        {"restyling the middle of an owned item's neighbour", 0, RestyleMiddle,
         "cp=\"top\":0 \"F\"|text style=1 para=0 \"ir\"|text style=0 para=0 \"st\""},
        {"pasting a copy of an owned item", 3, PasteCopy, "owner=#0 \"value\"|text style=0 para=0 \"value\""},
        {"pasting a copy of a picture", 4, PasteCopy, "tag=\"dbId=7\" bytes=20|picture style=0 para=0 br bytes=20"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ItemsFixture f;
        const qint64 ids[] = {f.first, f.link, f.plain, f.owned, f.picture};
        const RvItem source = f.doc.findItem(ids[c.source]);
        QTextCursor cursor(f.doc.textDocument());
        switch (c.edit) {
        case TypeAtEnd:
            // Typing two characters separately checks that the second one joins the item created
            // by the first. The owned case expects a single "xy" item after "value".
            cursor.setPosition(source.position + source.length);
            cursor.insertText(QStringLiteral("x"));
            cursor.insertText(QStringLiteral("y"));
            break;
        case TypeInside:
            cursor.setPosition(source.position + 1);
            cursor.insertText(QStringLiteral("xy"));
            break;
        case Enter:
            // Offset 2 splits "value" into "va" and "lue", and "First" into "Fi" and "rst". The
            // part after the split is expected in a new paragraph without the owner or checkpoint.
            cursor.setPosition(source.position + 2);
            cursor.insertBlock();
            break;
        case LineBreak:
            cursor.setPosition(source.position + 2);
            // The Unicode line separator breaks the line inside the paragraph, so the second half
            // is expected with "br" instead of "newpara".
            cursor.insertText(QString(QChar::LineSeparator));
            break;
        case RestyleMiddle:
            // Offsets 1 to 3 of "First" restyle "ir". That gives three items, "F", "ir" and "st",
            // and only the first keeps the checkpoint.
            f.doc.applyTextStyle(source.position + 1, source.position + 3, 1);
            break;
        // Selects exactly the source item, copies it as a fragment and pastes it right after the
        // original. The copy is expected to carry neither the owner nor the picture tag.
        case PasteCopy: {
            cursor.setPosition(source.position);
            cursor.setPosition(source.position + source.length, QTextCursor::KeepAnchor);
            const QTextDocumentFragment copy = cursor.selection();
            cursor.setPosition(source.position + source.length);
            cursor.insertFragment(copy);
            break;
        }
        }
        const QString dump = f.doc.dump();
        const QStringList parts = QString::fromLatin1(c.expected).split(QLatin1Char('|'));
        qsizetype at = dump.indexOf(parts.first());
        EXPECT_GE(at, 0) << dump.toStdString();
        // Skipping the line checks avoids reading from a position of -1 when the first part is
        // missing.
        if (at < 0)
            continue;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            // at lies inside a line, so the next newline ends that line, and +1 is where the
            // following line begins.
            const qsizetype nextLine = dump.indexOf(QLatin1Char('\n'), at) + 1;
            // Trimming removes the dump's indentation so the expected parts can start at "text" or
            // "picture".
            const QString line = dump.mid(nextLine, dump.indexOf(QLatin1Char('\n'), nextLine) - nextLine).trimmed();
            EXPECT_TRUE(line.startsWith(parts.at(i))) << "expected " << parts.at(i).toStdString() << "\n"
                                                      << dump.toStdString();
            at = nextLine;
        }
        // Exactly one owned item and one checkpoint remain.
        EXPECT_EQ(dump.count(QStringLiteral("owner=#0")), 1) << dump.toStdString();
        EXPECT_EQ(dump.count(QStringLiteral("cp=")), 1) << dump.toStdString();
        EXPECT_EQ(dump.count(QStringLiteral("dbId=7")), 1) << dump.toStdString();
    }
}

TEST(RichViewItems, OwnersHearOfAttachmentsAndRestylesInOrder)
{
    QStringList log;
    RvDocument doc;
    doc.setStyleSheet(sampleSheet());
    LoggingOwner a(QStringLiteral("A"), &log, &doc);
    LoggingOwner b(QStringLiteral("B"), &log, &doc);
    addText(doc, QStringLiteral("Start "));
    RvNewItem item = doc.newItem(RvItemKind::Text);
    item.continuesLine = true;
    item.owner = &a;
    item.text = QStringLiteral("a1");
    const qint64 a1 = doc.appendItem(item).id;
    item.owner = &b;
    item.text = QStringLiteral("b1");
    doc.appendItem(item);
    item.owner = &a;
    item.text = QStringLiteral("a2");
    const qint64 a2 = doc.appendItem(item).id;
    EXPECT_EQ(log, QStringList({"A attach a1", "B attach b1", "A attach a2"}));

    log.clear();
    // characterCount() - 1 leaves out the final paragraph separator that a QTextDocument always
    // keeps. The log expects one style entry per owner rather than one per item: A owns two items
    // but appears once, before B.
    doc.applyTextStyle(0, doc.textDocument()->characterCount() - 1, 1);
    EXPECT_EQ(log, QStringList({"A style 1", "B style 1"}));
    EXPECT_EQ(doc.styleNo(doc.findItem(a1)), 1);
    EXPECT_EQ(doc.styleNo(doc.findItem(a2)), 1);
    EXPECT_EQ(doc.styleNo(doc.root().firstItem()), 1);

    log.clear();
    doc.undo(); // the restyle, the owners' part included
    EXPECT_EQ(doc.styleNo(doc.findItem(a1)), 0);
    EXPECT_TRUE(log.isEmpty());

    // a2 is deleted first, so the first undo restores a1 and the second restores a2, which gives
    // the logged order.
    doc.deleteItem(a2);
    doc.deleteItem(a1);
    doc.undo();
    doc.undo();
    EXPECT_EQ(log, QStringList({"A attach a1", "A attach a2"}));
    log.clear();
    // Redo repeats the most recently undone step, deleting a2 again; the empty log shows that
    // deletion sends owners nothing.
    doc.redo();
    EXPECT_TRUE(log.isEmpty());
    // This undo restores a2 again, so exactly one attach is logged.
    doc.undo();
    EXPECT_EQ(log, QStringList({"A attach a2"}));

    // Redo brings back an insertion that undo took away.
    log.clear();
    item.text = QStringLiteral("a3");
    doc.appendItem(item);
    doc.undo();
    doc.redo();
    // The attach is logged both when the item is appended and when redo puts it back; the undo
    // between them logs nothing.
    EXPECT_EQ(log, QStringList({"A attach a3", "A attach a3"}));

    // An item in a table cell reports its cell.
    log.clear();
    RvNewItem table = doc.newItem(RvItemKind::Table);
    doc.appendItem(table);
    // The table just appended is the root's last item, and its QTextTable gives access to the cell
    // positions.
    QTextTable *t = doc.root().lastItem().table;
    ASSERT_NE(t, nullptr);
    item.text = QStringLiteral("c");
    // continuesLine is cleared before the item is inserted at the start of cell 0,0; the owner's
    // log line marks that the item sits in a cell.
    item.continuesLine = false;
    doc.insertItem(t->cellAt(0, 0).firstPosition(), item);
    EXPECT_EQ(log, QStringList({"A attach c in cell"}));
}

TEST(RichViewItems, HostedControlsHearOfAttachmentAndStyleChanges)
{
    RvDocument doc;
    doc.setStyleSheet(sampleSheet());
    LoggingControl control;
    RvNewItem c = doc.newItem(RvItemKind::Control);
    c.control = &control;
    const RvItem item = doc.appendItem(c);
    // The control takes up one character, so this range restyles exactly that item.
    doc.applyTextStyle(item.position, item.position + 1, 1);
    EXPECT_EQ(doc.styleNo(doc.findItem(item.id)), 1);
    RvTextStyle bigger = doc.styleSheet().TextStyles.at(1);
    bigger.SpecialSize = 20;
    doc.setTextStyle(1, bigger);
    // Each change that affects the control's style sends one measure request: the restyle to style
    // 1, then the size change of style 1.
    EXPECT_EQ(control.messages, QList<int>({RV_MSG_ATTACHED, RV_MSG_MEASURE_AGAIN, RV_MSG_MEASURE_AGAIN}));
    // Reformatting with the larger style must still lay out a document of nonzero height.
    doc.reformatAll();
    EXPECT_GT(doc.textDocument()->size().height(), 0);
}

TEST(RichViewItems, CheckpointsAreAddedFoundListedAndGuarded)
{
    RvDocument doc;
    const qint64 a = addText(doc, QStringLiteral("one")).id;
    const qint64 b = addText(doc, QStringLiteral("two")).id;
    doc.setCheckpoint(a, QStringLiteral("first"));
    doc.setCheckpoint(b, QStringLiteral("second"), 0);
    // Setting a checkpoint on an item that already has one replaces it, so the old name can no
    // longer be found.
    doc.setCheckpoint(b, QStringLiteral("renamed"));
    EXPECT_FALSE(doc.findCheckpoint(QStringLiteral("second")));
    ASSERT_TRUE(doc.findCheckpoint(QStringLiteral("renamed")));
    EXPECT_EQ(doc.findCheckpoint(QStringLiteral("renamed"))->item.id, b);

    RvNewItem marked = doc.newItem(RvItemKind::Text);
    marked.text = QStringLiteral("zero");
    marked.checkpoint = RvCheckpoint{QStringLiteral("zero"), 0};
    // Direct insertion of this checkpointed item is expected to throw ERichViewError with the
    // message "Checkpoint error".
    try {
        doc.insertItem(doc.findItem(a).position, marked, RvInsertMode::Direct);
        ADD_FAILURE() << "no error";
    } catch (const ERichViewError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Checkpoint error"));
    }
    // After the failed insert the document still holds only the two earlier checkpoints.
    EXPECT_EQ(doc.dump().count(QStringLiteral("cp=")), 2);

    doc.removeCheckpoint(a);
    const QList<RvCheckpointEntry> list = doc.listCheckpoints(doc.root());
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().checkpoint.name, QStringLiteral("renamed"));
    // Undoing the removal brings the checkpoint on a back, so both are listed again.
    doc.undo();
    EXPECT_EQ(doc.listCheckpoints(doc.root()).size(), 2);
}

TEST(RichViewItems, ListsAreAppliedLeveledAndRemoved)
{
    RvDocument doc;
    doc.setStyleSheet(sampleSheet());
    for (const char *text : {"a", "b", "c"})
        addText(doc, QString::fromLatin1(text));
    // End position excludes the final paragraph separator, as in the owner test.
    const int end = doc.textDocument()->characterCount() - 1;
    doc.applyListStyle(0, end, 0);
    QList<RvItem> items = doc.root().items();
    // Each of the three paragraphs gains a marker item ahead of its text, giving six items:
    // marker, text, marker, text, marker, text.
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items.at(0).kind, RvItemKind::ListMarker);
    EXPECT_TRUE(doc.continuesLine(items.at(1)));
    EXPECT_EQ(doc.markerText(items.at(0)), QStringLiteral("1."));
    EXPECT_EQ(doc.markerText(items.at(4)), QStringLiteral("3."));

    // Items 2 and 3 are the second paragraph's marker and text. Raising its level makes its marker
    // "1.a)", and the third paragraph's marker becomes "2." because the nested paragraph no longer
    // counts at the top level.
    doc.changeListLevel(items.at(2).position, items.at(2).position, 1);
    items = doc.root().items();
    EXPECT_EQ(doc.listLevel(items.at(2)), 1);
    EXPECT_EQ(doc.markerText(items.at(2)), QStringLiteral("1.a)"));
    EXPECT_EQ(doc.markerText(items.at(4)), QStringLiteral("2."));
    EXPECT_EQ(doc.textDocument()->findBlock(items.at(2).position).blockFormat().leftMargin(), 48);
    // The test expects the level to stay at 1 when raised again.
    doc.changeListLevel(items.at(2).position, items.at(2).position, 1); // beyond the levels: nothing
    EXPECT_EQ(doc.listLevel(doc.root().items().at(2)), 1);

    // Removing the lists drops every marker and leaves the three plain paragraphs.
    doc.removeLists(0, doc.textDocument()->characterCount() - 1);
    EXPECT_EQ(doc.dump().toStdString(), "document\n"
                                        "  text style=0 para=0 newpara \"a\"\n"
                                        "  text style=0 para=0 newpara \"b\"\n"
                                        "  text style=0 para=0 newpara \"c\"\n");
    // One undo restores all three markers, six items in all.
    doc.undo();
    EXPECT_EQ(doc.root().items().size(), 6);
}
