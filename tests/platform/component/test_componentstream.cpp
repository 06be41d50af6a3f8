/*
 * Exercises the binary value stream, which writes a collection or a single form value to bytes and
 * reads them back. StreamItem carries one property per value kind the stream holds, and StreamGrid
 * owns a collection of StreamItem. StreamFixture builds a root panel that owns an edit and such a
 * grid, so the Target reference can be written by name and resolved against another fixture's
 * root. Equality is judged through FormTextWriter::collectionValue, which turns a collection into
 * a comparable FormValue. The tests cover round trips, a file built byte by byte, files that must
 * be refused without touching the target, and nesting depth.
 */
#include "testcomponents.h"

#include "platform/component/collection.h"
#include "platform/component/collectionitem.h"
#include "platform/component/componentstream.h"
#include "platform/component/ereaderror.h"
#include "platform/component/formtextwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace testing_components;
using qv::ComponentStream;
using qv::FormProperty;
using qv::FormValue;

// An item with every value kind a collection file carries.
class StreamItem : public qv::CollectionItem {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(int Count READ count WRITE setCount)
    Q_PROPERTY(qint64 Big READ big WRITE setBig)
    Q_PROPERTY(double Ratio READ ratio WRITE setRatio)
    Q_PROPERTY(float Scale READ scale WRITE setScale)
    Q_PROPERTY(bool Visible READ visible WRITE setVisible)
    Q_PROPERTY(QByteArray Data READ data WRITE setData)
    Q_PROPERTY(QStringList Lines READ lines WRITE setLines)
    Q_PROPERTY(testing_components::TestFont *Font READ font)
    Q_PROPERTY(testing_components::TestControl *Target READ target WRITE setTarget)
public:
    // The font is created here and owned by the item; Font has no WRITE, so its sub-properties
    // travel under dotted names such as Font.Style.
    explicit StreamItem(qv::Collection *collection = nullptr) : qv::CollectionItem(collection), m_font(new TestFont(this)) {}
    QString caption() const { return m_caption; }
    void setCaption(const QString &v) { m_caption = v; }
    int count() const { return m_count; }
    void setCount(int v) { m_count = v; }
    qint64 big() const { return m_big; }
    void setBig(qint64 v) { m_big = v; }
    double ratio() const { return m_ratio; }
    void setRatio(double v) { m_ratio = v; }
    float scale() const { return m_scale; }
    void setScale(float v) { m_scale = v; }
    bool visible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }
    QByteArray data() const { return m_data; }
    void setData(const QByteArray &v) { m_data = v; }
    QStringList lines() const { return m_lines; }
    void setLines(const QStringList &v) { m_lines = v; }
    TestFont *font() const { return m_font; }
    // Target names another component; the round trip test expects the read item to point at the
    // reading fixture's own edit, not at the source's.
    TestControl *target() const { return m_target; }
    void setTarget(TestControl *v) { m_target = v; }

private:
    QString m_caption;
    int m_count = 0;
    qint64 m_big = 0;
    double m_ratio = 0;
    float m_scale = 0;
    bool m_visible = false;
    QByteArray m_data;
    QStringList m_lines;
    TestFont *m_font;
    TestControl *m_target = nullptr;
};

// A control whose Items property exposes a collection of StreamItem, created with the grid as its
// QObject parent.
class StreamGrid : public TestControl {
    Q_OBJECT
    Q_PROPERTY(qv::Collection *Items READ items)
public:
    explicit StreamGrid(qv::Component *owner = nullptr)
        : TestControl(owner),
          m_items(new qv::Collection(StreamItem::staticMetaObject, qv::Collection::factoryOf<StreamItem>(), this))
    {
    }
    qv::Collection *items() const { return m_items; }

private:
    qv::Collection *m_items;
};

namespace {

// Fields are initialised in declaration order, so root exists before edit and grid are created
// with it as owner, and root frees both when the fixture goes.
struct StreamFixture {
    TestPanel root;
    TestEdit *edit = new TestEdit(&root);
    StreamGrid *grid = new StreamGrid(&root);

    StreamFixture()
    {
        root.setName(QStringLiteral("pRoot"));
        edit->setName(QStringLiteral("edName"));
        grid->setName(QStringLiteral("grItems"));
    }

    // The cast holds because the collection was built with StreamItem's factory.
    StreamItem *add() { return static_cast<StreamItem *>(grid->items()->add()); }

    // Three items: one with every kind set, including non-ASCII text with CR LF, a value beyond 32
    // bits and binary with zero and 0xFF bytes; one with a few values; one left at defaults.
    void fill()
    {
        StreamItem *a = add();
        a->setCaption(QStringLiteral("Фамилия «автора»\r\nвторая строка"));
        a->setCount(-40000);
        a->setBig(Q_INT64_C(-9000000000));
        a->setRatio(0.1);
        a->setScale(2.5f);
        a->setVisible(true);
        a->setData(QByteArray("\x00\x01\xFF\x7F", 4));
        a->setLines({QStringLiteral("SELECT 1"), QString(300, u'x'), QStringLiteral("где")});
        a->font()->setName(QStringLiteral("Tahoma"));
        a->font()->setStyle(TestFont::Styles(TestFont::fsBold | TestFont::fsUnderline));
        a->setTarget(edit);
        StreamItem *b = add();
        b->setCaption(QStringLiteral("plain"));
        b->setCount(7);
        b->setRatio(-1e300);
        add(); // all defaults
    }

    // Root is passed so the reference in Target is expressed relative to it, which lets two
    // separate fixtures compare equal.
    FormValue value() const { return qv::FormTextWriter::collectionValue(*grid->items(), &root); }
};

TEST(ComponentStream, CollectionRoundTripKeepsEveryValueKind)
{
    StreamFixture source;
    source.fill();
    const QByteArray file = ComponentStream::writeCollection(*source.grid->items(), &source.root);

    StreamFixture target;
    // The target starts with one stale item; the count of 3 below shows that reading replaces
    // items rather than appending to them.
    target.add()->setCaption(QStringLiteral("old"));
    ComponentStream::readCollection(*target.grid->items(), file, target.root);

    EXPECT_EQ(target.value(), source.value());
    ASSERT_EQ(target.grid->items()->count(), 3);
    auto *first = static_cast<StreamItem *>(target.grid->items()->item(0));
    EXPECT_EQ(first->caption(), QStringLiteral("Фамилия «автора»\r\nвторая строка"));
    EXPECT_EQ(first->target(), target.edit);
    EXPECT_EQ(first->font()->name(), QStringLiteral("Tahoma"));
    EXPECT_EQ(first->data(), QByteArray("\x00\x01\xFF\x7F", 4));
    EXPECT_EQ(first->big(), Q_INT64_C(-9000000000));
}

// Every kind of form value, written and read back equal.
TEST(ComponentStream, ValueRoundTripTable)
{
    // A float carrying a form letter, like the 's' and 'd' entries below; each must read back
    // equal to what was written.
    FormValue currency = FormValue::ofFloat(12.3456, 'c');
    FormValue set = FormValue::ofKind(FormValue::Set);
    set.names = QStringList{QStringLiteral("akLeft"), QStringLiteral("akTop")};
    FormValue list = FormValue::ofKind(FormValue::List);
    list.list = {FormValue::ofString(QStringLiteral("a")), FormValue::ofInteger(300), FormValue::ofKind(FormValue::Nil)};
    FormValue binary = FormValue::ofKind(FormValue::Binary);
    // 70000 bytes is more than 65535, so the length cannot fit in 16 bits.
    binary.bytes = QByteArray(70000, '\x5A');
    // Integers at the edges of the 8, 16, 32 and 64-bit signed ranges; floats at negative zero,
    // the smallest subnormal and infinity; strings that are empty, 256 characters long and beyond
    // the BMP.
    const std::vector<FormValue> values = {
        FormValue::ofInteger(0),
        FormValue::ofInteger(-128),
        FormValue::ofInteger(32767),
        FormValue::ofInteger(-2147483647 - 1),
        FormValue::ofInteger(std::numeric_limits<qint64>::max()),
        FormValue::ofFloat(3.141592653589793),
        FormValue::ofFloat(-0.0),
        FormValue::ofFloat(5e-324),
        FormValue::ofFloat(std::numeric_limits<double>::infinity()),
        FormValue::ofFloat(1.5, 's'),
        FormValue::ofFloat(45000.25, 'd'),
        currency,
        FormValue::ofString(QString()),
        FormValue::ofString(QString(256, u'a')),
        FormValue::ofString(QStringLiteral("Ёжик 😀")),
        FormValue::ofIdent(QStringLiteral("clWindowText")),
        FormValue::ofBoolean(true),
        FormValue::ofBoolean(false),
        FormValue::ofKind(FormValue::Nil),
        FormValue::ofKind(FormValue::Null),
        set,
        list,
        binary,
    };
    for (const FormValue &value : values) {
        const QByteArray bytes = ComponentStream::writeValue(value);
        // On a mismatch the first 16 bytes are printed in hex to tell which entry failed.
        EXPECT_EQ(ComponentStream::readValue(bytes), value) << bytes.left(16).toHex().constData();
    }
}

// A file put together byte by byte from the layout: two items, the first with an order value,
// an ANSI (code page 1251) string, an extended 1.5, a set and a reference.
TEST(ComponentStream, HandBuiltFileReads)
{
    QByteArray file;
    file += char(14);                                    // collection
    file += char(2) + QByteArray(1, 0);                  // order 0 (ignored)
    file += char(1);                                     // item begins
    file += char(7) + QByteArray("Caption");             // name
    file += char(6) + QByteArray(1, 3) + QByteArray("\xC0\xE2\xF2"); // 'Авт' in code page 1251
    file += char(5) + QByteArray("Ratio");
    file += char(5) + QByteArray("\x00\x00\x00\x00\x00\x00\x00\xC0\xFF\x3F", 10); // 1.5
    file += char(10) + QByteArray("Font.Style");
    file += char(11) + QByteArray("\x06") + QByteArray("fsBold") + QByteArray(1, 0);
    file += char(6) + QByteArray("Target");
    file += char(7) + QByteArray("\x06") + QByteArray("edName");
    // Visible's value is a single byte, followed directly by the item's end marker.
    file += char(7) + QByteArray("Visible") + char(9);
    file += QByteArray(1, 0);                            // end of the item
    file += char(1);
    // The two bytes 0x10 0x27, read low byte first, give 0x2710, that is 10000.
    file += char(5) + QByteArray("Count") + char(3) + QByteArray("\x10\x27", 2); // 10000
    file += QByteArray(1, 0);
    file += QByteArray(1, 0);                            // end of the collection

    StreamFixture target;
    // This fixture is not filled, so the two items come only from the file.
    ComponentStream::readCollection(*target.grid->items(), file, target.root);
    ASSERT_EQ(target.grid->items()->count(), 2);
    auto *first = static_cast<StreamItem *>(target.grid->items()->item(0));
    EXPECT_EQ(first->caption(), QStringLiteral("Авт"));
    EXPECT_EQ(first->ratio(), 1.5);
    // Font.Style reaches into the item's own font; its set lists length-prefixed names and ends
    // with a zero byte.
    EXPECT_EQ(first->font()->style(), TestFont::Styles(TestFont::fsBold));
    // The reference "edName" is resolved against target.root.
    EXPECT_EQ(first->target(), target.edit);
    EXPECT_TRUE(first->visible());
    EXPECT_EQ(static_cast<StreamItem *>(target.grid->items()->item(1))->count(), 10000);
}

// Truncated, corrupted and refused files: the collection keeps its items.
TEST(ComponentStream, BadFilesLeaveCollectionUnchanged)
{
    StreamFixture source;
    source.fill();
    const QByteArray good = ComponentStream::writeCollection(*source.grid->items(), &source.root);
    // A collection whose second item names a property StreamItem lacks; the first item reads fine,
    // so the failure comes part way through.
    FormValue unknown = FormValue::ofKind(FormValue::Collection);
    unknown.items = {{FormProperty{QStringLiteral("Caption"), FormValue::ofString(QStringLiteral("x")), 0}},
                     {FormProperty{QStringLiteral("NoSuchProperty"), FormValue::ofInteger(1), 0}}};
    QByteArray corrupted = good;
    // Overwritten with 0x63, used below as an unknown type byte.
    corrupted[10] = char(0x63);
    // Every case must throw; "huge length" declares a length far beyond the 15 bytes given, and
    // "trailing data" shows a file must end exactly at its closing marker.
    const std::vector<std::pair<const char *, QByteArray>> cases = {
        {"empty", QByteArray()},
        {"truncated", good.left(good.size() / 2)},
        {"last byte missing", good.chopped(1)},
        {"trailing data", good + QByteArray(1, 0)},
        {"not a collection", ComponentStream::writeValue(FormValue::ofInteger(5))},
        {"unknown type byte", corrupted},
        {"huge length", QByteArray("\x0E\x01\x07" "Caption" "\x12\xFF\xFF\xFF\x7F", 15)},
        {"unknown property", ComponentStream::writeValue(unknown)},
    };
    for (const auto &[name, bytes] : cases) {
        // A fresh filled fixture per case, so an earlier half-applied read cannot mask a later
        // one.
        StreamFixture target;
        target.fill();
        const FormValue before = target.value();
        // A list of pointers: the same item objects must survive, not just equal values.
        QList<qv::CollectionItem *> itemsBefore = target.grid->items()->items();
        EXPECT_THROW(ComponentStream::readCollection(*target.grid->items(), bytes, target.root), qv::Exception) << name;
        EXPECT_EQ(target.value(), before) << name;
        if (std::string(name) != "unknown property") { // that one reads the old items back
            EXPECT_EQ(target.grid->items()->items(), itemsBefore) << name;
        }
    }
}

TEST(ComponentStream, DeepNestingIsRefused)
{
    // 1000 item-begin bytes, each opening a level, then 1000 end bytes; reading must stop with
    // EReadError rather than follow every level.
    QByteArray deep(1000, char(1));
    deep += QByteArray(1000, char(0));
    EXPECT_THROW(ComponentStream::readValue(deep), qv::EReadError);
}

} // namespace

#include "test_componentstream.moc"
