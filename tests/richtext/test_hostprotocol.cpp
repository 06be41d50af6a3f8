// The content editor's host protocol: replacement characters, the editor's clipboard block, the call
// sequences of saving, fragments with placeholders, pictures through the host, and the rules of the
// hyperlink and checkpoint dialogs.

#include "editortestsupport.h"

#include "richtext/rvfattribfields.h"
#include "richtext/rvfhostprotocol.h"
#include "richtext/tfmhyperlink.h"
#include "richtext/tfmqelrvxmledit.h"
#include "richtext/tqelrvattribute.h"

#include "platform/core/exception.h"
#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvtags.h"
#include "platform/richview/rvxml.h"
#include "qel_common/ui/messageboxes.h"

#include <QApplication>
#include <QImage>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextTable>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// A placeholder of these tests: bound to the card by its alias, its value is its text; "direct" ones
// change their card control themselves.
class THpAttribute : public TQELRVAttribute {
    Q_OBJECT
public:
    // Q_INVOKABLE lets the class be created through the staticMetaObject registered in
    // HpRegistration.
    Q_INVOKABLE explicit THpAttribute(QObject *view = nullptr) : TQELRVAttribute(view) {}
    QString GetKindCaption() const override { return QStringLiteral("Атрибут"); }
    // Returns false when the alias is empty, meaning the placeholder is bound to no card field.
    bool GetBoundAlias(QString &alias) const override
    {
        alias = attribAlias();
        return !alias.isEmpty();
    }
    // A direct placeholder gives a null value, so no value line with a value is produced for it.
    // Others hand their text.
    QVariant GetValue() const override { return direct ? QVariant() : QVariant(ValueText); }
    bool EditsCardDirectly() const override { return direct; }
    // Set by a test to make this placeholder change the card control itself.
    bool direct = false;
    // Counts BindControl calls, so a test can tell whether a placeholder was bound exactly once or
    // not at all.
    int binds = 0;
    void BindControl(QObject *) override { ++binds; }
};

// Registers the test placeholder class and the standard panel controls for the lifetime of one
// test, and undoes both on destruction so that tests stay independent.
struct HpRegistration {
    HpRegistration()
    {
        RegisterRVAttributeClass(&THpAttribute::staticMetaObject);
        qv::registerStandardPanelControls();
    }
    ~HpRegistration()
    {
        UnregisterRVAttributeClasses();
        qv::unregisterStandardPanelControls();
    }
};

using HpBoxes = rttest::Boxes;
using HpSettings = rttest::Settings;

// A minimal style sheet with one named text style, one named paragraph style and one list style
// with one level.
RvStyleSheet hpSheet()
{
    RvStyleSheet sheet;
    sheet.TextStyles[0].StyleName = QStringLiteral("Обычный");
    sheet.ParaStyles[0].StyleName = QStringLiteral("Абзац");
    RvListStyle numbers;
    numbers.StyleName = QStringLiteral("Нумерация");
    numbers.Levels = {RvListLevel()};
    sheet.ListStyles.append(numbers);
    return sheet;
}

// The host of the tests: records every call as a line, answers requests from a table.
struct HpHost {
    // One line per host callback, in call order, so whole sequences can be compared with a single
    // EXPECT_EQ.
    QStringList calls;
    // Optional. Lets a test rewrite value and id in a request, as the host would.
    std::function<void(int kind, QVariant &value, qint64 &id)> answer;
    // With values false no value callback is installed, so only request and save lines are
    // recorded.
    void attach(TfmQELRVXMLEdit &form, bool values = true)
    {
        if (values)
            form.ValueCallback = [this](void *, QObject *, int kind, QVariant &value, qint64 &id, const QString &alias) {
                // The value line format is "V<kind> <id or announce>[ alias][=value]". The id
                // AnnounceMark marks an announcement, and the value is appended only when not
                // null.
                QString line = QStringLiteral("V%1 %2").arg(kind).arg(id == AnnounceMark ? QStringLiteral("announce")
                                                                                      : QString::number(id));
                if (!alias.isEmpty())
                    line += QLatin1Char(' ') + alias;
                if (!value.isNull())
                    line += QLatin1Char('=') + value.toString();
                calls << line;
            };
        // The request line format is "R<kind> <id>[ alias]". The line is recorded before answer
        // runs, so it shows the id the form sent.
        form.RequestCallback = [this](void *, QObject *, int kind, QVariant &value, qint64 &id, const QString &alias) {
            calls << QStringLiteral("R%1 %2%3").arg(kind).arg(id).arg(alias.isEmpty() ? QString() : QLatin1Char(' ') + alias);
            if (answer)
                answer(kind, value, id);
        };
        // The save line format is "S<kind>". The file name and the other text argument are
        // ignored.
        form.SaveCallback = [this](void *, QObject *, const QString &, int kind, const QString &) {
            calls << QStringLiteral("S%1").arg(kind);
        };
    }
};

// Appends a text item owned by a new placeholder on the current line. changed sets its Changed
// flag, which decides whether saving announces it.
THpAttribute *hpPlaceholder(TfmQELRVXMLEdit &form, const QString &alias, const QString &text, bool changed = false)
{
    RvDocument &doc = *form.Editor()->rvDocument();
    auto *p = new THpAttribute(form.Editor());
    p->SetAttribAlias(alias);
    p->ValueText = text;
    p->Changed = changed;
    RvNewItem item = doc.newItem(RvItemKind::Text);
    item.text = text;
    item.continuesLine = true;
    item.owner = p;
    doc.appendItem(item, RvInsertMode::Direct);
    return p;
}

void hpText(RvDocument &doc, const QString &text)
{
    RvNewItem item = doc.newItem(RvItemKind::Text);
    item.text = text;
    doc.appendItem(item, RvInsertMode::Direct);
}

// Appends a picture with PNG data. The host id is written into tag element 0 only when it is
// positive, so 0 makes a picture without an id.
RvItem hpPicture(RvDocument &doc, qint64 dbId)
{
    RvNewItem item = doc.newItem(RvItemKind::Picture);
    item.pictureData = rttest::png();
    item.continuesLine = true;
    if (dbId > 0)
        item.tag = SetTagValue(QString(), 0, QString::number(dbId));
    return doc.appendItem(item, RvInsertMode::Direct);
}

// Counts picture items met in a forward walk from the document root, including items inside
// tables.
int hpPictureCount(RvDocument &doc)
{
    int n = 0;
    rvWalkItems(doc.root(), RvWalk::Forwards, [&n](const RvData &, const RvItem &item) {
        n += item.kind == RvItemKind::Picture ? 1 : 0;
        return true;
    });
    return n;
}

using rttest::saveShot;

} // namespace

// Decoding of the code lists on each side of a replacement line, and applying whole lines to text.
TEST(HostProtocolReplaceChars, CodesStandForCharactersOtherElementsForThemselves)
{
    struct Case {
        QString side;
        QString decoded;
    };
    // Decimal codes of real characters become those characters, including codes above 65535.
    // Negative numbers, lone surrogates, codes past the Unicode range and other text stay as
    // written. Quotes protect a comma inside a text element.
    const Case cases[] = {
        {QStringLiteral("65,66"), QStringLiteral("AB")},
        {QStringLiteral("a,66"), QStringLiteral("aB")},
        {QStringLiteral("1025"), QStringLiteral("Ё")},
        {QStringLiteral("8212"), QStringLiteral("—")},
        {QStringLiteral("128512"), QString::fromUtf8("\xF0\x9F\x98\x80")}, // beyond the 16-bit range
        {QStringLiteral("-5"), QStringLiteral("-5")},                       // not non-negative
        {QStringLiteral("55296"), QStringLiteral("55296")},                 // a lone surrogate is no character
        {QStringLiteral("1114112"), QStringLiteral("1114112")},             // beyond Unicode
        {QStringLiteral("\"x,y\""), QStringLiteral("x,y")},                 // a quoted comma text element
        {QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.side.toStdString());
        EXPECT_EQ(DecodeReplaceChars(c.side), c.decoded);
    }
    // "32,8212,32=32,45,32" turns " — " into " - ". The line without "=" and the line with an
    // empty left side change nothing. "171=34" turns « into a straight quote, while » has no rule
    // and stays.
    const QStringList lines{QStringLiteral("32,8212,32=32,45,32"), QStringLiteral("без знака"),
                            QStringLiteral("=65"), QStringLiteral("171=34")};
    EXPECT_EQ(ApplyReplaceChars(QStringLiteral("а — б «в»"), lines), QStringLiteral("а - б \"в»"));
}

TEST(HostProtocolClipboard, BlocksRoundTripAndMalformedBlocksAreRefused)
{
    const QString xml = QStringLiteral("<rvxml><p>Привет, мир</p></rvxml>");
    // The block is a 4-byte little-endian length followed by the encoded XML.
    const QByteArray block = EncodeRVXMLClip(xml);
    ASSERT_GE(block.size(), 4);
    EXPECT_EQ(qFromLittleEndian<quint32>(block.constData()), quint32(block.size() - 4));
    EXPECT_EQ(block.mid(4, 6), QByteArray("<rvxml"));
    EXPECT_EQ(block.size() - 4, xml.size()); // one byte per character in windows-1251
    EXPECT_EQ(DecodeRVXMLClip(block), xml);
    // Bytes beyond the declared length are ignored.
    EXPECT_EQ(DecodeRVXMLClip(block + QByteArray(16, '\0')), xml); // padded blocks are fine

    // Builds a block with any declared length over any body, so inconsistent blocks can be made.
    auto withLength = [](quint32 length, const QByteArray &body) {
        QByteArray b(4, '\0');
        qToLittleEndian<quint32>(length, b.data());
        return b + body;
    };
    struct Case {
        const char *what;
        QByteArray block;
    };
    // Each of these must be refused with an empty optional: no length field, a length past the
    // data or zero, and bodies that are not markup.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"shorter than the length field", QByteArray("\x05\x00", 2)},
        {"length beyond the block", withLength(100, "<rvxml/>")},
        {"length of 4 GB", withLength(0xFFFFFFFFu, "<rvxml/>")},
        {"zero length", withLength(0, "<rvxml/>")},
        {"foreign bytes", withLength(6, QByteArray("\x01\x02\x03junk", 7))},
        {"no markup", withLength(5, "hello")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(DecodeRVXMLClip(c.block).has_value());
    }
    EXPECT_EQ(RVXMLClipboardFormatName(), QStringLiteral("RichView XML Format"));
    EXPECT_FALSE(RVXMLClipboardMimeType().isEmpty());
}

// Save's exact callback sequence. Announcements come first, then S0, then the value exchanges,
// then S1, together with the warnings and the pictures left.
TEST(HostProtocolSave, CallSequencesOfSaveAndExchangeValues)
{
    HpSettings settings;
    HpRegistration registration;
    struct Case {
        const char *what;
        std::function<void(TfmQELRVXMLEdit &)> build;
        QStringList calls;
        // boxes is the number of message boxes expected. picturesLeft is the count of pictures
        // remaining, or -1 to skip that check.
        int boxes = 0;
        int picturesLeft = -1;
    };
    const Case cases[] = {
        {"a picture without id is deleted with one warning",
         [](TfmQELRVXMLEdit &f) {
             hpText(*f.Editor()->rvDocument(), QStringLiteral("Текст"));
             hpPicture(*f.Editor()->rvDocument(), 0);
             hpPicture(*f.Editor()->rvDocument(), 0);
             hpPicture(*f.Editor()->rvDocument(), 7);
         },
         {"V0 announce", "S0", "V0 7", "S1"}, 1, 1},
        {"a changed placeholder announces, then hands its value",
         [](TfmQELRVXMLEdit &f) {
             hpText(*f.Editor()->rvDocument(), QStringLiteral("Автор: "));
             hpPlaceholder(f, QStringLiteral("Author"), QStringLiteral("Иванов"), true);
             hpPlaceholder(f, QStringLiteral("Title"), QStringLiteral("Книга"), false);
         },
         {"V0 announce", "V4 announce Author", "S0", "V4 0 Author=Иванов", "S1"}},
        {"a removed placeholder announces its alias; the remaining one of that alias hands its value",
         [](TfmQELRVXMLEdit &f) {
             hpText(*f.Editor()->rvDocument(), QStringLiteral("Связи: "));
             hpPlaceholder(f, QStringLiteral("Links"), QStringLiteral("первая"));
             THpAttribute *gone = hpPlaceholder(f, QStringLiteral("Links"), QStringLiteral("вторая"));
             // The deleted item's placeholder is still marked Removed, so its alias is announced.
             // The remaining Links placeholder supplies the value.
             f.Editor()->rvDocument()->deleteItem(gone->Items.first());
             gone->Removed = true; // its item is in the undo list
         },
         {"V0 announce", "V4 announce Links", "S0", "V4 0 Links=первая", "S1"}},
        {"two base placeholders, one deleted: the attribute keeps its value",
         [](TfmQELRVXMLEdit &f) {
             hpText(*f.Editor()->rvDocument(), QStringLiteral("Имя: "));
             // Both placeholders are direct, so Name is announced but no value line follows.
             hpPlaceholder(f, QStringLiteral("Name"), QStringLiteral("Пётр"))->direct = true;
             THpAttribute *gone = hpPlaceholder(f, QStringLiteral("Name"), QStringLiteral("Пётр"));
             gone->direct = true;
             f.Editor()->rvDocument()->deleteItem(gone->Items.first());
             gone->Removed = true;
         },
         {"V0 announce", "V4 announce Name", "S0", "S1"}},
        {"a panel with a value to apply",
         [](TfmQELRVXMLEdit &f) {
             RvDocument &doc = *f.Editor()->rvDocument();
             hpText(doc, QStringLiteral("Цена: "));
             auto *panel = new qv::TZRRVBaseAttrib(f.Editor());
             panel->setObjName(QStringLiteral("Price"));
             panel->Value = QStringLiteral("100");
             // A pending value on a panel control is exchanged like a changed placeholder.
             panel->PendingValue = true;
             RvNewItem control = doc.newItem(RvItemKind::Control);
             control.control = panel;
             control.continuesLine = true;
             doc.appendItem(control, RvInsertMode::Direct);
         },
         {"V0 announce", "V4 announce Price", "S0", "V4 0 Price=100", "S1"}},
        {"derived placeholders of a single and of a multiple relation, last item first",
         [](TfmQELRVXMLEdit &f) {
             hpText(*f.Editor()->rvDocument(), QStringLiteral("Автор, темы: "));
             // Topics appears twice but is announced once. Announcements run from the end of the
             // document, and values are handed last item first: 31, 30, then 12.
             hpPlaceholder(f, QStringLiteral("Author"), QStringLiteral("12"), true);
             hpPlaceholder(f, QStringLiteral("Topics"), QStringLiteral("30"), true);
             hpPlaceholder(f, QStringLiteral("Topics"), QStringLiteral("31"), false);
         },
         {"V0 announce", "V4 announce Topics", "V4 announce Author", "S0", "V4 0 Topics=31", "V4 0 Topics=30",
          "V4 0 Author=12", "S1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HpBoxes boxes;
        HpHost host;
        TfmQELRVXMLEdit form;
        form.SetStyleSheet(hpSheet());
        host.attach(form);
        c.build(form);
        // Drops the lines produced while the document was built, so only Save's calls are
        // compared.
        host.calls.clear();
        form.Save();
        EXPECT_EQ(host.calls, c.calls);
        EXPECT_EQ(boxes.shown.size(), c.boxes);
        if (c.boxes) {
            // The single warning contains ": 2.", matching the two pictures without an id.
            EXPECT_TRUE(boxes.shown.first().contains(QStringLiteral(": 2."))) << boxes.shown.first().toStdString();
        }
        if (c.picturesLeft >= 0) {
            EXPECT_EQ(hpPictureCount(*form.Editor()->rvDocument()), c.picturesLeft);
        }
        // A completed save leaves the editor's document unmodified.
        EXPECT_FALSE(form.Editor()->document()->isModified());
    }
}

// Save reaches a picture inside a table cell, and a read-only form makes no host calls at all.
TEST(HostProtocolSave, ValuesInsideTableCellsAreExchangedAndReadOnlySavesNothing)
{
    HpSettings settings;
    HpRegistration registration;
    HpBoxes boxes;
    HpHost host;
    TfmQELRVXMLEdit form;
    form.SetStyleSheet(hpSheet());
    host.attach(form);
    RvDocument &doc = *form.Editor()->rvDocument();
    hpText(doc, QStringLiteral("До таблицы"));
    RvNewItem table = doc.newItem(RvItemKind::Table);
    table.rows = 1;
    table.columns = 2;
    const RvItem t = doc.appendItem(table, RvInsertMode::Direct);
    QTextTable *qt = doc.findTable(t.id);
    ASSERT_NE(qt, nullptr);
    // A picture in the second cell.
    RvNewItem picture = doc.newItem(RvItemKind::Picture);
    picture.pictureData = rttest::png();
    picture.tag = SetTagValue(QString(), 0, QStringLiteral("9"));
    // Inserted at the second cell's first position, with host id 9 in its tag.
    doc.insertItem(qt->cellAt(0, 1).firstPosition(), picture, RvInsertMode::Direct);
    form.Save();
    EXPECT_EQ(host.calls, (QStringList{"V0 announce", "S0", "V0 9", "S1"}));

    host.calls.clear();
    // With ReadOnly set, Save produces no announcement, save or value line.
    form.ReadOnly = true;
    form.Save();
    EXPECT_TRUE(host.calls.isEmpty());
}

// Inserting an RVXML fragment gets ids from the host for the new placeholders, binds each of them
// and the pasted panel once, and leaves the existing placeholder alone.
TEST(HostProtocolFragments, InsertRVXMLAdoptsBindsAndFreesPlaceholders)
{
    HpSettings settings;
    HpRegistration registration;
    HpBoxes boxes;
    // A fragment with two placeholders, written from a document of its own.
    QString fragment;
    {
        TfmQELRVXMLEdit source;
        source.SetStyleSheet(hpSheet());
        hpText(*source.Editor()->rvDocument(), QStringLiteral("Автор: "));
        hpPlaceholder(source, QStringLiteral("Author"), QStringLiteral("Иванов"));
        hpPlaceholder(source, QStringLiteral("Title"), QStringLiteral("Книга"));
        RvDocument &sdoc = *source.Editor()->rvDocument();
        auto *panel = new qv::TZRRVBaseAttrib(source.Editor());
        panel->setObjName(QStringLiteral("Price"));
        RvNewItem control = sdoc.newItem(RvItemKind::Control);
        control.control = panel;
        control.continuesLine = true;
        sdoc.appendItem(control, RvInsertMode::Direct);
        RvXmlWriteOptions write;
        // Without the panel write hook the Price panel would not be part of the fragment.
        qv::setPanelControlWriteHook(write);
        fragment = rvxmlWriteText(*source.Editor()->rvDocument(), write);
    }
    HpHost host;
    // Request kind 1 is answered with id 42 and kind 3 with id 7. These reach each new placeholder
    // as IdInstance and IdBaseType.
    host.answer = [](int kind, QVariant &, qint64 &id) { id = kind == 1 ? 42 : kind == 3 ? 7 : id; };
    TfmQELRVXMLEdit form;
    form.SetStyleSheet(hpSheet());
    host.attach(form);
    RvDocument &doc = *form.Editor()->rvDocument();
    hpText(doc, QStringLiteral("Начало "));
    // An existing placeholder at index 0, used to show that inserting does not rebind it.
    hpPlaceholder(form, QStringLiteral("Old"), QStringLiteral("старый"));
    form.Editor()->moveCursor(QTextCursor::End);
    host.calls.clear();
    ASSERT_TRUE(form.InsertRVXML(fragment));
    ASSERT_EQ(doc.placeholders().size(), 3);
    // Indexes 1 and 2 are the two placeholders that came from the fragment.
    for (int i = 1; i < 3; ++i) {
        auto *p = qobject_cast<THpAttribute *>(doc.placeholders().at(i));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->IdInstance, 42);
        EXPECT_EQ(p->IdBaseType, 7);
        EXPECT_EQ(p->binds, 1);
        EXPECT_FALSE(p->Items.isEmpty());
    }
    // The old placeholder was not bound again.
    EXPECT_EQ(qobject_cast<THpAttribute *>(doc.placeholders().at(0))->binds, 0);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("R5 0 Author")));
    // The pasted panel was bound too.
    EXPECT_TRUE(host.calls.contains(QStringLiteral("R5 0 Price"))) << host.calls.join(u'|').toStdString();
    EXPECT_TRUE(form.Editor()->document()->toRawText().contains(QStringLiteral("Книга")));

    // Pasted through the clipboard block; a malformed block leaves the paste to the engine.
    QMimeData good;
    good.setData(RVXMLClipboardMimeType(), EncodeRVXMLClip(fragment));
    EXPECT_TRUE(form.PasteOwnFormat(&good));
    EXPECT_EQ(doc.placeholders().size(), 5);
    QMimeData bad;
    bad.setData(RVXMLClipboardMimeType(), QByteArray("\xFF\x00\x00\x00<rvxml", 10));
    // A block that fails to decode returns false so that the engine handles the paste, and the
    // placeholder count stays at 5.
    EXPECT_FALSE(form.PasteOwnFormat(&bad));
    EXPECT_EQ(doc.placeholders().size(), 5);

    // Copying puts the block on the clipboard data, styles included.
    std::unique_ptr<QMimeData> copied(form.Editor()->createMimeData(0, form.Editor()->document()->characterCount() - 1));
    const std::optional<QString> text = DecodeRVXMLClip(copied->data(RVXMLClipboardMimeType()));
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->contains(QStringLiteral("Иванов")));
}

// The stored-picture action asks the host for ids, then for each picture's data. A host exception
// while loading data becomes a warning without losing the id.
TEST(HostProtocolPictures, StoredPicturesAreInsertedByIdAndHostErrorsBecomeWarnings)
{
    HpSettings settings;
    HpRegistration registration;
    // inserted lists the ids expected in the tags of the new pictures, in document order.
    struct Case {
        const char *what;
        std::function<void(int, QVariant &, qint64 &)> answer;
        QList<qint64> inserted;
        int boxes;
    };
    const Case cases[] = {
        {"one id",
         [](int, QVariant &value, qint64 &id) {
             if (id == 0)
                 id = 5;
             else
                 value = rttest::png();
         },
         {5}, 0},
        {"a list of ids",
         [](int, QVariant &value, qint64 &id) {
             // A list value chooses several pictures: 3 and 4.
             if (id == 0)
                 value = QVariant::fromValue(QVariantList{3, 4});
             else
                 value = rttest::png();
         },
         {3, 4}, 0},
        {"nothing chosen", [](int, QVariant &, qint64 &) {}, {}, 0},
        {"the host fails while loading one",
         [](int, QVariant &, qint64 &id) {
             // Loading the data throws. The picture with id 8 is still inserted, and one warning
             // is shown.
             if (id == 0)
                 id = 8;
             else
                 throw qv::Exception(QStringLiteral("Нет доступа к изображению"));
         },
         {8}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HpBoxes boxes;
        HpHost host;
        host.answer = c.answer;
        TfmQELRVXMLEdit form;
        form.SetStyleSheet(hpSheet());
        form.AllowPictures = true;
        // Values are not hooked, so host.calls holds only requests and saves.
        host.attach(form, false);
        form.StoredPictureAction()->trigger();
        QList<qint64> ids;
        RvDocument &doc = *form.Editor()->rvDocument();
        rvWalkItems(doc.root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
            if (item.kind == RvItemKind::Picture)
                ids.append(GetTagValue(doc.itemTag(item), 0).toLongLong());
            return true;
        });
        EXPECT_EQ(ids, c.inserted);
        EXPECT_EQ(boxes.shown.size(), c.boxes);
    }
}

// StorePicture sends a picture's bytes to the host and writes the returned id into the tag.
// Failure or disallowed pictures leave id 0.
TEST(HostProtocolPictures, AnInsertedPictureIsStoredThroughTheHost)
{
    HpSettings settings;
    HpRegistration registration;
    struct Case {
        const char *what;
        bool allow;
        bool fails;
        qint64 id;
        bool body;
        int boxes;
    };
    const Case cases[] = {
        {"stored", true, false, 21, true, 0},
        {"the host fails: a warning and id 0", true, true, 0, false, 1},
        {"pictures not allowed: id 0 without asking", false, false, 0, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HpBoxes boxes;
        HpHost host;
        // Only request kind 0 is answered. A failing host throws instead of setting an id.
        host.answer = [&c](int kind, QVariant &value, qint64 &id) {
            if (kind != 0)
                return;
            if (c.fails)
                throw qv::Exception(QStringLiteral("Хранилище недоступно"));
            EXPECT_FALSE(value.toByteArray().isEmpty()); // the picture's bytes go to the host
            value = rttest::png();
            id = 21;
        };
        TfmQELRVXMLEdit form;
        form.SetStyleSheet(hpSheet());
        form.AllowPictures = c.allow;
        host.attach(form, false);
        RvDocument &doc = *form.Editor()->rvDocument();
        const RvItem picture = hpPicture(doc, 0);
        form.StorePicture(picture.id);
        const RvItem after = doc.findItem(picture.id);
        // 21 after a successful store, and 0 both on failure and when pictures are not allowed.
        EXPECT_EQ(GetTagValue(doc.itemTag(after), 0).toLongLong(), c.id);
        // The picture keeps data only in the stored case.
        EXPECT_EQ(!doc.pictureData(picture.id).isEmpty(), c.body);
        EXPECT_EQ(boxes.shown.size(), c.boxes);
        // When pictures are not allowed the host is not asked at all.
        EXPECT_EQ(host.calls.size(), c.allow ? 1 : 0);
    }
}

// Text typed into the editor passes through ReplaceChars.
TEST(HostProtocolReplaceChars, InsertedTextIsReplaced)
{
    HpSettings settings;
    HpRegistration registration;
    TfmQELRVXMLEdit form;
    form.SetStyleSheet(hpSheet());
    // An em dash becomes a hyphen, and both guillemets become straight quotes.
    form.ReplaceChars = {QStringLiteral("8212=45"), QStringLiteral("171,187=34,34")};
    hpText(*form.Editor()->rvDocument(), QStringLiteral("Начало — "));
    form.Editor()->moveCursor(QTextCursor::End);
    ASSERT_TRUE(form.Editor()->insertText(QStringLiteral("\nа — б «»")));
    // Processes pending events before the text is read, so that work queued by the insert has run.
    QCoreApplication::processEvents();
    const QString text = form.Editor()->document()->toRawText();
    // The inserted text shows both rules applied.
    EXPECT_TRUE(text.contains(QStringLiteral("а - б \"\""))) << text.toStdString();
}

// Loading a document whose picture has no data asks the host for it by id and makes no save or
// value calls.
TEST(HostProtocolLoading, LoadingAsksForBodilessPicturesAndNeverSaves)
{
    HpSettings settings;
    HpRegistration registration;
    HpBoxes boxes;
    QString text;
    {
        TfmQELRVXMLEdit source;
        source.SetStyleSheet(hpSheet());
        hpText(*source.Editor()->rvDocument(), QStringLiteral("Фото: "));
        hpPicture(*source.Editor()->rvDocument(), 11);
        RvXmlWriteOptions write;
        // Picture bodies are left out of the XML, so the loaded picture has only its id 11.
        write.withPictureData = false;
        text = rvxmlWriteText(*source.Editor()->rvDocument(), write);
    }
    HpHost host;
    host.answer = [](int kind, QVariant &value, qint64 &) {
        if (kind == 0)
            value = rttest::png();
    };
    TfmQELRVXMLEdit form;
    form.SetStyleSheet(hpSheet());
    host.attach(form);
    form.LoadDocument(text);
    // Exactly one request: kind 0 for id 11.
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("R0 11")});
    RvDocument &doc = *form.Editor()->rvDocument();
    bool withBody = false;
    rvWalkItems(doc.root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
        if (item.kind == RvItemKind::Picture)
            withBody = !doc.pictureData(item.id).isEmpty();
        return true;
    });
    EXPECT_TRUE(withBody);
}

// BuildHyperlinkTag turns the dialog state into a tag and decides whether the link text is
// replaced. HyperlinkOkEnabled gates OK per page.
TEST(HyperlinkDialog, DialogStateToTag)
{
    struct Case {
        const char *what;
        THyperlinkState state;
        QString tag;
        QString text;
    };
    THyperlinkState web;
    web.Text = QStringLiteral("Сайт");
    web.Address = QStringLiteral("http://example.org");
    web.Title = QStringLiteral("Подсказка");
    // Target 3 is kept for web links, and the place cases below set it to 0.
    web.Target = 3;
    THyperlinkState top = web;
    // Page 1 is places. PlaceIndex 0 is the first line, which is stored as the address _top.
    top.Page = 1;
    top.PlaceIndex = 0;
    top.PlaceName = QStringLiteral("<начало документа>");
    top.Target = 0;
    THyperlinkState place = top;
    place.PlaceIndex = 2;
    place.PlaceName = QStringLiteral("глава2");
    // NoIndex is written as "noindex=!", and Class as "class=ref".
    place.NoIndex = true;
    place.Class = QStringLiteral("ref");
    THyperlinkState mail = web;
    // Page 2 is e-mail. Its tag carries a subject and no target.
    mail.Page = 2;
    mail.Mail = QStringLiteral("a@b.ru");
    mail.Subject = QStringLiteral("Вопрос");
    THyperlinkState existing = web;
    // Not inserting new means the text passed in, "старый", is kept.
    existing.InsertNew = false;
    THyperlinkState deleted = web;
    // Delete gives an empty tag and leaves the text alone.
    deleted.Delete = true;
    const Case cases[] = {
        {"web page", web, QStringLiteral("url_type=0,address=http://example.org,title=Подсказка,target=3"),
         QStringLiteral("Сайт")},
        {"first place line", top, QStringLiteral("url_type=1,address=_top,title=Подсказка,target=0"),
         QStringLiteral("Сайт")},
        {"a checkpoint", place,
         QStringLiteral("url_type=1,address=глава2,title=Подсказка,class=ref,noindex=!,target=0"),
         QStringLiteral("Сайт")},
        {"e-mail drops the target", mail,
         QStringLiteral("url_type=2,address=a@b.ru,subject=Вопрос,title=Подсказка"), QStringLiteral("Сайт")},
        {"existing link keeps its text", existing,
         QStringLiteral("url_type=0,address=http://example.org,title=Подсказка,target=3"), QStringLiteral("старый")},
        {"delete gives an empty tag", deleted, QString(), QStringLiteral("старый")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString text = QStringLiteral("старый");
        EXPECT_EQ(BuildHyperlinkTag(c.state, text), c.tag);
        EXPECT_EQ(text, c.text);
        // The tag value read with key 3 is empty exactly for the e-mail and delete cases.
        EXPECT_EQ(GetLinkTagValue(c.tag, 3).isEmpty(), c.state.Page == 2 || c.state.Delete);
    }
    // "ОК": a text and, by page, an address, a place or a mail address.
    EXPECT_FALSE(HyperlinkOkEnabled(QString(), 0, QStringLiteral("x"), -1, QString()));
    EXPECT_TRUE(HyperlinkOkEnabled(QStringLiteral("t"), 0, QStringLiteral("x"), -1, QString()));
    EXPECT_FALSE(HyperlinkOkEnabled(QStringLiteral("t"), 1, QStringLiteral("x"), -1, QString()));
    EXPECT_TRUE(HyperlinkOkEnabled(QStringLiteral("t"), 1, QString(), 0, QString()));
    EXPECT_FALSE(HyperlinkOkEnabled(QStringLiteral("t"), 2, QStringLiteral("x"), 0, QString()));
    EXPECT_TRUE(HyperlinkOkEnabled(QStringLiteral("t"), 2, QString(), -1, QStringLiteral("m")));
}

// EditHyperlink fills the dialog from an existing tag or a new link. Delete and OK both report
// proceed, and delete clears the tag.
TEST(HyperlinkDialog, EditHyperlinkFillsTheDialogAndDeleteProceedsWithAnEmptyTag)
{
    HpSettings settings;
    HpRegistration registration;
    TfmQELRVXMLEdit form;
    form.SetStyleSheet(hpSheet());
    RvDocument &doc = *form.Editor()->rvDocument();
    RvNewItem item = doc.newItem(RvItemKind::Text);
    item.text = QStringLiteral("Глава");
    item.checkpoint = RvCheckpoint{QStringLiteral("глава1"), 0};
    doc.appendItem(item, RvInsertMode::Direct);
    form.show();

    // An existing link to the beginning of the document: the first place line, frame button shown.
    QStringList places;
    bool frameShown = false;
    bool textEnabled = true;
    // Stands in for running the dialog modally. It inspects the dialog, clicks a button and
    // returns the dialog's result.
    RvfDialogRunner = [&](QDialog *d) {
        auto *dialog = static_cast<TfmHyperlink *>(d);
        dialog->show();
        saveShot(dialog, QStringLiteral("hyperlink_place"));
        for (int i = 0; i < dialog->PlaceList()->count(); ++i)
            places << dialog->PlaceList()->item(i)->text();
        EXPECT_EQ(dialog->PlaceList()->currentRow(), 0);
        EXPECT_TRUE(dialog->OkButton()->isEnabled());
        EXPECT_TRUE(dialog->DeleteButton()->isVisible());
        frameShown = dialog->FrameButton()->isVisible();
        textEnabled = dialog->TextEdit()->isEnabled();
        EXPECT_EQ(dialog->TextEdit()->text(), QStringLiteral("<выбранный фрагмент>"));
        dialog->DeleteButton()->click();
        return dialog->result();
    };
    bool proceed = false;
    // An existing link to _top selects the first place line, and target 2 shows the frame button.
    QString tag = QStringLiteral("url_type=1,address=_top,target=2");
    QString text;
    // false edits an existing link. proceed, tag and text are outputs.
    form.EditHyperlink(false, proceed, tag, text);
    // The places are the beginning of the document plus each checkpoint in it, here only "глава1".
    EXPECT_EQ(places, (QStringList{QStringLiteral("<начало документа>"), QStringLiteral("глава1")}));
    EXPECT_TRUE(frameShown);
    EXPECT_FALSE(textEnabled);
    EXPECT_TRUE(proceed);
    EXPECT_TRUE(tag.isEmpty());

    // A new e-mail link: the frame button is hidden and the tag has no target.
    RvfDialogRunner = [&](QDialog *d) {
        // A new link with text already given, switched to the e-mail page.
        auto *dialog = static_cast<TfmHyperlink *>(d);
        dialog->show();
        dialog->SideBar()->setCurrentRow(2);
        EXPECT_FALSE(dialog->FrameButton()->isVisible());
        // OK stays disabled until a mail address is typed.
        EXPECT_FALSE(dialog->OkButton()->isEnabled());
        dialog->MailEdit()->setText(QStringLiteral("a@b.ru"));
        EXPECT_TRUE(dialog->OkButton()->isEnabled());
        saveShot(dialog, QStringLiteral("hyperlink_mail"));
        dialog->OkButton()->click();
        return dialog->result();
    };
    tag.clear();
    text = QStringLiteral("Напишите нам");
    form.EditHyperlink(true, proceed, tag, text);
    // Clears the runner so that later code runs dialogs normally.
    RvfDialogRunner = {};
    EXPECT_TRUE(proceed);
    // Only the type and the address: no title was given, and e-mail takes no target.
    EXPECT_EQ(tag, QStringLiteral("url_type=2,address=a@b.ru"));
    EXPECT_EQ(text, QStringLiteral("Напишите нам"));
}

// How the Add, Remove and Go buttons of the checkpoint dialog depend on the caret's checkpoint and
// the typed name.
TEST(CheckpointDialog, EnablingRules)
{
    const QStringList names{QStringLiteral("а"), QStringLiteral("б"), QStringLiteral("в")};
    struct Case {
        const char *what;
        int current;
        QString name;
        int selected;
        bool add, remove, go;
    };
    // current is the caret's checkpoint index or -1. Add is allowed for a new name or for the
    // caret's own checkpoint. Remove needs the caret's own name. Go needs any existing name.
    // Matching is case-sensitive.
    const Case cases[] = {
        {"empty name", -1, QString(), -1, false, false, false},
        {"new name", -1, QStringLiteral("г"), -1, true, false, false},
        {"a name that exists elsewhere can be gone to, not added", 0, QStringLiteral("б"), 1, false, false, true},
        {"the caret's own checkpoint", 1, QStringLiteral("б"), 1, true, true, true},
        {"renaming the caret's checkpoint", 1, QStringLiteral("д"), -1, true, false, false},
        {"exact names only", -1, QStringLiteral("Б"), -1, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Selected is the list index of the typed name, or -1 when it is not in the list.
        const TCheckpointButtons b = CheckpointButtons(names, c.current, c.name);
        EXPECT_EQ(b.Selected, c.selected);
        EXPECT_EQ(b.Add, c.add);
        EXPECT_EQ(b.Remove, c.remove);
        EXPECT_EQ(b.Go, c.go);
    }
}

// Adding a checkpoint at the caret, then going to one in a table nested inside a cell, which must
// scroll the editor.
TEST(CheckpointDialog, AddAndGoToACheckpointInsideANestedCell)
{
    HpSettings settings;
    HpRegistration registration;
    TfmQELRVXMLEdit form;
    form.SetStyleSheet(hpSheet());
    form.resize(600, 300);
    RvDocument &doc = *form.Editor()->rvDocument();
    // Sixty lines push the table below the visible part of the 600×300 form, so going to it must
    // scroll.
    for (int i = 0; i < 60; ++i)
        hpText(doc, QStringLiteral("Строка %1").arg(i));
    RvNewItem table = doc.newItem(RvItemKind::Table);
    table.rows = 2;
    table.columns = 2;
    const RvItem t = doc.appendItem(table, RvInsertMode::Direct);
    QTextTable *qt = doc.findTable(t.id);
    ASSERT_NE(qt, nullptr);
    RvNewItem inner = doc.newItem(RvItemKind::Table);
    // The inner table goes into cell (1,1). The loop below then finds it among that cell's items.
    doc.insertItem(qt->cellAt(1, 1).firstPosition(), inner, RvInsertMode::Direct);
    const RvData outerCell = RvData::cell(&doc, qt, 1, 1);
    QTextTable *nested = nullptr;
    for (const RvItem &item : outerCell.items())
        if (item.kind == RvItemKind::Table)
            nested = doc.findTable(item.id);
    ASSERT_NE(nested, nullptr);
    RvNewItem target = doc.newItem(RvItemKind::Text);
    target.text = QStringLiteral("цель");
    target.checkpoint = RvCheckpoint{QStringLiteral("вложенная"), 0};
    doc.insertItem(nested->cellAt(0, 0).firstPosition(), target, RvInsertMode::Direct);
    form.show();
    // Lets the shown form lay out, so that the scroll bar has a range.
    QCoreApplication::processEvents();

    // Adding at the caret (the first line): the name is new.
    form.Editor()->moveCursor(QTextCursor::Start);
    RvfDialogRunner = [&](QDialog *d) {
        auto *dialog = static_cast<TfmCheckpoint *>(d);
        dialog->show();
        EXPECT_EQ(dialog->CurrentIndex, -1);
        // Before adding, the only checkpoint is the nested one.
        EXPECT_EQ(dialog->NameList()->count(), 1);
        dialog->NameEdit()->setText(QStringLiteral("вложенная"));
        // A name that exists elsewhere can be gone to but not added.
        EXPECT_FALSE(dialog->AddButton()->isEnabled());
        EXPECT_TRUE(dialog->GoButton()->isEnabled());
        dialog->NameEdit()->setText(QStringLiteral("начало"));
        EXPECT_TRUE(dialog->AddButton()->isEnabled());
        saveShot(dialog, QStringLiteral("checkpoint"));
        dialog->AddButton()->click();
        return dialog->result();
    };
    form.EditCheckpoint();
    // The added checkpoint belongs to the item at the caret, the first line.
    const RvItem first = doc.root().firstItem();
    ASSERT_TRUE(doc.checkpoint(first).has_value());
    EXPECT_EQ(doc.checkpoint(first)->name, QStringLiteral("начало"));

    // Going to the checkpoint in the nested cell scrolls down to it.
    form.Editor()->verticalScrollBar()->setValue(0);
    RvfDialogRunner = [&](QDialog *d) {
        auto *dialog = static_cast<TfmCheckpoint *>(d);
        // The caret is still on the first line, whose checkpoint is now at index 0.
        EXPECT_EQ(dialog->CurrentIndex, 0); // the caret's checkpoint is the one just added
        dialog->NameList()->setCurrentRow(1);
        dialog->NameEdit()->setText(QStringLiteral("вложенная"));
        EXPECT_FALSE(dialog->RemoveButton()->isEnabled());
        dialog->GoButton()->click();
        return dialog->result();
    };
    form.EditCheckpoint();
    RvfDialogRunner = {};
    EXPECT_GT(form.Editor()->verticalScrollBar()->value(), 0);
}

#include "test_hostprotocol.moc"
