/*
 * Tests the text form of component trees. FormTextWriter turns a component into text, and, given
 * an ancestor, writes only the differences. FormTextReader reads text into an existing root and
 * creates components by registered class name, which is why the fixture registers the test classes
 * before each test. FormTextParser and FormTextPrinter work on the text and on single values
 * without components. The tests check exact output against kRichLayoutText, round trips, older
 * string forms, locale independence, a target left as it was after any failure, error lines,
 * references, inline blocks and the nesting limit.
 */
#include "testcomponents.h"

#include "qvtest.h"

#include "platform/component/formtextreader.h"
#include "platform/component/formtextwriter.h"

#include "platform/component/classregistry.h"
#include "platform/component/eclassnotfound.h"
#include "platform/component/eparsererror.h"
#include "platform/component/formtextparser.h"
#include "platform/component/formtextprinter.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>

using namespace testing_components;

namespace {

// A card layout with every value kind.
void buildRichLayout(TestPanel &root)
{
    // Width and Height differ from zero and Caption is a single space, so all three appear in the
    // text.
    root.setName(QStringLiteral("pRoot"));
    root.setWidth(400);
    root.setHeight(300);
    root.setCaption(QStringLiteral(" "));

    auto *label = new TestLabel(&root);
    label->setName(QStringLiteral("lbTitle"));
    // Owner and visual parent are set separately: every component is owned by root, but the parent
    // decides in which block it is nested in the text.
    label->setParentComponent(&root);
    label->setLeft(8);
    label->setTop(4);
    // A quote, CR LF, a check mark and an emoji; the expected text shows the quote doubled, CR LF
    // as #13#10 and the emoji as its two UTF-16 codes.
    label->setCaption(QStringLiteral("Заголовок 'карточки'\r\nвторая строка ✓ 😀"));
    // 85 characters, more than one 64-character piece, so the writer splits it with '+' over two
    // lines: 64 'я', then 16 more and "конец".
    label->setHint(QString(80, u'я') + QStringLiteral("конец"));
    label->setParentFont(false);
    label->font()->setStyle(TestFont::Styles(TestFont::fsBold | TestFont::fsItalic));
    label->font()->setName(QStringLiteral("Tahoma"));

    auto *panel = new TestPanel(&root);
    panel->setName(QStringLiteral("pData"));
    panel->setParentComponent(&root);
    panel->setAlign(TestControl::alClient);
    panel->setAnchors(TestControl::TAnchors(TestControl::akLeft | TestControl::akRight));
    // Written in decimal: 0x123456 is 1193046.
    panel->setColor(Colors::TColor(0x123456));

    auto *edit = new TestEdit(&root);
    edit->setName(QStringLiteral("edName"));
    // Owned by root but parented to panel, so edName is written inside pData's block; memo, image
    // and the unnamed label are placed the same way.
    edit->setParentComponent(panel);
    edit->setAttribAlias(QStringLiteral("Name"));
    edit->setRatio(1.5);
    edit->setScale(0.1f);
    edit->setBig(1234567890123LL);
    edit->setPasswordChar(u'*');
    // A reference, written as the name lbTitle.
    edit->setFocusControl(label);
    edit->setEnabled(false);
    // TabOrder 0 is written because -1 is its default; the defaults test shows -1 leaves the text
    // bare.
    edit->setTabOrder(0);

    auto *memo = new TestMemo(&root);
    memo->setName(QStringLiteral("mmNotes"));
    memo->setParentComponent(panel);
    memo->setLines({QStringLiteral("первая"), QString(), QStringLiteral("it's")});

    auto *image = new TestImage(&root);
    image->setName(QStringLiteral("imLogo"));
    image->setParentComponent(panel);
    QByteArray bytes;
    // Each byte is i*7 cut to a char, so 39*7 = 273 wraps to 0x11, the last byte in the text; the
    // first hex line holds 32 bytes.
    for (int i = 0; i < 40; ++i)
        bytes.append(char(i * 7));
    image->picture()->setData(bytes);

    auto *grid = new TestGrid(&root);
    grid->setName(QStringLiteral("grLinks"));
    grid->setParentComponent(&root);
    auto *c1 = static_cast<TestColumn *>(grid->columns()->add());
    c1->setFieldName(QStringLiteral("InstanceName"));
    c1->setWidth(120);
    auto *c2 = static_cast<TestColumn *>(grid->columns()->add());
    c2->setVisible(false);

    // With no name it is written as "object TLabel", and nothing can refer to it.
    auto *unnamed = new TestLabel(&root);
    unnamed->setParentComponent(panel);
    unnamed->setLeft(1);
}

// What the writer makes of buildRichLayout, line ends aside.
const char *const kRichLayoutText = R"(object pRoot: TPanel
  Left = 0
  Top = 0
  Width = 400
  Height = 300
  Caption = ' '
  object lbTitle: TLabel
    Left = 8
    Top = 4
    Width = 0
    Height = 0
    Caption = 'Заголовок ''карточки'''#13#10'вторая строка '#10003' '#55357#56832
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = [fsBold, fsItalic]
    ParentFont = False
    Hint = 
      'яяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяя' +
      'яяяяяяяяяяяяяяяяконец'
  end
  object pData: TPanel
    Left = 0
    Top = 0
    Width = 0
    Height = 0
    Align = alClient
    Anchors = [akLeft, akRight]
    Color = 1193046
    object edName: TEdit
      Left = 0
      Top = 0
      Width = 0
      Height = 0
      Enabled = False
      TabOrder = 0
      AttribAlias = 'Name'
      Ratio = 1.5
      Scale = 0.1s
      Big = 1234567890123
      PasswordChar = '*'
      FocusControl = lbTitle
    end
    object mmNotes: TMemo
      Left = 0
      Top = 0
      Width = 0
      Height = 0
      Lines.Strings = (
        'первая'
        ''
        'it''s')
    end
    object imLogo: TImage
      Left = 0
      Top = 0
      Width = 0
      Height = 0
      Picture.Data = {
        00070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CBD2D9
        E0E7EEF5FC030A11}
    end
    object TLabel
      Left = 1
      Top = 0
      Width = 0
      Height = 0
    end
  end
  object grLinks: TDBGrid
    Left = 0
    Top = 0
    Width = 0
    Height = 0
    Columns = <
      item
        FieldName = 'InstanceName'
        Width = 120
      end
      item
        Visible = False
      end>
  end
end
)";

// Expected texts are written with LF, while the writer ends its lines with CR LF.
QString crlf(const char *text)
{
    return QString::fromUtf8(text).replace(u'\n', QLatin1StringView("\r\n"));
}

QString textOf(const qv::Component &component)
{
    return qv::FormTextWriter::write(component);
}

// Returns null when the component is missing, after flagging the test, so callers ASSERT before
// using the result.
template <class T>
T *child(qv::Component &owner, const char *name)
{
    auto *c = qobject_cast<T *>(owner.findComponent(QString::fromLatin1(name)));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

} // namespace

class FormText : public ::testing::Test {
protected:
    // The reader creates components by class name, so the registry must hold the test classes;
    // registering them again changes nothing.
    void SetUp() override { registerTestClasses(); }
};

TEST_F(FormText, WritesEveryValueKindInTheFormat)
{
    TestPanel root;
    buildRichLayout(root);
    // Exact comparison: any change in property order, quoting or line splitting fails here.
    EXPECT_EQ(textOf(root), crlf(kRichLayoutText));
}

TEST_F(FormText, RoundTripGivesTheSameTextAndValues)
{
    TestPanel source;
    buildRichLayout(source);
    const QString text = textOf(source);

    TestPanel copy;
    qv::FormTextReader::read(copy, text);
    EXPECT_EQ(textOf(copy), text);

    EXPECT_EQ(copy.name(), QStringLiteral("pRoot"));
    // Seven: every component made in buildRichLayout is owned by root, however deep its block is
    // nested.
    ASSERT_EQ(copy.componentCount(), 7);
    auto *label = child<TestLabel>(copy, "lbTitle");
    auto *panel = child<TestPanel>(copy, "pData");
    auto *edit = child<TestEdit>(copy, "edName");
    auto *image = child<TestImage>(copy, "imLogo");
    auto *grid = child<TestGrid>(copy, "grLinks");
    ASSERT_TRUE(label && panel && edit && image && grid);
    EXPECT_EQ(label->caption(), QStringLiteral("Заголовок 'карточки'\r\nвторая строка ✓ 😀"));
    EXPECT_EQ(label->font()->style(), TestFont::Styles(TestFont::fsBold | TestFont::fsItalic));
    // The visual parent is rebuilt from the nesting of the blocks.
    EXPECT_EQ(label->parentComponent(), &copy);
    EXPECT_EQ(edit->parentComponent(), panel);
    // The reference was read as a name and resolved to the copy's own label.
    EXPECT_EQ(edit->focusControl(), label);
    EXPECT_EQ(edit->ratio(), 1.5);
    EXPECT_EQ(edit->scale(), 0.1f);
    EXPECT_EQ(edit->big(), 1234567890123LL);
    EXPECT_EQ(panel->color(), Colors::TColor(0x123456));
    EXPECT_EQ(image->picture()->data().size(), 40);
    ASSERT_EQ(grid->columns()->count(), 2);
    EXPECT_EQ(static_cast<TestColumn *>(grid->columns()->item(0))->fieldName(), QStringLiteral("InstanceName"));
    EXPECT_FALSE(static_cast<TestColumn *>(grid->columns()->item(1))->isVisible());
}

TEST_F(FormText, WritesOnlyWhatDiffersFromDefaults)
{
    TestEdit edit;
    edit.setName(QStringLiteral("e"));
    // Integers, booleans, enumerations and sets without a declared default are always written; the rest
    // equals its default and is left out, the font as well since it follows the parent's.
    const QString bare = crlf("object e: TEdit\n  Left = 0\n  Top = 0\n  Width = 0\n  Height = 0\nend\n");
    EXPECT_EQ(textOf(edit), bare);

    // Each value set here is a default the writer leaves out, so the text stays bare.
    edit.setTabOrder(-1);
    edit.setAnchors(TestControl::TAnchors(TestControl::akTop | TestControl::akLeft));
    edit.font()->setHeight(-13);
    edit.setPasswordChar(QChar(0));
    EXPECT_EQ(textOf(edit), bare);
}

TEST_F(FormText, WritesOnlyWhatDiffersFromTheAncestor)
{
    TestPanel ancestor;
    buildRichLayout(ancestor);
    TestPanel descendant;
    // The descendant starts as an exact copy of the ancestor, read from its text.
    qv::FormTextReader::read(descendant, textOf(ancestor));
    child<TestEdit>(descendant, "edName")->setCaption(QStringLiteral("Имя"));
    descendant.setHeight(310);
    auto *added = new TestLabel(&descendant);
    added->setName(QStringLiteral("lbExtra"));
    added->setParentComponent(child<TestPanel>(descendant, "pData"));

    // Against an ancestor the writer emits "inherited" blocks, matched by name, only for
    // components with a change inside them; unchanged ones such as lbTitle and grLinks are left
    // out, and new or unnamed ones are written in full as "object".
    EXPECT_EQ(qv::FormTextWriter::write(descendant, &ancestor),
              crlf("inherited pRoot: TPanel\n"
                   "  Height = 310\n"
                   "  inherited pData: TPanel\n"
                   "    inherited edName: TEdit\n"
                   "      Caption = 'Имя'\n"
                   "    end\n"
                   // An unnamed component has nothing to be matched by.
                   "    object TLabel\n"
                   "      Left = 1\n"
                   "      Top = 0\n"
                   "      Width = 0\n"
                   "      Height = 0\n"
                   "    end\n"
                   "    object lbExtra: TLabel\n"
                   "      Left = 0\n"
                   "      Top = 0\n"
                   "      Width = 0\n"
                   "      Height = 0\n"
                   "    end\n"
                   "  end\n"
                   "end\n"));
}

// Card layouts as older and newer writers stored them: Cyrillic in quotes, or as #NNNN codes, quotes
// doubled or as #39, strings continued with '+', hexadecimal codes and numbers.
TEST_F(FormText, ReadsCardLayoutsInBothStringForms)
{
    const char *const quoted = R"(object pRoot: TPanel
  Left = 0
  Top = 0
  Width = 520
  Height = 380
  object pMain: TPanel
    Left = 0
    Top = 0
    Width = 520
    Height = 380
    Align = alClient
    Caption = ' '
    TabOrder = 0
    object lbName: TLabel
      Left = 8
      Top = 8
      Width = 120
      Height = 13
      Caption = 'Наименование ''объекта'''
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object edName: TEdit
      Left = 8
      Top = 24
      Width = 300
      Height = 21
      AttribAlias = 'InstanceName'
      Hint = 'Строка'#13#10'подсказки: '#8470' 5'
      TabOrder = 1
      Ratio = 2.5E-3
      Color = $00FFFFFF
    end
    object mmText: TMemo
      Left = 8
      Top = 56
      Width = 500
      Height = 200
      Lines.Strings = (
        'Первая строка'
        'Вторая строка, которая длиннее шестидесяти четырёх символов и потому' +
          ' продолжена')
    end
  end
end
)";
    const char *const coded = R"(object pRoot: TPanel
  Left = 0
  Top = 0
  Width = 520
  Height = 380
  object pMain: TPanel
    Left = 0
    Top = 0
    Width = 520
    Height = 380
    Align = alClient
    Caption = ' '
    TabOrder = 0
    object lbName: TLabel
      Left = 8
      Top = 8
      Width = 120
      Height = 13
      Caption = 
        #1053#1072#1080#1084#1077#1085#1086#1074#1072#1085#1080#1077' '#39#1086#1073#1098#1077#1082#1090#1072#39
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object edName: TEdit
      Left = 8
      Top = 24
      Width = 300
      Height = 21
      AttribAlias = 'InstanceName'
      Hint = #$421#1090#1088#1086#1082#1072#13#10#1087#1086#1076#1089#1082#1072#1079#1082#1080': '#8470' 5'
      TabOrder = 1
      Ratio = 0.002500000000000000
      Color = 16777215
    end
    object mmText: TMemo
      Left = 8
      Top = 56
      Width = 500
      Height = 200
      Lines.Strings = (
        #1055#1077#1088#1074#1072#1103' '#1089#1090#1088#1086#1082#1072
        #1042#1090#1086#1088#1072#1103' '#1089#1090#1088#1086#1082#1072', '#1082#1086#1090#1086#1088#1072#1103' '#1076#1083#1080#1085#1085#1077#1077' '#1096#1077#1089#1090#1080#1076#1077#1089#1103#1090#1080' '#1095#1077#1090#1099#1088#1105#1093' '#1089#1080#1084#1074#1086#1083#1086#1074' '#1080' '#1087#1086#1090#1086#1084#1091 +
          ' '#1087#1088#1086#1076#1086#1083#1078#1077#1085#1072)
    end
  end
end
)";
    TestPanel fromQuoted, fromCoded;
    qv::FormTextReader::read(fromQuoted, QString::fromUtf8(quoted));
    // The coded text is read with CR LF and the quoted one with LF, so both line ends are
    // accepted.
    qv::FormTextReader::read(fromCoded, crlf(coded));
    // The two texts differ only in how strings and numbers are spelled, so they must give
    // identical components.
    EXPECT_EQ(textOf(fromCoded), textOf(fromQuoted));

    auto *label = child<TestLabel>(fromCoded, "lbName");
    auto *edit = child<TestEdit>(fromCoded, "edName");
    auto *memo = child<TestMemo>(fromCoded, "mmText");
    ASSERT_TRUE(label && edit && memo);
    EXPECT_EQ(label->caption(), QStringLiteral("Наименование 'объекта'"));
    EXPECT_EQ(label->parentComponent(), fromCoded.findComponent(QStringLiteral("pMain")));
    EXPECT_EQ(edit->hint(), QStringLiteral("Строка\r\nподсказки: № 5"));
    EXPECT_EQ(edit->ratio(), 0.0025);
    // $00FFFFFF in hexadecimal and 16777215 in decimal are the same value.
    EXPECT_EQ(edit->color(), Colors::clWhite);
    EXPECT_EQ(memo->lines(),
              QStringList({QStringLiteral("Первая строка"),
                           QStringLiteral("Вторая строка, которая длиннее шестидесяти четырёх символов и потому продолжена")}));
    // Four components, pMain, lbName, edName and mmText, all owned by root.
    EXPECT_EQ(fromCoded.componentCount(), 4);
}

TEST_F(FormText, ReadsWhatOtherWritersMayPutThere)
{
    // Keywords, class and property names in another case, a header position, an unnamed object, nil,
    // float suffixes, a negative hexadecimal number, an empty set, list and binary value, collection
    // items with and without an order number, and no line end after the last "end".
    const char *const text = R"(OBJECT pRoot: tpanel [0]
  caption = 'x'
  object TLabel
    Font.Style = []
  end
  object g: TDBGrid
    Columns = <
      item
      end
      item [1]
        Width = 10
      end>
  end
  object e: TEdit
    Ratio = 12d
    Scale = 1.25S
    FocusControl = nil
    Big = -$10
  end
  object i: TImage
    Picture.Data = {}
  end
  object m: TMemo
    Lines.Strings = ()
  END
end)";
    TestPanel root;
    qv::FormTextReader::read(root, QString::fromUtf8(text));
    EXPECT_EQ(root.caption(), QStringLiteral("x"));
    // Five: the unnamed label, g, e, i and m.
    ASSERT_EQ(root.componentCount(), 5);
    // Components keep the order they were read in, so index 0 is the unnamed label.
    EXPECT_TRUE(root.component(0)->name().isEmpty());
    auto *grid = child<TestGrid>(root, "g");
    ASSERT_EQ(grid->columns()->count(), 2);
    // The second item's "[1]" order number is accepted and its Width is read.
    EXPECT_EQ(static_cast<TestColumn *>(grid->columns()->item(1))->width(), 10);
    auto *edit = child<TestEdit>(root, "e");
    EXPECT_EQ(edit->ratio(), 12.0);
    EXPECT_EQ(edit->scale(), 1.25f);
    // -$10 is a negative hexadecimal number: -16.
    EXPECT_EQ(edit->big(), -16);
}

TEST_F(FormText, FloatsUseAPointWhateverTheLocale)
{
    // Both the default QLocale and the C locale are switched to one with a decimal comma, and both
    // are restored at the end.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // setlocale returns null when the locale is not installed; the test then runs with the Qt
    // locale alone.
    const bool cLocaleSet = std::setlocale(LC_ALL, "ru_RU.UTF-8") != nullptr;

    TestEdit edit;
    edit.setName(QStringLiteral("e"));
    const double values[] = {1.5, -0.25, 1e20, 2.5e-7, 3.0, 0.1, 123456.789};
    for (double value : values) {
        edit.setRatio(value);
        const QString text = textOf(edit);
        // A comma in the text would mean the locale reached the number formatting.
        EXPECT_FALSE(text.contains(u',')) << qPrintable(text);
        TestEdit copy;
        qv::FormTextReader::read(copy, text);
        // Each value must read back exactly equal, 0.1 included.
        EXPECT_EQ(copy.ratio(), value);
    }
    edit.setRatio(1e20);
    // Large and small magnitudes use E notation, while a whole number keeps ".0".
    EXPECT_TRUE(textOf(edit).contains(QLatin1StringView("Ratio = 1E20")));
    edit.setRatio(2.5e-7);
    EXPECT_TRUE(textOf(edit).contains(QLatin1StringView("Ratio = 2.5E-7")));
    edit.setRatio(3.0);
    EXPECT_TRUE(textOf(edit).contains(QLatin1StringView("Ratio = 3.0")));

    QLocale::setDefault(previous);
    // Put back only if it was changed.
    if (cLocaleSet)
        std::setlocale(LC_ALL, "C");
}

TEST_F(FormText, RefusesAnUnknownClassAndLeavesTheTargetAsItWas)
{
    TestPanel root;
    buildRichLayout(root);
    const QString before = textOf(root);

    const QString text = QStringLiteral("object pOther: TPanel\r\n"
                                        "  Width = 10\r\n"
                                        "  object x: TLabel\r\n"
                                        "    object y: TZRUnknownControl\r\n"
                                        "    end\r\n"
                                        "  end\r\n"
                                        "end\r\n");
    try {
        qv::FormTextReader::read(root, text);
        FAIL() << "read an unknown class";
    } catch (const qv::EClassNotFound &e) {
        // The message, the class name and the line are all reported.
        EXPECT_EQ(e.message(), QStringLiteral("Класс TZRUnknownControl не найден (строка 4)"));
        EXPECT_EQ(e.className(), QStringLiteral("TZRUnknownControl"));
        EXPECT_EQ(e.line(), 4);
    }
    // The root's name, its Width and its 7 components are all unchanged.
    EXPECT_EQ(textOf(root), before);
    EXPECT_EQ(root.componentCount(), 7);
}

// A failure half way (after the root's name and properties, a collection of an existing component and
// a reference were changed and components were created) puts everything back.
TEST_F(FormText, AFailureHalfWayLeavesTheTargetAsItWas)
{
    struct Case {
        const char *name;
        const char *tail; // the last block of the text, which fails
        int line;
        const char *message;
    };
    const Case cases[] = {
        {"unknown property", "  object z: TEdit\n    Colour = clRed\n  end\n", 15,
         "Ошибка чтения z.Colour: Свойство Colour не существует (строка 15)"},
        {"unknown nested property", "  object z: TEdit\n    Font.Size = 3\n  end\n", 15,
         "Ошибка чтения z.Font.Size: Свойство Font.Size не существует (строка 15)"},
        {"wrong value kind", "  object z: TEdit\n    Width = 'wide'\n  end\n", 15,
         "Ошибка чтения z.Width: Недопустимое значение свойства (строка 15)"},
        {"integer out of range", "  object z: TEdit\n    Width = 4294967296\n  end\n", 15,
         "Ошибка чтения z.Width: Недопустимое значение свойства (строка 15)"},
        {"unknown identifier", "  object z: TEdit\n    Align = alSomewhere\n  end\n", 15,
         "Ошибка чтения z.Align: Недопустимое значение свойства (строка 15)"},
        {"unknown set element", "  object z: TEdit\n    Anchors = [akLeft, akNowhere]\n  end\n", 15,
         "Ошибка чтения z.Anchors: Недопустимое значение свойства (строка 15)"},
        {"read-only property", "  object z: TEdit\n    ReadOnlyValue = 3\n  end\n", 15,
         "Ошибка чтения z.ReadOnlyValue: Свойство ReadOnlyValue доступно только для чтения (строка 15)"},
        {"setter refuses", "  object z: TProbe\n    Refuse = True\n  end\n", 15,
         "Ошибка чтения z.Refuse: Отказано (строка 15)"},
        {"duplicate name", "  object lbTitle: TLabel\n  end\n", 14,
         "Компонент с именем lbTitle уже существует (строка 14)"},
        {"missing inherited component", "  inherited nowhere: TLabel\n  end\n", 14,
         "Не найден предок для \"nowhere\" (строка 14)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestPanel root;
        buildRichLayout(root);
        const QString before = textOf(root);
        TestLabel *label = child<TestLabel>(root, "lbTitle");

        // Before the tail, the text renames the root, changes its properties and font, replaces
        // grLinks' columns, and creates fresh with a reference to lbTitle; all of it must be
        // undone.
        const QString text = QString::fromUtf8("object pChanged: TPanel\n"
                                               "  Width = 10\n"
                                               "  Caption = 'changed'\n"
                                               "  Font.Name = 'Arial'\n"
                                               "  inherited grLinks: TDBGrid\n"
                                               "    Columns = <\n"
                                               "      item\n"
                                               "        FieldName = 'Other'\n"
                                               "      end>\n"
                                               "  end\n"
                                               "  object fresh: TEdit\n"
                                               "    FocusControl = lbTitle\n"
                                               "  end\n") +
                             QString::fromUtf8(c.tail) + QStringLiteral("end\n");
        try {
            qv::FormTextReader::read(root, text);
            ADD_FAILURE() << "read faulty text";
        } catch (const qv::EReadError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            EXPECT_EQ(e.line(), c.line);
        }
        // The text covers properties, columns and references; the lines below check the name, the
        // created component, that lbTitle is the same object, and that the loading flag was
        // cleared.
        EXPECT_EQ(textOf(root), before);
        EXPECT_EQ(root.name(), QStringLiteral("pRoot"));
        EXPECT_EQ(root.findComponent(QStringLiteral("fresh")), nullptr);
        EXPECT_EQ(root.findComponent(QStringLiteral("lbTitle")), label);
        EXPECT_FALSE(root.isLoading());
    }
}

TEST_F(FormText, MalformedTextNamesTheLine)
{
    struct Case {
        const char *text;
        int line;
        const char *reason;
    };
    // Each line is where the fault shows: an open string on its own line, a missing string after
    // '+' on the next line, an odd count of hex digits on the line of '}', a bad digit on its own
    // line, and an end of text one line past the last.
    const Case cases[] = {
        {"", 1, "Неожиданный конец текста: ожидалось 'object'"},
        {"thing pRoot: TPanel\nend\n", 1, "Ожидалось 'object'"},
        {"object pRoot: TPanel\n  Width = 1\n", 3, "Неожиданный конец текста: ожидалось 'end'"},
        {"object pRoot: TPanel\n  Width 1\nend\n", 2, "Ожидалось '='"},
        {"object pRoot: TPanel\n  Caption = 'open\nend\n", 2, "Незавершённая строка"},
        {"object pRoot: TPanel\n  Caption = 'a' +\nend\n", 3, "Ожидалась строка"},
        {"object pRoot: TPanel\n  Caption = #\nend\n", 2, "Недопустимый код символа"},
        {"object pRoot: TPanel\n  Caption = #1114112\nend\n", 2, "Недопустимый код символа"},
        {"object pRoot: TPanel\n  Width = 99999999999999999999\nend\n", 2, "Недопустимое число"},
        {"object pRoot: TPanel\n  Width = =\nend\n", 2, "Недопустимое значение свойства"},
        {"object pRoot: TPanel\n  Anchors = [akLeft akTop]\nend\n", 2, "Ожидалось ']'"},
        {"object pRoot: TPanel\n  Lines.Strings = (\n    'a'\n", 4, "Неожиданный конец текста: ожидалось ')'"},
        {"object pRoot: TPanel\n  Columns = <\n    Width = 1\n  >\nend\n", 3, "Ожидалось 'item'"},
        {"object pRoot: TPanel\n  Data = {\n    0A1\n  }\nend\n", 4, "Недопустимое двоичное значение"},
        {"object pRoot: TPanel\n  Data = {\n    0A\n    1G\n  }\nend\n", 4, "Недопустимое двоичное значение"},
        {"object pRoot: TPanel\n  Data = {\n    0A\n", 4, "Неожиданный конец текста: ожидалось '}'"},
        {"object pRoot: TPanel\nend\nobject x: TLabel\nend\n", 3, "Лишний текст после последнего 'end'"},
        {"object pRoot: TPanel\n  object : TLabel\n  end\nend\n", 2, "Ожидался идентификатор"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TestPanel root;
        // Width 5 is checked after each case, since a parse error must not reach the root.
        root.setWidth(5);
        try {
            qv::FormTextReader::read(root, QString::fromUtf8(c.text));
            ADD_FAILURE() << "parsed";
        } catch (const qv::EParserError &e) {
            EXPECT_EQ(e.reason(), QString::fromUtf8(c.reason));
            EXPECT_EQ(e.line(), c.line);
            // The message is the reason followed by the line in brackets.
            EXPECT_EQ(e.message(), QStringLiteral("%1 (строка %2)").arg(QString::fromUtf8(c.reason)).arg(c.line));
        }
        EXPECT_EQ(root.width(), 5);
    }
}

TEST_F(FormText, StringsPrintAndParseBackExactly)
{
    // Empty, lone and doubled quotes, a NUL, control characters, non-ASCII letters, and lengths
    // around 64 so that a string needs one or several pieces.
    const QString strings[] = {
        QString(),
        QStringLiteral("'"),
        QStringLiteral("''x''"),
        QString(QChar(0)),
        QStringLiteral("a\tb\r\nc"),
        QStringLiteral("Ёё№€—«»"),
        QStringLiteral("\u00a0\u00ad日本語"),
        QString(64, u'a'),
        QString(65, u'b'),
        QString(63, u'c') + QStringLiteral("''") + QString(70, u'д') + QChar(7) + QString(130, u'e'),
    };
    for (const QString &s : strings) {
        const QString printed = qv::FormTextPrinter::printValue(qv::FormValue::ofString(s));
        const qv::FormValue back = qv::FormTextParser::parseValue(printed);
        EXPECT_EQ(back.kind, qv::FormValue::String);
        EXPECT_EQ(back.text, s) << qPrintable(printed);
        // Every printed line, however the string is split, stays within 80 characters.
        for (const QString &line : printed.split(QLatin1StringView("\r\n")))
            EXPECT_LE(line.size(), 80) << qPrintable(printed);
    }
    // Cyrillic stays inside quotes, while the no-break space and the CJK character are printed as
    // #codes.
    EXPECT_EQ(qv::FormTextPrinter::printValue(qv::FormValue::ofString(QStringLiteral("Ёж\u00a0日"))),
              QStringLiteral("'Ёж'#160#26085"));
}

TEST_F(FormText, ReferencesResolveAfterReadingAndUnknownNamesAreLeftAlone)
{
    // The first reference comes before the component it names.
    const char *const text = "object pRoot: TPanel\n"
                             "  object e: TEdit\n"
                             "    FocusControl = later\n"
                             "  end\n"
                             "  object e2: TEdit\n"
                             "    FocusControl = pRoot\n"
                             "  end\n"
                             "  object e3: TEdit\n"
                             "    FocusControl = nowhere\n"
                             "  end\n"
                             "  object later: TLabel\n"
                             "  end\n"
                             "end\n";
    TestPanel root;
    qv::FormTextReader::read(root, QString::fromLatin1(text));
    // "later" is named before its block is read, so references are resolved once the whole text
    // has been read.
    EXPECT_EQ(child<TestEdit>(root, "e")->focusControl(), root.findComponent(QStringLiteral("later")));
    // The root's own name resolves to the root.
    EXPECT_EQ(child<TestEdit>(root, "e2")->focusControl(), &root);
    // An unknown name leaves the reference null and raises nothing.
    EXPECT_EQ(child<TestEdit>(root, "e3")->focusControl(), nullptr);
}

TEST_F(FormText, InlineBlocksOwnWhatIsInsideThem)
{
    const char *const text = "object pRoot: TPanel\n"
                             "  inline fr: TPanel\n"
                             "    object inner: TEdit\n"
                             "      FocusControl = lb\n"
                             "    end\n"
                             "    object lb: TLabel\n"
                             "    end\n"
                             "  end\n"
                             "  object outer: TEdit\n"
                             "    FocusControl = fr.lb\n"
                             "  end\n"
                             "end\n";
    TestPanel root;
    qv::FormTextReader::read(root, QString::fromLatin1(text));
    // Root owns only fr and outer; inner and lb belong to the inline frame.
    ASSERT_EQ(root.componentCount(), 2);
    auto *frame = child<TestPanel>(root, "fr");
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isInline());
    auto *inner = child<TestEdit>(*frame, "inner");
    EXPECT_EQ(inner->parentComponent(), frame);
    // Inside the frame, a plain name resolves among the frame's components.
    EXPECT_EQ(inner->focusControl(), frame->findComponent(QStringLiteral("lb")));
    // From outside the frame, the dotted name fr.lb reaches into it.
    EXPECT_EQ(child<TestEdit>(root, "outer")->focusControl(), frame->findComponent(QStringLiteral("lb")));

    const QString written = textOf(root);
    // Written back as an inline block with the dotted reference; reading that text gives the same
    // text again.
    EXPECT_TRUE(written.contains(QLatin1StringView("  inline fr: TPanel\r\n")));
    EXPECT_TRUE(written.contains(QLatin1StringView("FocusControl = fr.lb\r\n")));
    TestPanel again;
    qv::FormTextReader::read(again, written);
    EXPECT_EQ(textOf(again), written);
}

TEST_F(FormText, SettersRunWhileLoadingAndLoadedComesAfterward)
{
    TestPanel root;
    qv::FormTextReader::read(root, QStringLiteral("object pRoot: TPanel\n  object p: TProbe\n    Script = 'x'\n  end\nend\n"));
    auto *probe = child<TestProbe>(root, "p");
    // Script's setter found the loading state set.
    EXPECT_TRUE(probe->setWhileLoading());
    // loaded() ran once, after the setters.
    EXPECT_EQ(probe->loadedCount(), 1);
    EXPECT_FALSE(probe->ownerLoadingAtLoaded()); // the root's loaded() comes first
    EXPECT_FALSE(probe->isLoading());
    EXPECT_FALSE(root.isLoading());

    probe->setScript(QStringLiteral("y"));
    // Once loading is over, the setter finds the state cleared.
    EXPECT_FALSE(probe->setWhileLoading());
}

// Objects and values nest at most 64 deep: text nested deeper (a stored layout of 100 000 "(" or of
// 100 000 panels inside each other) is refused with the place and the line, not read until the stack
// runs out. Nesting up to the limit reads. Run in a child, so that a stack overflow fails this test only.
TEST_F(FormText, NestingPastTheLimitIsRefusedWithTheLine)
{
    const auto repeat = [](const char *piece, int count) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QString::fromLatin1(piece);
        return text;
    };
    // For depth 3 this gives "(((1)))".
    const auto nestedValue = [&](int depth) { return repeat("(", depth) + u'1' + repeat(")", depth); };
    // p1 to pN, each on its own line, then all the end lines, so pN sits on line N.
    const auto nestedObjects = [&](int depth) {
        QString text;
        for (int i = 1; i <= depth; ++i)
            text += QStringLiteral("object p%1: TPanel\n").arg(i);
        return text + repeat("end\n", depth);
    };
    // Each level opens a collection whose item's Sub property holds the next level.
    const auto nestedCollections = [&](int depth) {
        return QStringLiteral("object pRoot: TPanel\n  Columns = ") + repeat("<item Sub = ", depth) + u'1' +
               repeat(" end>", depth) + QStringLiteral("\nend\n");
    };
    struct Case {
        const char *name;
        QString text;
        bool value; // the text is one value (parseValue), else one object block
        const char *message; // empty: reads
    };
    const Case cases[] = {
        {"100 000 nested lists", QStringLiteral("object pRoot: TPanel\n  Width = 5\n  Hint = ") + nestedValue(100000) +
                                     QStringLiteral("\nend\n"),
         false, "Ошибка чтения pRoot.Hint: слишком глубокая вложенность (строка 3)"},
        {"100 000 nested objects", nestedObjects(100000), false,
         "Ошибка чтения p64: слишком глубокая вложенность (строка 65)"},
        {"100 000 nested collections", nestedCollections(100000), false,
         "Ошибка чтения pRoot.Columns: слишком глубокая вложенность (строка 2)"},
        {"a value of 100 000 nested lists", nestedValue(100000), true,
         "Ошибка чтения: слишком глубокая вложенность (строка 1)"},
        {"65 nested objects", nestedObjects(65), false, "Ошибка чтения p64: слишком глубокая вложенность (строка 65)"},
        {"64 nested lists", nestedValue(64), true, "Ошибка чтения: слишком глубокая вложенность (строка 1)"},
        {"64 nested objects", nestedObjects(64), false, ""},
        {"63 nested lists", nestedValue(63), true, ""},
    };
    // Run in a child process, so a stack overflow fails only this test.
    qvtest::inChildProcess(60, [&] {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            try {
                if (c.value)
                    qv::FormTextParser::parseValue(c.text);
                else
                    qv::FormTextParser::parse(c.text);
                // Cases with an empty message must read without throwing.
                EXPECT_STREQ(c.message, "") << "read";
            } catch (const qv::EParserError &e) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            }
        }
        // What was read before the failure stays, as deep as the limit: the designer opens on it.
        qv::FormObject object;
        // parseInto fills object as it goes, so it keeps the tree read before the throw.
        EXPECT_THROW(qv::FormTextParser::parseInto(nestedObjects(100000), object), qv::EParserError);
        int depth = 1;
        // Follows the first child down to a leaf, counting levels from the top object.
        for (const qv::FormObject *o = &object; !o->children.empty(); o = &o->children.front())
            ++depth;
        EXPECT_EQ(depth, 64);
    });
}
