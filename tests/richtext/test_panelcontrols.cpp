// Panel controls in rich text: their stored XML text, the registry, reading them back through the
// storage format, measuring, double clicks and the sibling rules of attribute fields.

#include "richtext/rvfattribfields.h"
#include "richtext/rvfpanelcontrol.h"
#include "richtext/rvfstandardpanels.h"

#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvview.h"
#include "platform/richview/rvxml.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace qv;

namespace {

// Tests panel controls, which are rich-text items that save their properties as a small XML text
// beginning with kDecl and are rebuilt from it by CreatePanelControlFromXML, using a class
// registry that PanelRegistration fills for one scope. GetXMLText has three modes: mode 0 is the
// raw XML (a text control returns its own code instead), mode 1 is the same text escaped for an
// attribute value, and mode 2 is empty. Further tests store panels in a whole document through the
// write and read hooks, keep panel texts that cannot be rebuilt, measure and paint captions in the
// host item's style, route double clicks, and spread values between sibling attribute fields.
const QString kDecl = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n");

// Registers the standard panel classes on construction and unregisters them on destruction, so
// each test that needs the registry gets it only inside its own scope; the registry test relies on
// the list being empty again after the guard ends.
struct PanelRegistration {
    PanelRegistration() { registerStandardPanelControls(); }
    ~PanelRegistration() { unregisterStandardPanelControls(); }
};

// Style 0 gets size 10 and the appended style 1 ("Big") gets size 24, so applying style 1 to a
// control item must visibly enlarge the panel measured in style 0.
RvStyleSheet panelSheet()
{
    RvStyleSheet sheet;
    sheet.TextStyles[0].SpecialSize = 10;
    RvTextStyle big;
    big.StyleName = QStringLiteral("Big");
    big.SpecialSize = 24;
    sheet.TextStyles.append(big);
    return sheet;
}

} // namespace

TEST(RvfPanelXml, EachTypeWritesItsPropertiesInOrderAndReadsBack)
{
    PanelRegistration reg;
    // Each case builds one panel and gives the exact text the base-class writer must produce,
    // which is then read back and written again.
    struct Case {
        const char *name;
        std::function<TRVFPanelControl *()> make;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"text",
         [] {
             auto *t = new TRVFTextControl;
             t->setObjName(QStringLiteral("Баннер"));
             t->setObjText(QStringLiteral("<b>x</b>"));
             return t;
         },
         kDecl + QStringLiteral(
                     "<object type=\"text\"><properties><property name=\"obj_name\"><![CDATA[Баннер]]>"
                     "</property><property name=\"obj_text\"><![CDATA[<b>x</b>]]></property></properties></object>")},
        {"topic rank 0, protected, instance",
         [] {
             // The expected text shows obj_name written even though it is never set here, protect
             // written as "True", and the instance id kept in a separate instances element after
             // the properties.
             auto *t = new TRVFTopicControl;
             t->setObjRang(0);
             t->setProtect(true);
             t->setObjAlign(QStringLiteral("left"));
             t->setObjDerived({QStringLiteral("Rubric"), QStringLiteral("Author")});
             t->IdInstance = 42;
             return t;
         },
         kDecl + QStringLiteral(
                     "<object type=\"topic\"><properties><property name=\"obj_name\"><![CDATA[Оглавление]]>"
                     "</property><property name=\"protect\"><![CDATA[True]]></property>"
                     "<property name=\"obj_rang\"><![CDATA[0]]></property>"
                     "<property name=\"obj_align\"><![CDATA[left]]></property>"
                     "<property name=\"obj_derived\"><alias><![CDATA[Rubric]]></alias><alias><![CDATA[Author]]>"
                     "</alias></property></properties><instances><IdInstance>42</IdInstance></instances></object>")},
        {"topic defaults: rank -1 and protect False left out", [] { return new TRVFTopicControl; },
         kDecl + QStringLiteral("<object type=\"topic\"><properties><property name=\"obj_name\"><![CDATA[Оглавление]]>"
                                "</property></properties></object>")},
        {"derived field",
         [] {
             // The expected text shows DisplayAlias and DerivedInstance written with their values
             // (InstanceName and 0) although only the name and group are set, in a fixed order
             // before Group.
             auto *d = new TZRRVDerivedAttrib;
             d->setObjName(QStringLiteral("Rubric"));
             d->setGroup(QStringLiteral("Первая"));
             return d;
         },
         kDecl +
             QStringLiteral("<object type=\"derived_attrib\"><properties><property name=\"obj_name\"><![CDATA[Rubric]]>"
                            "</property><property name=\"DisplayAlias\"><![CDATA[InstanceName]]></property>"
                            "<property name=\"DerivedInstance\"><![CDATA[0]]></property>"
                            "<property name=\"Group\"><![CDATA[Первая]]></property></properties></object>")},
        {"base field",
         [] {
             auto *b = new TZRRVBaseAttrib;
             b->setObjName(QStringLiteral("Title"));
             return b;
         },
         kDecl + QStringLiteral("<object type=\"base_attrib\"><properties><property name=\"obj_name\"><![CDATA[Title]]>"
                                "</property></properties></object>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TRVFPanelControl> panel(c.make());
        // Calls the base-class writer directly because the text control's own mode 0 returns its
        // stored code rather than the XML (see the next test).
        const QString written = panel->TRVFPanelControl::GetXMLText(0);
        EXPECT_EQ(written.toStdString(), c.expected.toStdString());
        // Mode 2 gives an empty string for every panel type in the table.
        EXPECT_EQ(panel->GetXMLText(2), QString());
        // Reading back must pick the same class, and writing that copy again must match byte for
        // byte, so property order and omitted defaults survive a round trip.
        std::unique_ptr<TRVFPanelControl> back(CreatePanelControlFromXML(written, nullptr));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->metaObject(), panel->metaObject());
        EXPECT_EQ(back->TRVFPanelControl::GetXMLText(0), written);
        // The instance id travels through the instances element: 42 for the protected topic, 0
        // where the element is absent.
        EXPECT_EQ(back->IdInstance, panel->IdInstance);
    }
}

TEST(RvfPanelXml, ModeOneEscapesAndModeZeroOfTextIsTheCode)
{
    PanelRegistration reg;
    TRVFTextControl t;
    t.setObjName(QStringLiteral("a&b"));
    // The code holds a comment, a '<' and '&&' inside script, and a literal "]]>" that would end a
    // CDATA section early; all of it must come back unchanged.
    t.setObjText(QStringLiteral("<!-- x -->\r\n<script>if (a < b && c) {}</script><![CDATA[y]]>"));
    // For a text control, mode 0 is its stored code, not the XML wrapper.
    EXPECT_EQ(t.GetXMLText(0), t.objText());
    // Mode 1 escapes the wrapper for use inside an attribute: '<' becomes &lt; and CR LF become
    // &#13;&#10;, so no raw '<' or '\r' is left.
    const QString one = t.GetXMLText(1);
    EXPECT_FALSE(one.contains(QLatin1Char('<')));
    EXPECT_FALSE(one.contains(QLatin1Char('\r')));
    EXPECT_TRUE(
        one.startsWith(QStringLiteral("&lt;?xml version=\"1.0\" encoding=\"Windows-1251\" ?&gt;&#13;&#10;&lt;object")));
    // The value holding "]]>" still reads back whole.
    std::unique_ptr<TRVFPanelControl> back(CreatePanelControlFromXML(t.TRVFPanelControl::GetXMLText(0), nullptr));
    auto *text = qobject_cast<TRVFTextControl *>(back.get());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->objText(), t.objText());
    EXPECT_EQ(text->objName(), QStringLiteral("a&b"));
}

TEST(RvfPanelXml, ReadingSkipsUnknownNamesAndTheComponentsOwn)
{
    PanelRegistration reg;
    // "Name" is the object's own name property and must not be set from the XML, "nonsense"
    // matches no property, the empty alias element is dropped, and the non-numeric IdInstance
    // leaves the id at 0.
    const QString text =
        kDecl + QStringLiteral("<object type=\"topic\"><properties><property name=\"Name\"><![CDATA[x]]></property>"
                               "<property name=\"nonsense\"><![CDATA[1]]></property>"
                               "<property name=\"obj_rang\"><![CDATA[3]]></property>"
                               "<property name=\"obj_derived\"><alias><![CDATA[A]]></alias><alias/></property>"
                               "</properties><instances><IdInstance>zz</IdInstance></instances></object>");
    std::unique_ptr<TRVFPanelControl> panel(CreatePanelControlFromXML(text, nullptr));
    auto *topic = qobject_cast<TRVFTopicControl *>(panel.get());
    ASSERT_TRUE(topic);
    EXPECT_EQ(topic->name(), QString());
    EXPECT_EQ(topic->objRang(), 3);
    EXPECT_EQ(topic->objDerived(), QStringList({"A"}));
    EXPECT_EQ(topic->IdInstance, 0);
    // A truncated text is not read silently as an empty panel; it throws Exception.
    EXPECT_THROW(CreatePanelControlFromXML(QStringLiteral("<object type="), nullptr), Exception);
}

TEST(RvfPanelRegistry, FindsByCaseSensitiveTypeNameAndForgetsUnregistered)
{
    {
        PanelRegistration reg;
        // Four standard classes are registered, with the text control first.
        EXPECT_EQ(GetPanelControlClasses().size(), 4);
        EXPECT_EQ(GetPanelControlClasses().first(), &TRVFTextControl::staticMetaObject);
        EXPECT_EQ(FindPanelControlClass(QStringLiteral("topic")), &TRVFTopicControl::staticMetaObject);
        EXPECT_EQ(FindPanelControlClass(QStringLiteral("derived_attrib")), &TZRRVDerivedAttrib::staticMetaObject);
        // Lookup by type name is case-sensitive: "Topic" finds nothing, nor does an empty name.
        EXPECT_EQ(FindPanelControlClass(QStringLiteral("Topic")), nullptr);
        EXPECT_EQ(FindPanelControlClass(QStringLiteral("")), nullptr);
    }
    // Once the guard has gone out of scope, the class list is empty and no name is found.
    EXPECT_TRUE(GetPanelControlClasses().isEmpty());
    EXPECT_EQ(FindPanelControlClass(QStringLiteral("text")), nullptr);
}

TEST(RvfPanelCaptions, DefaultCaptionsAndAttributeNames)
{
    // Captions need no registry; they come from the objects alone.
    TZRRVBaseAttrib base;
    TZRRVDerivedAttrib derived;
    TRVFTextControl text;
    TRVFTopicControl topic;
    EXPECT_EQ(base.GetDisplayText(), QStringLiteral("Базовый атрибут"));
    EXPECT_EQ(derived.GetDisplayText(), QStringLiteral("Связанный атрибут"));
    // A text control has no caption until something is set.
    EXPECT_EQ(text.GetDisplayText(), QString());
    EXPECT_EQ(topic.GetDisplayText(), QStringLiteral("Оглавление"));
    derived.AttribName = QStringLiteral("Рубрика");
    derived.setGroup(QStringLiteral("Г"));
    // With an attribute name and a group set, the caption has the form "group (attribute.display
    // name)", and the hint is the same string.
    EXPECT_EQ(derived.GetDisplayText(), QStringLiteral("Г (Рубрика.Наименование)"));
    EXPECT_EQ(derived.hint(), derived.GetDisplayText());
    derived.DisplayName.clear();
    // When DisplayName is cleared, "?" takes its place in the attribute name.
    EXPECT_EQ(derived.GetAttribName(), QStringLiteral("Г (Рубрика.?)"));
    base.ValueText = QStringLiteral("Значение");
    // Once a base field has a value text, that value is shown in place of its default caption.
    EXPECT_EQ(base.GetDisplayText(), QStringLiteral("Значение"));
}

TEST(RvfPanelStore, DocumentRoundTripKeepsUnknownAndMalformedPanelsByteForByte)
{
    PanelRegistration reg;
    RvDocument doc;
    doc.setStyleSheet(panelSheet());
    RvEdit editor;
    editor.setRvDocument(&doc);
    // The topic is parented to the editor so that findChildren can count the panels after reading.
    auto *topic = new TRVFTopicControl(&editor);
    topic->setObjDerived({QStringLiteral("A")});
    RvNewItem item = doc.newItem(RvItemKind::Control);
    item.control = topic;
    doc.appendItem(item);

    RvXmlWriteOptions write;
    // The write hook stores each panel as mode 1 text in the control element's data attribute.
    setPanelControlWriteHook(write);
    QString stored = rvxmlWriteText(doc, write);
    // One text is well formed but names an unregistered type and the other is cut short; both must
    // be kept as they were read.
    const QString unknown =
        QStringLiteral("&lt;?xml version=&quot;1.0&quot; ?&gt;&lt;object type=&quot;future&quot;/&gt;");
    const QString malformed = QStringLiteral("&lt;object type=");
    for (const QString &data : {unknown, malformed}) {
        const QString control =
            QStringLiteral("<control style=\"Normal text\" data=\"") + data + QStringLiteral("\"/>");
        const int at = stored.indexOf(QLatin1String("<control"));
        ASSERT_GE(at, 0);
        // Each is inserted before the first control element, so the stored order is malformed,
        // unknown, then the topic.
        stored.insert(at, control);
    }
    RvDocument back;
    back.setStyleSheet(panelSheet());
    RvEdit backEditor;
    backEditor.setRvDocument(&back);
    RvXmlReadOptions read;
    setPanelControlReadHook(read, &backEditor);
    const RvXmlReadResult result = rvxmlReadText(back, stored, read);
    // The document still loads, reporting a warning with code 1.
    EXPECT_TRUE(result.hasWarning(1));
    const QString again = rvxmlWriteText(back, write);
    // Writing the document read back must reproduce the edited stored text exactly, including the
    // two panels that could not be rebuilt.
    EXPECT_EQ(again.toStdString(), stored.toStdString());
    const auto panels = backEditor.findChildren<TRVFPanelControl *>();
    // Three panels: the rebuilt topic and two unknown-panel placeholders.
    ASSERT_EQ(panels.size(), 3);
    int unknownPanels = 0;
    for (TRVFPanelControl *p : panels)
        if (qobject_cast<TRVFUnknownPanel *>(p)) {
            ++unknownPanels;
            EXPECT_EQ(p->GetDisplayText(), QStringLiteral("?"));
            // Mode 0 is the text as read, raw.
            const QString raw = p->GetXMLText(0);
            // A placeholder's mode 0 is the unescaped text as read, so either of the two inserted
            // strings may be met here.
            EXPECT_TRUE(raw == QStringLiteral("<object type=") ||
                        raw == QStringLiteral("<?xml version=\"1.0\" ?><object type=\"future\"/>"))
                << raw.toStdString();
            EXPECT_EQ(p->GetXMLText(2), QString());
        }
    EXPECT_EQ(unknownPanels, 2);
}

TEST(RvfPanelView, HostStyleChangeResizesAndDoubleClickEditsOnlyInAnEditor)
{
    RvDocument doc;
    doc.setStyleSheet(panelSheet());
    RvEdit editor;
    editor.setRvDocument(&doc);
    // appendItem is expected to set HostItem to the id of the item it placed.
    auto *field = new TZRRVDerivedAttrib(&editor);
    field->AttribName = QStringLiteral("Рубрика");
    RvNewItem item = doc.newItem(RvItemKind::Control);
    item.control = field;
    const RvItem placed = doc.appendItem(item);
    EXPECT_EQ(field->HostItem, placed.id);
    doc.reformatAll();
    // Measured first in style 0, size 10.
    field->measure(doc.styleSheet().charFormat(0));
    const QSizeF small = field->size();
    // Applying text style 1 (size 24) to the item's one-position span must re-measure the panel,
    // so both its height and width grow.
    doc.applyTextStyle(placed.position, placed.position + 1, 1);
    EXPECT_GT(field->size().height(), small.height());
    EXPECT_GT(field->size().width(), small.width());

    int edits = 0;
    // The static hook replaces the instance choice: it counts calls, picks id 7 and reports
    // success.
    TZRRVDerivedAttrib::SelectInstanceHook = [&edits](TZRRVDerivedAttrib *, int &id) {
        ++edits;
        id = 7;
        return true;
    };
    // Cleared so that the edit made by the double click shows up as a modification.
    doc.textDocument()->setModified(false);
    QSignalSpy passed(field, &TRVFPanelControl::parentDoubleClick);
    // In an editable editor a double click runs the hook, marks the document modified and does not
    // pass the click on.
    field->doubleClick();
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(doc.textDocument()->isModified());
    EXPECT_EQ(passed.count(), 0);
    // In a read-only editor the hook is not called and the click is passed on through
    // parentDoubleClick.
    editor.setEditorReadOnly(true);
    field->doubleClick();
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(passed.count(), 1);
    // The hook is static, so it is reset to keep later tests from calling into this lambda.
    TZRRVDerivedAttrib::SelectInstanceHook = nullptr;
}

// A panel's caption is painted in the font it was measured in. What the host style leaves open (here the
// letter spacing; in a card, the fallback family of a font the machine lacks) must not come from the view's
// own font, which widened the caption past its box so that its end was cut off.
TEST(RvfPanelView, ACaptionIsPaintedInTheFontItWasMeasuredIn)
{
    RvDocument doc;
    doc.setStyleSheet(panelSheet());
    RvView view;
    QFont spaced = view.font();
    // Six pixels of absolute letter spacing on the view font; the style font leaves letter spacing
    // open, so resolving it against the view font would inherit the spacing.
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    view.setFont(spaced);
    view.resize(480, 120);
    view.setRvDocument(&doc);
    auto *topic = new TRVFTopicControl(&view);
    RvNewItem c = doc.newItem(RvItemKind::Control);
    c.control = topic;
    const RvItem placed = doc.appendItem(c);
    view.show();
    QCoreApplication::processEvents();

    const QString caption = topic->GetDisplayText();
    QFont measured = doc.styleSheet().charFormat(0).font();
    // With every property marked resolved, nothing left open in the style font can be filled in
    // from another font.
    measured.setResolveMask(QFont::AllPropertiesResolved);
    // The fixture does what it means to: the view's font would make the caption much wider.
    QFont viaView = doc.styleSheet().charFormat(0).font();
    // Checks that the fixture has an effect: resolving against the view font must make the caption
    // over 30 pixels wider.
    ASSERT_GT(QFontMetricsF(viaView.resolve(view.font())).horizontalAdvance(caption),
              QFontMetricsF(measured).horizontalAdvance(caption) + 30);

    const QRect box = view.itemRect(doc.findItem(placed.id));
    ASSERT_GT(box.width(), 10);
    // Only the item's rectangle is grabbed, converted to RGB32 so that pixels compare by gray
    // level.
    const QImage shot = view.viewport()->grab(box).toImage().convertToFormat(QImage::Format_RGB32);
    QImage expected(shot.size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        painter.setFont(measured);
        painter.setPen(Qt::black);
        // The expected image draws the caption in the measured font, left aligned and vertically
        // centred in the panel's own size.
        painter.drawText(QRectF(QPointF(0, 0), topic->size()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         caption);
    }
    // Compared by their inked parts, each from its own top left corner.
    auto inked = [](const QImage &image) {
        // Bounding rectangle of all pixels with gray below 128; the image is cropped to it so both
        // captions compare from their own top left corners.
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ink |= QRect(x, y, 1, 1);
        return image.copy(ink);
    };
    const QImage shown = inked(shot);
    const QImage wanted = inked(expected);
    // A widened or clipped caption changes the inked width, so widths must match exactly.
    EXPECT_EQ(shown.width(), wanted.width());
    int differing = 0, dark = 0;
    // Runs over the larger of the two sizes; a pixel outside an image counts as light.
    for (int y = 0; y < std::max(shown.height(), wanted.height()); ++y) {
        for (int x = 0; x < std::max(shown.width(), wanted.width()); ++x) {
            auto isDark = [](const QImage &image, int px, int py) {
                return px < image.width() && py < image.height() && qGray(image.pixel(px, py)) < 128;
            };
            dark += isDark(wanted, x, y);
            differing += isDark(shown, x, y) != isDark(wanted, x, y);
        }
    }
    // Fewer than one tenth of the expected dark pixels may differ: with 500 dark pixels, up to 49
    // differences pass.
    EXPECT_LT(differing * 10, dark) << differing << " of " << dark;
}

TEST(RvfAttribFields, SiblingsWithTheSameAliasAndGroupFollowEachOther)
{
    RvView view;
    // Every field is parented to the same view; the fields below are compared by their names and
    // groups.
    auto make = [&view](const char *alias, const char *group) {
        auto *d = new TZRRVDerivedAttrib(&view);
        d->setObjName(QString::fromLatin1(alias));
        d->setGroup(QString::fromLatin1(group));
        return d;
    };
    TZRRVDerivedAttrib *a1 = make("Rubric", "G1");
    TZRRVDerivedAttrib *a2 = make("Rubric", "G1");
    TZRRVDerivedAttrib *b = make("Rubric", "G2");
    TZRRVDerivedAttrib *other = make("Author", "G1");
    // The hook builds "alias:id", which shows which alias and id a field passes when it refreshes
    // its value text.
    TZRRVDerivedAttrib::ValueTextHook = [](int id, const QString &alias) {
        return QStringLiteral("%1:%2").arg(alias).arg(id);
    };
    // Setting a2 also sets a1, which has the same name and group, and refreshes a1's value text
    // with the display alias InstanceName; b differs in group and other in name, so both stay 0.
    a2->setDerivedInstance(5);
    EXPECT_EQ(a1->derivedInstance(), 5);
    EXPECT_EQ(a1->ValueText, QStringLiteral("InstanceName:5"));
    EXPECT_EQ(b->derivedInstance(), 0);
    EXPECT_EQ(other->derivedInstance(), 0);
    // A change in group G2 does not reach the fields of group G1.
    b->setDerivedInstance(9);
    EXPECT_EQ(a1->derivedInstance(), 5);
    // Setting 0 spreads too and leaves the sibling's value text empty.
    a1->setDerivedInstance(0);
    EXPECT_EQ(a2->derivedInstance(), 0);
    EXPECT_EQ(a2->ValueText, QString());
    TZRRVDerivedAttrib::ValueTextHook = nullptr;

    auto *base1 = new TZRRVBaseAttrib(&view);
    auto *base2 = new TZRRVBaseAttrib(&view);
    base1->setObjName(QStringLiteral("Title"));
    base2->setObjName(QStringLiteral("Title"));
    // An edited value is copied to the base field with the same name.
    base1->applyEditedValue(QStringLiteral("Новое"));
    EXPECT_EQ(base2->ValueText, QStringLiteral("Новое"));
    QString alias;
    // Only the field that was edited reports a pending value, and ValueApplied clears it.
    EXPECT_TRUE(base1->HasValueToApply(alias));
    EXPECT_FALSE(base2->HasValueToApply(alias));
    base1->ValueApplied();
    EXPECT_FALSE(base1->HasValueToApply(alias));
    // The alias was filled with the name "Title" by the call that returned true and is left as it
    // was by the calls that returned false.
    EXPECT_EQ(alias, QStringLiteral("Title"));
}

TEST(RvfCardRules, NameAndAliasChecksAndRankText)
{
    // An empty name gives an error message; any non-empty name gives an empty string.
    EXPECT_EQ(rvfTextCardCheck(QString()), QStringLiteral("Свойство \"Наименование\" должно иметь значение"));
    EXPECT_EQ(rvfTextCardCheck(QStringLiteral("x")), QString());
    // The topic check takes a count: 0 gives the message, 2 gives none.
    EXPECT_EQ(rvfTopicCardCheck(0), QStringLiteral("Свойство \"Связанные атрибуты\" должно иметь значение"));
    EXPECT_EQ(rvfTopicCardCheck(2), QString());
    // Rank -1 gives empty text, ordinary ranks give their digits, and 40000 is clamped to 32767.
    const std::vector<std::pair<int, QString>> ranks = {{-1, ""}, {0, "0"}, {12, "12"}, {40000, "32767"}};
    for (const auto &[rang, text] : ranks)
        EXPECT_EQ(rvfTopicRankText(rang), text);
    // Empty text reads back as rank -1, the rank that gives empty text.
    EXPECT_EQ(rvfTopicRankFromText(QString()), -1);
    EXPECT_EQ(rvfTopicRankFromText(QStringLiteral("7")), 7);
}

TEST(RvfPanelScreenshot, AViewHoldingTheThreePanelKinds)
{
    RvDocument doc;
    doc.setStyleSheet(panelSheet());
    RvView view;
    view.resize(480, 120);
    view.setRvDocument(&doc);
    // A leading text, then each panel followed by a " | " gap on the same line.
    RvNewItem t = doc.newItem(RvItemKind::Text);
    t.text = QStringLiteral("Начало ");
    doc.appendItem(t);
    auto *text = new TRVFTextControl(&view);
    text->setObjName(QStringLiteral("HTML-блок"));
    auto *topic = new TRVFTopicControl(&view);
    auto *field = new TZRRVBaseAttrib(&view);
    for (TRVFPanelControl *p : QList<TRVFPanelControl *>{text, topic, field}) {
        RvNewItem c = doc.newItem(RvItemKind::Control);
        c.control = p;
        c.continuesLine = true;
        doc.appendItem(c);
        RvNewItem gap = doc.newItem(RvItemKind::Text);
        gap.text = QStringLiteral(" | ");
        gap.continuesLine = true;
        doc.appendItem(gap);
    }
    view.show();
    QCoreApplication::processEvents();
    const QImage shot = view.grab().toImage();
    // Screenshots go to QV_SCREENSHOTS if set, otherwise to the temporary directory.
    const QString dir = qEnvironmentVariable("QV_SCREENSHOTS", QDir::tempPath());
    shot.save(dir + QStringLiteral("/richtext-panels.png"));
    // Only checks that a picture was taken; its contents are not compared.
    EXPECT_FALSE(shot.isNull());
}
