// Attribute placeholders in rich text without the database: their stored form ("customdata" and
// "dataindex"), rendering a value as items, peers of one attribute, the life cycle through the editor's
// undo list, and the boxes shown for a picture that does not load and for items in two containers.

#include "richtext/tqelrvattribute.h"

#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvxml.h"
#include "qel_common/ui/messageboxes.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QTextTable>

#include <gtest/gtest.h>

namespace {

// Test placeholder class whose four properties have different types (text, int, double, qint64).
// The storage tests can then check text escaping, a negative number, a fraction and a value beyond
// 32 bits. Each Q_PROPERTY name is the key the tests expect in property lines and customdata
// attributes (Caption=, Number=, Ratio=, Big=). Q_OBJECT needs the .moc include at the end of the
// file.
class TTestRVAttribute : public TQELRVAttribute {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(int Number READ number WRITE setNumber)
    Q_PROPERTY(double Ratio READ ratio WRITE setRatio)
    Q_PROPERTY(qint64 Big READ big WRITE setBig)

public:
    // Q_INVOKABLE lets QMetaObject::newInstance build the class from the meta-object registered
    // for it. The read-back test needs this to get a TTestRVAttribute out of customdata.
    Q_INVOKABLE explicit TTestRVAttribute(QObject *view = nullptr) : TQELRVAttribute(view) {}
    QString GetKindCaption() const override { return QStringLiteral("test"); }
    QString caption() const { return m_caption; }
    // Besides storing the text, the setter records whether Loading was set at that moment. The
    // read-back test uses this to tell that properties were applied during loading.
    void setCaption(const QString &caption)
    {
        m_caption = caption;
        loadedWhileLoading = Loading;
    }
    int number() const { return m_number; }
    void setNumber(int number) { m_number = number; }
    double ratio() const { return m_ratio; }
    void setRatio(double ratio) { m_ratio = ratio; }
    qint64 big() const { return m_big; }
    void setBig(qint64 big) { m_big = big; }
    // Written only by setCaption. It stays false for attributes whose caption is never set.
    bool loadedWhileLoading = false;

private:
    QString m_caption;
    // The "defaults" storage case expects no property lines at all for these starting values.
    int m_number = 0;
    double m_ratio = 0;
    qint64 m_big = 0;
};

// A class of its own: never the same attribute as the test class.
class TOtherRVAttribute : public TQELRVAttribute {
    Q_OBJECT

public:
    // Same base class and same alias handling, but a different class. The peers test uses it to
    // show that an equal alias alone does not make two placeholders peers.
    Q_INVOKABLE explicit TOtherRVAttribute(QObject *view = nullptr) : TQELRVAttribute(view) {}
    QString GetKindCaption() const override { return QStringLiteral("other"); }
};

// Scope guard around the class registrations, so reading customdata can turn element names back
// into these two classes. The destructor calls UnregisterRVAttributeClasses, so the registrations
// end with the test that made them.
struct RVAttributeRegistration {
    RVAttributeRegistration()
    {
        RegisterRVAttributeClass(&TTestRVAttribute::staticMetaObject);
        RegisterRVAttributeClass(&TOtherRVAttribute::staticMetaObject);
    }
    ~RVAttributeRegistration() { UnregisterRVAttributeClasses(); }
};

// Records the boxes instead of showing them.
struct RVAttributeBoxes {
    // One entry per box, as "caption: text", in the order shown.
    QStringList shown;
    // The handler that was set before; the destructor puts it back.
    MessageBoxHandler old;
    RVAttributeBoxes()
    {
        // The lambda captures this and answers 0 for every box. The handler must be replaced
        // before this object goes, which the destructor does.
        old = SetMessageBoxHandler([this](MessageBoxKind, const QString &text, const QString &caption) {
            shown << caption + QStringLiteral(": ") + text;
            return 0;
        });
    }
    ~RVAttributeBoxes() { SetMessageBoxHandler(old); }
};

// A placeholder with one item at the end of the document (continuing the last paragraph).
template <class T = TTestRVAttribute> T *placeAt(RvDocument &doc, QObject *view, const QString &alias)
{
    // The attribute's QObject parent is view, so the view (document or editor) owns and later
    // deletes it.
    auto *attribute = new T(view);
    attribute->SetAttribAlias(alias);
    RvNewItem item = doc.newItem(RvItemKind::Text);
    item.text = alias;
    item.continuesLine = true;
    // The owner link ties the item to the attribute; the tests then reach the item through
    // attribute->Items.
    item.owner = attribute;
    doc.appendItem(item, RvInsertMode::Direct);
    return attribute;
}

// Turns a placeholder's Items, in their order, into visible texts. Picture items have no text and
// become "[picture]", so a whole placeholder's content can be compared as one list.
QStringList itemTexts(const RvDocument &doc, const TQELRVAttribute *attribute)
{
    QStringList out;
    for (qint64 id : attribute->Items) {
        const RvItem item = doc.findItem(id);
        out << (item.kind == RvItemKind::Picture ? QStringLiteral("[picture]") : doc.itemText(item));
    }
    return out;
}

// A 4×3 image in one colour. The render tests check the decoded size and the pixel colour to show
// which bytes a picture item holds.
QByteArray bmpBytes(const QColor &color)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

} // namespace

// Table-driven: each case sets up a fresh attribute and compares GetPropertyLines. The "all set"
// case fixes the line order: protect, then AttribAlias, then the properties in declaration order.
// In texts <, >, & and the tab are escaped while double quotes stay as they are.
TEST(RVAttributeStorage, PropertyLinesLeaveDefaultsOutAndEscapeTexts)
{
    RvDocument doc;
    struct Case {
        const char *name;
        std::function<void(TTestRVAttribute &)> set;
        QStringList lines;
    };
    const std::vector<Case> cases = {
        {"defaults", [](TTestRVAttribute &) {}, {}},
        {"all set",
         [](TTestRVAttribute &a) {
             a.setProtect(true);
             a.SetAttribAlias(QStringLiteral("Article.Title"));
             a.setCaption(QStringLiteral("a<b> & \"c\"\td"));
             a.setNumber(-3);
             a.setRatio(0.5);
             a.setBig(5000000000LL);
         },
         {"protect=1", "AttribAlias=Article.Title", "Caption=a&lt;b&gt; &amp; \"c\"&#9;d", "Number=-3", "Ratio=0.5",
          "Big=5000000000"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TTestRVAttribute attribute(&doc);
        c.set(attribute);
        EXPECT_EQ(attribute.GetPropertyLines(), c.lines);
    }
}

TEST(RVAttributeStorage, WritesCustomDataAndReadsThePlaceholdersBack)
{
    RVAttributeRegistration registration;
    RvDocument doc;
    // Created on the document but with no items, so it is on the placeholder list yet has nothing
    // to store.
    auto *empty = new TTestRVAttribute(&doc); // no items: not written, not counted
    empty->SetAttribAlias(QStringLiteral("Empty"));
    TTestRVAttribute *first = placeAt(doc, &doc, QStringLiteral("First"));
    first->setCaption(QStringLiteral("Tab\there & <there>"));
    first->setProtect(true);
    TOtherRVAttribute *second = placeAt<TOtherRVAttribute>(doc, &doc, QStringLiteral("Second"));
    second->SetValueText(QStringLiteral("value"));
    // The list holds all three, the itemless one included. So list positions and stored indexes
    // can differ.
    ASSERT_EQ(doc.placeholders().size(), 3);

    // The caption is escaped twice: once in its property line (tab as &#9;, & as &amp;), then
    // again as an XML attribute value. That gives &amp;#9; and &amp;amp; in the written text.
    const QString text = rvxmlWriteText(doc);
    EXPECT_TRUE(text.contains(QStringLiteral(
        "<customdata><TTestRVAttribute protect=\"1\" AttribAlias=\"First\" Caption=\"Tab&amp;#9;here &amp;amp; "
        "&amp;lt;there&amp;gt;\"/><TOtherRVAttribute AttribAlias=\"Second\"/></customdata>")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Empty")));
    // The first written placeholder is 0 although the list's first entry is the empty one.
    EXPECT_EQ(first->GetStoredIndex(doc.placeholders(), 1), 0);
    EXPECT_EQ(second->GetStoredIndex(doc.placeholders(), 2), 1);
    EXPECT_EQ(empty->GetStoredIndex(doc.placeholders(), 0), -1);
    // Items of a placeholder without a value are stored too, so that it comes back with them.
    EXPECT_FALSE(first->HasValue());
    // Each item's dataindex is its placeholder's stored index, as worked out above.
    EXPECT_TRUE(text.contains(QStringLiteral("dataindex=\"0\">First<")));
    EXPECT_TRUE(text.contains(QStringLiteral("dataindex=\"1\">value<")));

    RvDocument copy;
    // The read options are given the copy, which becomes the parent of every attribute created
    // while reading (checked below).
    rvxmlReadText(copy, text, RVAttributeReadOptions(&copy));
    // Only the two written placeholders come back; the itemless one is gone.
    ASSERT_EQ(copy.placeholders().size(), 2);
    auto *readFirst = qobject_cast<TTestRVAttribute *>(copy.placeholders().at(0));
    auto *readSecond = qobject_cast<TOtherRVAttribute *>(copy.placeholders().at(1));
    ASSERT_NE(readFirst, nullptr);
    ASSERT_NE(readSecond, nullptr);
    EXPECT_EQ(readFirst->parent(), &copy);
    EXPECT_EQ(readFirst->caption(), QStringLiteral("Tab\there & <there>"));
    // Together with the next line: properties are set while Loading is true, and Loading is false
    // once reading is done.
    EXPECT_TRUE(readFirst->loadedWhileLoading);
    EXPECT_FALSE(readFirst->Loading);
    EXPECT_TRUE(readFirst->protect());
    EXPECT_EQ(itemTexts(copy, readFirst), QStringList{"First"});
    EXPECT_EQ(itemTexts(copy, readSecond), QStringList{"value"});
    // Items read at the top level give the placeholder the document itself as its container.
    EXPECT_TRUE(readFirst->RVData.isDocument());
}

TEST(RVAttributeStorage, DataIndexResolvesFromTheBaseOfTheLoadAndIgnoresPositionsOutside)
{
    RVAttributeRegistration registration;
    RvDocument source;
    placeAt(source, &source, QStringLiteral("A"));
    placeAt(source, &source, QStringLiteral("B"));
    // The fragment holds two placeholders, with its items at dataindex 0 and 1.
    const QString fragment = rvxmlWriteText(source);

    // Inserted into an editor whose document has a placeholder already: the fragment's items own the
    // fragment's placeholders, which join the list after the one there.
    RvDocument doc;
    RvEdit editor;
    editor.setRvDocument(&doc);
    // With these options the editor creates placeholders while inserting rvxml, with the editor as
    // parent.
    editor.setXmlReadOptions(RVAttributeReadOptions(&editor));
    TTestRVAttribute *present = placeAt(doc, &editor, QStringLiteral("Present"));
    QTextCursor end = editor.textCursor();
    end.movePosition(QTextCursor::End);
    // Moving the cursor to the end puts the fragment after the item of Present.
    editor.setTextCursor(end);
    QList<QObject *> created;
    // created collects the placeholders made by this insert, in the fragment's order.
    ASSERT_TRUE(editor.insertRvXml(fragment, &created));
    ASSERT_EQ(created.size(), 2);
    ASSERT_EQ(doc.placeholders().size(), 3);
    // The fragment's indexes count from the base of the load, the list size before it (1). Index 0
    // maps to list position 1 and index 1 to position 2, so Present keeps its own item and the new
    // ones get A and B.
    EXPECT_EQ(doc.placeholders().at(0), present);
    EXPECT_EQ(itemTexts(doc, present), QStringList{"Present"});
    EXPECT_EQ(itemTexts(doc, qobject_cast<TQELRVAttribute *>(created.at(0))), QStringList{"A"});
    EXPECT_EQ(itemTexts(doc, qobject_cast<TQELRVAttribute *>(created.at(1))), QStringList{"B"});

    // A position outside the list leaves the item without owner.
    QString outside = fragment;
    // Only two placeholders are read, so index 7 names none: that item stays unowned and the
    // second placeholder gets no items.
    outside.replace(QStringLiteral("dataindex=\"1\""), QStringLiteral("dataindex=\"7\""));
    RvDocument third;
    rvxmlReadText(third, outside, RVAttributeReadOptions(&third));
    ASSERT_EQ(third.placeholders().size(), 2);
    int owned = 0;
    for (const RvItem &item : third.root().items())
        owned += third.owner(item) ? 1 : 0;
    EXPECT_EQ(owned, 1);
    EXPECT_TRUE(qobject_cast<TQELRVAttribute *>(third.placeholders().at(1))->IsEmpty());
}

TEST(RVAttributeRender, ValuesBecomeItems)
{
    // Records every box so the last check can require that none was shown.
    RVAttributeBoxes boxes;
    RvDocument doc;
    TTestRVAttribute *attribute = placeAt(doc, &doc, QStringLiteral("Caption"));
    // The display text is what the placeholder shows while it has no value.
    attribute->SetDisplayText(QStringLiteral("Заголовок"));
    // No value: the caption.
    EXPECT_EQ(itemTexts(doc, attribute), QStringList{"Заголовок"});

    // Three lines: one item per line, the later ones after a line break in the same paragraph.
    attribute->SetValueText(QStringLiteral("один\r\nдва\nтри"));
    // Both CRLF and LF split the value, giving three lines and so three items.
    EXPECT_EQ(itemTexts(doc, attribute), (QStringList{"один", "два", "три"}));
    const qint64 firstId = attribute->Items.first();
    // The later lines start with a line break, not a new paragraph, so the document still has a
    // single block.
    EXPECT_TRUE(doc.lineBreakBefore(doc.findItem(attribute->Items.at(1))));
    EXPECT_EQ(doc.textDocument()->blockCount(), 1);
    // Shrunk to one line: the surplus items go, the first is updated in place.
    attribute->SetValueText(QStringLiteral("один-единственный"));
    // Going down from three lines to one drops the two surplus items.
    EXPECT_EQ(itemTexts(doc, attribute), QStringList{"один-единственный"});
    EXPECT_EQ(attribute->Items.first(), firstId);
    // The surplus items are removed from the document, not just detached from the placeholder.
    EXPECT_EQ(doc.root().items().size(), 1);

    // A picture value: one picture item with the picture's bytes; the database header is taken off.
    attribute->ValueKind = 1;
    // ValueKind 1 makes the value bytes a picture rather than text.
    const QByteArray bmp = bmpBytes(Qt::red);
    // The four fixed bytes are followed by the BMP length as four bytes in host byte order, then
    // the BMP. The picture only decodes to 4×3 below if these eight leading bytes are not kept in
    // front of it.
    QByteArray withHeader("\x01\x00\x00\x01", 4);
    const quint32 size = quint32(bmp.size());
    withHeader.append(reinterpret_cast<const char *>(&size), 4);
    withHeader.append(bmp);
    attribute->SetValueBytes(withHeader);
    ASSERT_EQ(itemTexts(doc, attribute), QStringList{"[picture]"});
    EXPECT_EQ(QImage::fromData(doc.pictureData(attribute->Items.first())).size(), QSize(4, 3));
    // Another picture updates the picture item in place.
    const qint64 pictureId = attribute->Items.first();
    // This BMP is passed with no leading bytes at all and is still taken as the picture.
    attribute->SetValueBytes(bmpBytes(Qt::blue));
    EXPECT_EQ(attribute->Items.first(), pictureId);
    EXPECT_EQ(QImage::fromData(doc.pictureData(pictureId)).pixelColor(0, 0), QColor(Qt::blue));

    // A rich-text value: the items of the stored document are taken over.
    RvDocument rich;
    RvStyleSheet sheet = rich.styleSheet();
    RvNewItem a = rich.newItem(RvItemKind::Text);
    a.text = QStringLiteral("жирный");
    rich.appendItem(a);
    RvNewItem b = rich.newItem(RvItemKind::Text);
    b.text = QStringLiteral(" и обычный");
    b.continuesLine = true;
    rich.appendItem(b);
    // ValueKind 2 makes the value text an rvxml document; its items are copied into the
    // placeholder.
    attribute->ValueKind = 2;
    attribute->SetValueText(rvxmlWriteText(rich));
    EXPECT_EQ(itemTexts(doc, attribute), (QStringList{"жирный", " и обычный"}));
    EXPECT_TRUE(attribute->IsRichTextValue());

    // Empty again: the caption.
    attribute->ValueKind = 0;
    // ValueKind 0 with an empty text counts as no value, so the display text comes back.
    attribute->SetValueText(QString());
    EXPECT_EQ(itemTexts(doc, attribute), QStringList{"Заголовок"});
    // The stream message lists any boxes that appeared, one per line.
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(QLatin1Char('\n')).toStdString();
}

TEST(RVAttributeRender, APictureThatDoesNotLoadIsReportedAndTheTextStays)
{
    RVAttributeBoxes boxes;
    RvDocument doc;
    TTestRVAttribute *attribute = placeAt(doc, &doc, QStringLiteral("Photo"));
    attribute->ValueKind = 1;
    // The bytes start like a BMP but do not decode. This is reported once, and the items from
    // placeAt keep their alias text.
    attribute->SetValueBytes(QByteArray("BM broken", 9));
    ASSERT_EQ(boxes.shown.size(), 1);
    // Only the box caption is checked, by its prefix, as "caption: text" is recorded.
    EXPECT_TRUE(boxes.shown.first().startsWith(QStringLiteral("Ошибка: ")));
    EXPECT_EQ(itemTexts(doc, attribute), QStringList{"Photo"});
}

TEST(RVAttributeRender, ItemsInTwoContainersAreReported)
{
    RVAttributeBoxes boxes;
    RvDocument doc;
    TTestRVAttribute *attribute = placeAt(doc, &doc, QStringLiteral("A"));
    RvNewItem table = doc.newItem(RvItemKind::Table);
    table.rows = 1;
    table.columns = 1;
    // The table comes after the placeholder's first item, which stays at the document's top level.
    const RvItem tableItem = doc.appendItem(table);
    const RvData cell = RvData::cell(&doc, tableItem.table, 0, 0);
    RvNewItem inCell = doc.newItem(RvItemKind::Text);
    inCell.text = QStringLiteral("in cell");
    inCell.owner = attribute;
    inCell.continuesLine = true;
    // This second item of the same attribute lies inside a table cell. The attribute now has items
    // in two containers, which is reported in one box naming the cell's data.
    doc.insertItem(tableItem.table->cellAt(0, 0).firstPosition(), inCell);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first(), QStringLiteral("Загрузка атрибута: Invalid RVData [RvData(cell)]"));
    // The attribute keeps its first container and does not switch to the cell.
    EXPECT_TRUE(attribute->RVData.isDocument());
    EXPECT_FALSE(cell == attribute->RVData);
}

TEST(RVAttributePeers, OneValueForEveryPlaceholderOfTheAttribute)
{
    RvDocument doc;
    // a and b share class and alias, so they are peers. other differs in alias, and foreign
    // differs in class while sharing the alias.
    TTestRVAttribute *a = placeAt(doc, &doc, QStringLiteral("Article.Title"));
    TTestRVAttribute *b = placeAt(doc, &doc, QStringLiteral("Article.Title"));
    TTestRVAttribute *other = placeAt(doc, &doc, QStringLiteral("Article.Lead"));
    TOtherRVAttribute *foreign = placeAt<TOtherRVAttribute>(doc, &doc, QStringLiteral("Article.Title"));
    // Setting a's value also renders b's items and stores the text on b. The non-peers keep no
    // value.
    a->SetValueText(QStringLiteral("Новое"));
    EXPECT_EQ(itemTexts(doc, b), QStringList{"Новое"});
    EXPECT_EQ(b->ValueText, QStringLiteral("Новое"));
    EXPECT_EQ(other->ValueText, QString());
    EXPECT_EQ(foreign->ValueText, QString());
    // A locked update is not given on.
    b->UpdateLocked = true;
    // With UpdateLocked set, b takes the text but does not pass it to a.
    b->SetValueText(QStringLiteral("Только здесь"));
    EXPECT_EQ(a->ValueText, QStringLiteral("Новое"));
}

TEST(RVAttributeLifecycle, DeletedUndoneAndFreedWithTheUndoList)
{
    RvDocument doc;
    RvEdit editor;
    editor.setRvDocument(&doc);
    // Links placeholders to the editor's item deletions and undo; the Removed flag and freeing
    // below rely on it.
    TQELRVAttribute::FollowEditorItems(&editor);
    RvNewItem plain = doc.newItem(RvItemKind::Text);
    plain.text = QStringLiteral("Текст ");
    doc.appendItem(plain);
    // QPointer turns null when the attribute is deleted, so the test can see it being freed
    // without a dangling pointer.
    QPointer<TTestRVAttribute> attribute = placeAt(doc, &editor, QStringLiteral("Article.Title"));
    // Two lines give two items, both after the plain text.
    attribute->SetValueText(QStringLiteral("раз\nдва"));
    ASSERT_EQ(attribute->Items.size(), 2);
    EXPECT_FALSE(attribute->IsEmpty());

    // Every item deleted: Removed, and not written.
    auto selectPlaceholder = [&] {
        // The selection runs from the placeholder's first item to the document end. It covers both
        // its items but not the plain text before them.
        QTextCursor cursor = editor.textCursor();
        cursor.setPosition(doc.findItem(attribute->Items.first()).position);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
    };
    selectPlaceholder();
    ASSERT_TRUE(editor.deleteSelection());
    // The deleted items are still held by the undo list, so the attribute lives on.
    ASSERT_TRUE(attribute);
    EXPECT_TRUE(attribute->Removed);
    EXPECT_TRUE(attribute->IsEmpty());
    EXPECT_FALSE(rvxmlWriteText(doc).contains(QStringLiteral("customdata")));

    // Undone: counted again.
    editor.undo();
    // Undo brings the same object back, not a new one.
    ASSERT_TRUE(attribute);
    EXPECT_FALSE(attribute->Removed);
    EXPECT_EQ(itemTexts(doc, attribute), (QStringList{"раз", "два"}));
    EXPECT_TRUE(rvxmlWriteText(doc).contains(QStringLiteral("<customdata><TTestRVAttribute")));

    // Deleted again and the stacks cleared: freed with its last item, off the list.
    selectPlaceholder();
    ASSERT_TRUE(editor.deleteSelection());
    ASSERT_TRUE(attribute);
    // Clearing the stacks frees the deleted items. The attribute goes with its last item and
    // leaves the placeholder list.
    editor.clearUndo();
    EXPECT_FALSE(attribute);
    EXPECT_TRUE(doc.placeholders().isEmpty());
}

TEST(RVAttributeLifecycle, ARestyledItemRestylesTheWholePlaceholderInOneUndoStep)
{
    RvDocument doc;
    // The new style is appended after the default one, so "Bold" is style index 1.
    RvStyleSheet sheet = doc.styleSheet();
    RvTextStyle bold;
    bold.StyleName = QStringLiteral("Bold");
    sheet.TextStyles.append(bold);
    doc.setStyleSheet(sheet);
    RvEdit editor;
    editor.setRvDocument(&doc);
    TTestRVAttribute *attribute = placeAt(doc, &editor, QStringLiteral("Article.Title"));
    attribute->SetValueText(QStringLiteral("раз\nдва\nтри"));
    ASSERT_EQ(attribute->Items.size(), 3);
    // Only the first item is selected; all three take the style.
    const RvItem first = doc.findItem(attribute->Items.first());
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(first.position);
    // Only one character of the first item is selected.
    cursor.setPosition(first.position + 1, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    ASSERT_TRUE(editor.applyTextStyle(1));
    // The style reaches every item of the placeholder, not just the selected one.
    for (qint64 id : attribute->Items)
        EXPECT_EQ(doc.styleNo(doc.findItem(id)), 1);
    // A single undo returns all three items to style 0, so the restyle was one undo step.
    editor.undo();
    for (qint64 id : attribute->Items)
        EXPECT_EQ(doc.styleNo(doc.findItem(id)), 0);
}

#include "test_rvattributes.moc"
