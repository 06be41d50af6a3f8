/*
 * Checks the property grid model against test objects, and checks the grid widget on screen.
 * InspectorFixture puts two Gadgets and a Widget2 under one owner, collects messages from the
 * model's error hook and counts modified signals. Tests hand a list of objects to the model and
 * address rows by dotted property paths, reading and writing the value column. Typed text is
 * parsed per property kind and either stored through the objects' setters or refused with one
 * error and no change. With several objects only shared properties appear, and a write reaches all
 * of them or none; hooks let a host filter properties, resolve references and supply editor
 * plug-ins.
 */
#include "propertygridtestobjects.h"
#include "platform/component/propertyentry.h"
#include "platform/controls/font.h"
#include "platform/controls/panel.h"
#include "platform/designer/designsurface.h"
#include "platform/designer/propertygrid.h"
#include "qvtest.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

using namespace qv;
using propertygridtest::Gadget;
using propertygridtest::Widget2;

namespace {

using EK = PropertyGridModel::EditorKind;

// An owner with two gadgets and a second-class component, and a model that records its errors.
struct InspectorFixture {
    Component owner;
    // Created with owner as their parent, so the owner frees them.
    Gadget *g1 = new Gadget(&owner);
    Gadget *g2 = new Gadget(&owner);
    Widget2 *w = new Widget2(&owner);
    PropertyGridModel model;
    QStringList errors;
    std::unique_ptr<QSignalSpy> modified;

    InspectorFixture()
    {
        owner.setName(QStringLiteral("Root"));
        g1->setName(QStringLiteral("g1"));
        g2->setName(QStringLiteral("g2"));
        w->setName(QStringLiteral("w"));
        model.setErrorHook([this](const QString &m) { errors.append(m); });
        modified = std::make_unique<QSignalSpy>(&model, &PropertyGridModel::modified);
    }

    void show(const QList<QObject *> &objects) { model.setObjects(objects); }
    // Column 1 is the value column; paths join property names with dots, as in Part.Size.
    QModelIndex at(const QString &path) const { return model.indexOfPath(path, 1); }
    QString text(const QString &path) const { return model.valueText(at(path)); }
    // EditorKindRole holds the kind as an int, which is cast back to the enum.
    EK kind(const QString &path) const { return EK(at(path).data(PropertyGridModel::EditorKindRole).toInt()); }
    QStringList names(const QModelIndex &parent = {}) const
    {
        QStringList list;
        for (int r = 0; r < model.rowCount(parent); ++r)
            list.append(model.index(r, 0, parent).data().toString());
        return list;
    }
};

// One typed value for a path. shown is what the row reads after a successful write, or null when
// the input must be refused; in that case error is a fragment the single error message must
// contain.
struct TypedInput {
    const char *path;
    const char *input;
    const char *shown; // the value text afterwards; nullptr when the input is refused
    const char *error; // part of the error text of a refused input
};

// Runs under a Russian default locale, whose decimal separator is a comma, so 2,25 is accepted and
// shown as 2.25, and 1.5 is accepted too. Hex with a dollar sign is read, $1F giving 31.
// 99999999999 is refused for Count, while Big takes 9000000000. Enum names match regardless of
// case and come back in their declared case. A Limit above 100 is refused with a message naming
// the bound. A Name already in use (g2) or one starting with a digit is refused.
TEST(PropertyGrid, TypedInputOfEveryKindIsStoredOrRefused)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); // the user's separator is ','
    const TypedInput cases[] = {
        {"Count", "42", "42", nullptr},
        {"Count", "$1F", "31", nullptr},
        {"Count", "-7", "-7", nullptr},
        {"Count", "abc", nullptr, "не является допустимым значением свойства Count"},
        {"Count", "99999999999", nullptr, "Count"},
        {"Big", "9000000000", "9000000000", nullptr},
        {"Ratio", "1.5", "1.5", nullptr},
        {"Ratio", "2,25", "2.25", nullptr},
        {"Ratio", "два", nullptr, "Ratio"},
        {"Text", "Привет, мир", "Привет, мир", nullptr},
        {"Text", "", "", nullptr},
        {"Letter", "Ж", "Ж", nullptr},
        {"Letter", "ab", nullptr, "одного символа"},
        {"Active", "True", "True", nullptr},
        {"Active", "maybe", nullptr, "Active"},
        {"Kind", "mdSecond", "mdSecond", nullptr},
        {"Kind", "mdsecond", "mdSecond", nullptr},
        {"Kind", "mdThird", nullptr, "Kind"},
        {"Options", "[opBold, opHidden]", "[opBold, opHidden]", nullptr},
        {"Options", "[opNothing]", nullptr, "Options"},
        {"Stops", "(1 2 3)", "(1 2 3)", nullptr},
        {"Color", "clRed", "clRed", nullptr},
        {"Color", "$00123456", "$00123456", nullptr},
        {"Color", "clNoSuchColour", nullptr, "Color"},
        {"Limit", "100", "100", nullptr},
        {"Limit", "150", nullptr, "Предел не больше 100"},
        {"Name", "Gadget7", "Gadget7", nullptr},
        {"Name", "g2", nullptr, "g2"},
        {"Name", "1bad", nullptr, "1bad"},
        {"Part.Size", "12", "12", nullptr},
        {"Part.Caption", "Верх", "Верх", nullptr},
    };
    for (const TypedInput &c : cases) {
        // A fresh fixture per case, so the error list and the modified count start empty and each
        // accepted input gives exactly one signal.
        InspectorFixture f;
        f.show({f.g1});
        const QString path = QString::fromUtf8(c.path);
        SCOPED_TRACE(c.path + std::string(" <- ") + c.input);
        ASSERT_TRUE(f.at(path).isValid());
        // A refused input must leave the shown value as it was.
        const QString old = f.text(path);
        const bool ok = f.model.setValueText(f.at(path), QString::fromUtf8(c.input));
        if (c.shown) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(f.text(path), QString::fromUtf8(c.shown));
            EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(u'\n').toStdString();
            EXPECT_EQ(f.modified->count(), 1);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(f.text(path), old);
            ASSERT_EQ(f.errors.size(), 1);
            EXPECT_TRUE(f.errors.front().contains(QString::fromUtf8(c.error))) << f.errors.front().toStdString();
            EXPECT_EQ(f.modified->count(), 0);
        }
    }
    // Checked before restoring, which shows the default locale stayed in force through every case.
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    QLocale::setDefault(before);
}

// Rows come sorted regardless of case; Qt's objectName is hidden and Name is shown. Each row has
// an editor kind and a display text. Byte data shows as spaced upper-case hex (0A 1B 2C from
// 0a1b2c); a collection, a sub-object and a string list show a placeholder; a set shows its names
// in brackets, with a check row for each element.
TEST(PropertyGrid, RowsAreSortedAndEditedByTheirKind)
{
    InspectorFixture f;
    f.g1->setData(QByteArray::fromHex("0a1b2c"));
    f.g1->entries()->add();
    f.show({f.g1});
    const QStringList names = f.names();
    QStringList sorted = names;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, sorted);
    EXPECT_TRUE(names.contains(QStringLiteral("Name")));
    EXPECT_FALSE(names.contains(QStringLiteral("objectName")));

    const struct {
        const char *path;
        EK kind;
        const char *shown;
    } rows[] = {
        {"Count", EK::Text, "0"},
        {"Active", EK::Choice, "False"},
        {"Kind", EK::Choice, "mdNone"},
        {"Color", EK::Color, "clBtnFace"},
        {"Buddy", EK::Reference, ""},
        {"Lines", EK::StringList, "(TStrings)"},
        {"Data", EK::None, "0A 1B 2C"},
        {"Entries", EK::None, "(Collection)"},
        {"Part", EK::None, "(Part)"},
        {"Sum", EK::None, "0"},
        {"Options", EK::Text, "[]"},
        {"Options.opWide", EK::Check, ""},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(f.kind(QString::fromUtf8(r.path)), r.kind);
        EXPECT_EQ(f.text(QString::fromUtf8(r.path)), QString::fromUtf8(r.shown));
    }
    // Sum is read-only, so its row lacks the editable flag.
    EXPECT_FALSE(f.at(QStringLiteral("Sum")).flags() & Qt::ItemIsEditable);
    EXPECT_EQ(f.at(QStringLiteral("Kind")).data(PropertyGridModel::ChoicesRole).toStringList(),
              (QStringList{QStringLiteral("mdNone"), QStringLiteral("mdFirst"), QStringLiteral("mdSecond")}));
    EXPECT_TRUE(f.at(QStringLiteral("Color")).data(PropertyGridModel::ChoicesRole).toStringList().contains(
        QStringLiteral("clBtnFace")));
    // Second names of a colour are not offered twice.
    EXPECT_FALSE(f.at(QStringLiteral("Color")).data(PropertyGridModel::ChoicesRole).toStringList().contains(
        QStringLiteral("clLtGray")));
    // Set elements keep their declared order, opBold, opWide, opHidden, rather than being sorted,
    // while sub-object properties are sorted like the top rows.
    EXPECT_EQ(f.names(f.model.indexOfPath(QStringLiteral("Options"))),
              (QStringList{QStringLiteral("opBold"), QStringLiteral("opWide"), QStringLiteral("opHidden")}));
    EXPECT_EQ(f.names(f.model.indexOfPath(QStringLiteral("Part"))),
              (QStringList{QStringLiteral("Caption"), QStringLiteral("Size")}));

    // One check per set element; the parent row shows the set.
    ASSERT_TRUE(f.model.setData(f.at(QStringLiteral("Options.opHidden")), Qt::Checked, Qt::CheckStateRole));
    ASSERT_TRUE(f.model.setData(f.at(QStringLiteral("Options.opBold")), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(f.g1->options(), Gadget::opBold | Gadget::opHidden);
    EXPECT_EQ(f.text(QStringLiteral("Options")), QStringLiteral("[opBold, opHidden]"));
    ASSERT_TRUE(f.model.setData(f.at(QStringLiteral("Options.opBold")), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(f.g1->options(), Gadget::Options(Gadget::opHidden));
    EXPECT_EQ(f.modified->count(), 3);

    // A string list takes its lines.
    ASSERT_TRUE(f.model.setValue(f.at(QStringLiteral("Lines")), QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(f.g1->lines(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

// With several objects, only properties they all share with the same type are listed. Count is 3
// on all three, so it shows 3; Text differs between them, so it shows blank.
TEST(PropertyGrid, SeveralObjectsShareTheirCommonPropertiesAndAWriteReachesAll)
{
    InspectorFixture f;
    f.g1->setCount(3);
    f.g2->setCount(3);
    f.w->setCount(3);
    f.g1->setText(QStringLiteral("один"));
    f.g2->setText(QStringLiteral("два"));
    f.show({f.g1, f.g2, f.w});
    // Name belongs to one component; Active is a bool here and a float there; Text2 only w has.
    EXPECT_EQ(f.names(), (QStringList{QStringLiteral("Color"), QStringLiteral("Count"), QStringLiteral("Tag"),
                                      QStringLiteral("Text")}));
    EXPECT_EQ(f.text(QStringLiteral("Count")), QStringLiteral("3"));
    EXPECT_EQ(f.text(QStringLiteral("Text")), QString());
    EXPECT_EQ(f.text(QStringLiteral("Color")), QStringLiteral("clBtnFace"));

    // An untouched blank is no edit.
    EXPECT_FALSE(f.model.setValueText(f.at(QStringLiteral("Text")), QString()));
    EXPECT_EQ(f.g1->text(), QStringLiteral("один"));

    // A typed value is written to every object and counts as one modification.
    ASSERT_TRUE(f.model.setValueText(f.at(QStringLiteral("Text")), QStringLiteral("общий")));
    EXPECT_EQ(f.modified->count(), 1);
    for (const QString &t : {f.g1->text(), f.g2->text(), f.w->text()})
        EXPECT_EQ(t, QStringLiteral("общий"));
    EXPECT_EQ(f.text(QStringLiteral("Text")), QStringLiteral("общий"));

    // Sets and sub-objects of several: a check is mixed until it is set on all.
    f.g1->setOptions(Gadget::opWide);
    f.show({f.g1, f.g2});
    EXPECT_EQ(f.at(QStringLiteral("Options.opWide")).data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
    ASSERT_TRUE(f.model.setData(f.at(QStringLiteral("Options.opBold")), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(f.g1->options(), Gadget::opBold | Gadget::opWide);
    EXPECT_EQ(f.g2->options(), Gadget::Options(Gadget::opBold));
    ASSERT_TRUE(f.model.setValueText(f.at(QStringLiteral("Part.Size")), QStringLiteral("20")));
    EXPECT_EQ(f.g1->part()->size(), 20);
    EXPECT_EQ(f.g2->part()->size(), 20);
    // Entries, a collection, is not offered when several objects are shown.
    EXPECT_FALSE(f.model.indexOfPath(QStringLiteral("Entries")).isValid());
}

// g2's bound is 10, so 50 is refused there. g1, which could take it, also keeps 5; the row shows
// 5, one error names the tighter bound and no modified signal goes out.
TEST(PropertyGrid, AValueOneObjectRefusesLeavesEveryObjectAsItWas)
{
    InspectorFixture f;
    f.g1->setLimit(5);
    f.g2->setLimit(5);
    f.g2->maxLimit = 10;
    f.show({f.g1, f.g2});
    EXPECT_FALSE(f.model.setValueText(f.at(QStringLiteral("Limit")), QStringLiteral("50")));
    EXPECT_EQ(f.g1->limit(), 5);
    EXPECT_EQ(f.g2->limit(), 5);
    EXPECT_EQ(f.text(QStringLiteral("Limit")), QStringLiteral("5"));
    EXPECT_EQ(f.errors, QStringList{QStringLiteral("Предел не больше 10")});
    EXPECT_EQ(f.modified->count(), 0);
}

// The filter hook gets each object and property name and returns false to hide the row: Caption is
// hidden everywhere, and Text only for an object named g2. Text disappears once g2 is in the list
// while Count stays, so a row shown for several objects needs the hook's consent for each of them.
TEST(PropertyGrid, HostFilterHidesProperties)
{
    InspectorFixture f;
    QList<QPair<QString, QString>> asked;
    f.model.setFilterHook([&asked](QObject *object, const QString &property) {
        asked.append({object->metaObject()->className(), property});
        if (property == QLatin1String("Caption"))
            return false;
        return !(property == QLatin1String("Text") && object->objectName() == QLatin1String("g2"));
    });
    f.show({f.g1});
    EXPECT_TRUE(f.at(QStringLiteral("Text")).isValid());
    EXPECT_FALSE(f.at(QStringLiteral("Part.Caption")).isValid());
    EXPECT_TRUE(f.at(QStringLiteral("Part.Size")).isValid());
    // Nested properties are asked of the sub-object.
    EXPECT_TRUE(asked.contains({QStringLiteral("propertygridtest::Part"), QStringLiteral("Size")}));
    f.show({f.g1, f.g2});
    EXPECT_FALSE(f.at(QStringLiteral("Text")).isValid());
    EXPECT_TRUE(f.at(QStringLiteral("Count")).isValid());
}

// The names hook receives the reference's class, here Component, and returns the host's names of
// that class; the choices start with an empty entry so the reference can be cleared. The lookup
// hook turns a typed name back into an object: w resolves and is stored, nobody does not and is
// refused with one error, and an empty text clears the reference.
TEST(PropertyGrid, ReferencesListTheHostsNamesAndResolveThem)
{
    InspectorFixture f;
    const QMetaObject *askedClass = nullptr;
    f.model.setNamesHook([&](const QMetaObject &cls) {
        askedClass = &cls;
        QStringList names;
        for (Component *c : f.owner.components()) {
            if (c->metaObject()->inherits(&cls))
                names.append(c->name());
        }
        return names;
    });
    f.model.setLookupHook([&](const QString &name) -> QObject * { return f.owner.findComponent(name); });
    f.show({f.g1});
    const QModelIndex buddy = f.at(QStringLiteral("Buddy"));
    EXPECT_EQ(buddy.data(PropertyGridModel::ChoicesRole).toStringList(),
              (QStringList{QString(), QStringLiteral("g1"), QStringLiteral("g2"), QStringLiteral("w")}));
    EXPECT_EQ(askedClass, &Component::staticMetaObject);

    ASSERT_TRUE(f.model.setValueText(buddy, QStringLiteral("w")));
    EXPECT_EQ(f.g1->buddy(), f.w);
    EXPECT_EQ(f.text(QStringLiteral("Buddy")), QStringLiteral("w"));
    EXPECT_FALSE(f.model.setValueText(buddy, QStringLiteral("nobody")));
    EXPECT_EQ(f.g1->buddy(), f.w);
    EXPECT_EQ(f.errors.size(), 1);
    ASSERT_TRUE(f.model.setValueText(buddy, QString()));
    EXPECT_EQ(f.g1->buddy(), nullptr);
}

// The editor of the Lines property: its own text, a dialog that writes two lines.
class LinesPlugin : public PropertyEditorPlugin {
public:
    // The attributes are fixed at construction so that each loop run can ask for single-object or
    // several-object use.
    explicit LinesPlugin(Attributes attributes) : m_attributes(attributes) {}
    QString displayText(const PropertyEditContext &context) const override
    {
        // The display text counts the lines of the current value.
        return QStringLiteral("(Строк: %1)").arg(context.value().toStringList().size());
    }
    Attributes attributes() const override { return m_attributes; }
    // Appends a line to the value and writes it through the context, recording whether the write
    // succeeded; edits counts the calls.
    void edit(PropertyEditContext &context) override
    {
        ++edits;
        QStringList lines = context.value().toStringList();
        lines << QStringLiteral("новая");
        written = context.setValue(lines);
    }
    // Static so the test can read them after the grid has run a plug-in that the grid itself
    // holds.
    static inline int edits = 0;
    static inline bool written = false;

private:
    Attributes m_attributes;
};

// Runs once with a plug-in for single objects and once with one also allowed for several. The
// editor hook returns a plug-in only for Lines, so other rows keep the built-in editors.
// DialogButton and ReadOnlyText make the row offer a dialog and refuse typed text, so only
// runPlugin changes it, going through the Gadget's setter as linesWritten shows.
TEST(PropertyGrid, EditorPluginsShowTheirTextAndWriteThroughTheSetter)
{
    for (const bool multi : {false, true}) {
        SCOPED_TRACE(multi ? "multi-select plug-in" : "single plug-in");
        InspectorFixture f;
        LinesPlugin::edits = 0;
        PropertyEditorPlugin::Attributes attributes = PropertyEditorPlugin::DialogButton | PropertyEditorPlugin::ReadOnlyText;
        if (multi)
            attributes |= PropertyEditorPlugin::MultiSelect;
        f.model.setEditorHook([attributes](QObject *, const PropertyEntry &entry) -> std::unique_ptr<PropertyEditorPlugin> {
            if (qstrcmp(entry.name(), "Lines") == 0)
                return std::make_unique<LinesPlugin>(attributes);
            return nullptr;
        });
        f.show({f.g1});
        const QModelIndex lines = f.at(QStringLiteral("Lines"));
        EXPECT_EQ(f.kind(QStringLiteral("Lines")), EK::Plugin);
        EXPECT_TRUE(lines.data(PropertyGridModel::DialogRole).toBool());
        EXPECT_TRUE(lines.data(PropertyGridModel::ReadOnlyTextRole).toBool());
        EXPECT_EQ(f.text(QStringLiteral("Lines")), QStringLiteral("(Строк: 0)"));
        EXPECT_FALSE(f.model.setValueText(lines, QStringLiteral("typed")));
        ASSERT_TRUE(f.model.runPlugin(lines));
        EXPECT_TRUE(LinesPlugin::written);
        EXPECT_EQ(f.g1->lines(), QStringList{QStringLiteral("новая")});
        EXPECT_EQ(f.g1->linesWritten, 1);
        EXPECT_EQ(f.modified->count(), 1);
        EXPECT_EQ(f.text(QStringLiteral("Lines")), QStringLiteral("(Строк: 1)"));
        // Other rows keep the inspector's editors.
        EXPECT_EQ(f.kind(QStringLiteral("Text")), EK::Text);

        // With two objects the row exists only when the plug-in allows several. Running it then
        // writes to each: g2 gets its first write, and g1, which already had one line, now has
        // two.
        f.show({f.g1, f.g2});
        EXPECT_EQ(f.at(QStringLiteral("Lines")).isValid(), multi);
        if (multi) {
            ASSERT_TRUE(f.model.runPlugin(f.at(QStringLiteral("Lines"))));
            EXPECT_EQ(f.g2->linesWritten, 1);
            EXPECT_EQ(f.g1->lines().size(), 2);
            EXPECT_EQ(f.modified->count(), 2);
        }
    }
}

// QAbstractItemModelTester in fatal mode checks the model's structure and signals while objects
// are swapped, values edited, a Panel shown, the model refreshed and finally emptied; an empty
// list leaves no rows.
TEST(PropertyGrid, ItemModelStaysConsistent)
{
    InspectorFixture f;
    QAbstractItemModelTester tester(&f.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    f.show({f.g1});
    f.model.setValueText(f.at(QStringLiteral("Count")), QStringLiteral("5"));
    f.model.setData(f.at(QStringLiteral("Options.opBold")), Qt::Checked, Qt::CheckStateRole);
    f.show({f.g1, f.g2, f.w});
    f.model.setValueText(f.at(QStringLiteral("Count")), QStringLiteral("6"));
    Panel panel;
    f.show({&panel});
    f.model.refresh();
    f.show({});
    EXPECT_EQ(f.model.rowCount(), 0);
}

// Freeing one of the inspected objects clears the whole object list, not only that object, and
// leaves no rows.
TEST(PropertyGrid, AFreedObjectEmptiesTheInspector)
{
    InspectorFixture f;
    f.show({f.g1, f.g2});
    ASSERT_GT(f.model.rowCount(), 0);
    delete f.g2;
    EXPECT_EQ(f.model.rowCount(), 0);
    EXPECT_TRUE(f.model.objects().isEmpty());
}

// A real Panel. Color uses the colour editor, and Anchors is a set with check rows that defaults
// to akLeft and akTop. Setting Align to alClient may change the anchors, so the row is compared
// with what the panel actually holds. Font opens into sub-rows; writing Size 12 changes the font's
// height, and the Height row shows the new value.
TEST(PropertyGrid, PanelFontColorAlignAndAnchors)
{
    InspectorFixture f;
    Panel panel;
    panel.setName(QStringLiteral("Panel1"));
    f.show({&panel});
    EXPECT_EQ(f.kind(QStringLiteral("Color")), EK::Color);
    ASSERT_TRUE(f.model.setValueText(f.at(QStringLiteral("Color")), QStringLiteral("clRed")));
    EXPECT_EQ(panel.color(), ControlTypes::clRed);

    EXPECT_EQ(f.text(QStringLiteral("Anchors")), QStringLiteral("[akLeft, akTop]"));
    ASSERT_TRUE(f.model.setData(f.at(QStringLiteral("Anchors.akRight")), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(panel.anchors(), ControlTypes::TAnchors(ControlTypes::akLeft | ControlTypes::akTop | ControlTypes::akRight));
    EXPECT_EQ(f.text(QStringLiteral("Anchors")), QStringLiteral("[akLeft, akTop, akRight]"));

    // Align can move the anchors too: the row shows what the setter made of them.
    EXPECT_EQ(f.kind(QStringLiteral("Align")), EK::Choice);
    ASSERT_TRUE(f.model.setValueText(f.at(QStringLiteral("Align")), QStringLiteral("alClient")));
    EXPECT_EQ(panel.align(), ControlTypes::alClient);
    EXPECT_EQ(f.text(QStringLiteral("Anchors")).contains(QStringLiteral("akBottom")),
              panel.anchors().testFlag(ControlTypes::akBottom));

    // Font opens into its own properties; a size written shows the height it set.
    const QStringList font = f.names(f.model.indexOfPath(QStringLiteral("Font")));
    for (const char *p : {"Charset", "Color", "Height", "Name", "Pitch", "Size", "Style"})
        EXPECT_TRUE(font.contains(QString::fromLatin1(p))) << p;
    ASSERT_TRUE(f.model.setValueText(f.at(QStringLiteral("Font.Size")), QStringLiteral("12")));
    EXPECT_EQ(panel.font()->size(), 12);
    EXPECT_EQ(f.text(QStringLiteral("Font.Height")), QString::number(panel.font()->height()));
    ASSERT_TRUE(f.model.setData(f.at(QStringLiteral("Font.Style.fsBold")), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(panel.font()->style().testFlag(ControlTypes::fsBold));
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(u'\n').toStdString();
}

// The inspector widget on screen: typed values, Enter and Esc, drop-downs, focus, surface changes.
struct InspectorWidgetFixture {
    // A window holding the grid and a second line edit, which takes focus away from the grid at
    // the end of a test; errors come from the widget's error hook.
    QWidget window;
    PropertyGrid *inspector = new PropertyGrid(&window);
    QLineEdit *other = new QLineEdit(&window);
    Component owner;
    Gadget *gadget = new Gadget(&owner);
    QStringList errors;

    InspectorWidgetFixture()
    {
        gadget->setName(QStringLiteral("Gadget1"));
        inspector->setGeometry(0, 0, 320, 480);
        other->setGeometry(0, 490, 100, 20);
        window.resize(330, 520);
        inspector->setErrorHook([this](const QString &m) { errors.append(m); });
        inspector->setObjects({gadget});
        window.show();
        // Waits until the window is on screen so editors can open and take focus.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Makes the row current, which is expected to open its value editor; if no editor widget
    // appears after the event pass, it asks the view to edit the row. Returns the editor widget,
    // or null when none opened.
    QWidget *edit(const QString &path)
    {
        const QModelIndex index = inspector->model()->indexOfPath(path, 1);
        inspector->view()->setCurrentIndex(index); // opens the editor of the value column
        QApplication::processEvents();
        if (!inspector->view()->indexWidget(index))
            inspector->view()->edit(index);
        return inspector->view()->indexWidget(index);
    }
};

// Enter writes 17 and emits modified once; Esc after typing 99 drops the text, so the count stays
// 17 and no new signal goes out. The combo box choice is committed when activated is emitted,
// which is done by hand here after setting the index.
TEST(PropertyGridWidget, EnterCommitsEscRevertsAndChoicesCommitWhenPicked)
{
    InspectorWidgetFixture f;
    QSignalSpy modified(f.inspector, &PropertyGrid::modified);

    auto *line = qobject_cast<QLineEdit *>(f.edit(QStringLiteral("Count")));
    ASSERT_NE(line, nullptr);
    line->setFocus();
    EXPECT_TRUE(f.inspector->hasInspectorFocus());
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("17"));
    QTest::keyClick(line, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(f.gadget->count(), 17);
    EXPECT_EQ(modified.count(), 1);

    line = qobject_cast<QLineEdit *>(f.edit(QStringLiteral("Count")));
    ASSERT_NE(line, nullptr);
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("99"));
    QTest::keyClick(line, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(f.gadget->count(), 17);
    EXPECT_EQ(modified.count(), 1);

    auto *combo = qobject_cast<QComboBox *>(f.edit(QStringLiteral("Kind")));
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(combo->findText(QStringLiteral("mdFirst")));
    emit combo->activated(combo->currentIndex());
    QApplication::processEvents();
    EXPECT_EQ(f.gadget->kind(), Gadget::mdFirst);
    EXPECT_EQ(modified.count(), 2);

    // A refused value shows its error and the old value stays; the colour editor keeps typing open.
    QWidget *color = f.edit(QStringLiteral("Color"));
    ASSERT_NE(color, nullptr);
    // The colour editor is a compound widget; typing goes into its inner line edit.
    auto *colorLine = color->findChild<QLineEdit *>();
    ASSERT_NE(colorLine, nullptr);
    colorLine->setFocus();
    colorLine->setText(QStringLiteral("clPlaid"));
    QTest::keyClick(colorLine, Qt::Key_Return);
    QApplication::processEvents();
    // clPlaid is no colour name, so the colour stays clBtnFace, with one error and no modified
    // signal.
    EXPECT_EQ(f.gadget->color(), ControlTypes::clBtnFace);
    EXPECT_EQ(f.errors.size(), 1);
    EXPECT_EQ(modified.count(), 2);

    // Moving the focus to the other line edit takes the inspector's focus away.
    f.other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(f.inspector->hasInspectorFocus());
}

// Wires a design surface to the grid: each selection change hands the selected controls to the
// grid, and each component change refreshes it. Font and Anchors stay expanded after selecting
// Panel2 and then Panel1 again. Moving Panel1 by 8, 4 from 16, 16 makes its rows read 24 and 20
// with no further call.
TEST(PropertyGridWidget, OpenedRowsStayOpenAndASurfaceMoveShowsAtOnce)
{
    InspectorWidgetFixture f;
    Panel root;
    root.setName(QStringLiteral("pRoot"));
    root.setBounds(0, 0, 400, 300);
    auto *child = new Panel(&root);
    child->setName(QStringLiteral("Panel1"));
    child->setParentControl(&root);
    child->setBounds(16, 16, 120, 80);
    child->setCaption(QStringLiteral("Панель"));
    auto *second = new Panel(&root);
    second->setName(QStringLiteral("Panel2"));
    second->setParentControl(&root);
    second->setBounds(200, 16, 120, 80);

    DesignSurface surface;
    surface.setRoot(&root);
    surface.setActive(true);
    QObject::connect(&surface, &DesignSurface::selectionChanged, f.inspector, [&]() {
        QList<QObject *> selected;
        for (Control *c : surface.selection())
            selected.append(c);
        f.inspector->setObjects(selected);
    });
    QObject::connect(&surface, &DesignSurface::componentsChanged, f.inspector, &PropertyGrid::refresh);

    surface.select(child);
    PropertyGridModel *model = f.inspector->model();
    f.inspector->view()->expand(model->indexOfPath(QStringLiteral("Font")));
    f.inspector->view()->expand(model->indexOfPath(QStringLiteral("Anchors")));
    surface.select(second);
    surface.select(child);
    EXPECT_TRUE(f.inspector->view()->isExpanded(model->indexOfPath(QStringLiteral("Font"))));
    EXPECT_TRUE(f.inspector->view()->isExpanded(model->indexOfPath(QStringLiteral("Anchors"))));

    ASSERT_TRUE(surface.moveSelection(8, 4));
    EXPECT_EQ(model->valueText(model->indexOfPath(QStringLiteral("Left"), 1)), QStringLiteral("24"));
    EXPECT_EQ(model->valueText(model->indexOfPath(QStringLiteral("Top"), 1)), QStringLiteral("20"));

    // Makes the window taller so more rows fit in the screenshot, with Anchors current and the
    // list scrolled to the top.
    f.other->hide();
    f.window.resize(330, 860);
    f.inspector->resize(320, 850);
    f.inspector->view()->setCurrentIndex(model->indexOfPath(QStringLiteral("Anchors")));
    f.inspector->view()->scrollToTop();
    QApplication::processEvents();
    qvtest::saveScreenshot(&f.window, QStringLiteral("property_grid"));
}

} // namespace
