// The remapping of an incoming instance document with a scripted user: which links stay, change or go,
// what is asked and logged, how picture ids inside rich text and image maps change, and when the run is
// aborted.

#include "browse/importremap.h"

#include "platform/xml/xmlencoding.h"
#include "qel_common/basetypemodel/tbaseattrib.h"
#include "qel_common/basetypemodel/tderivedattrib.h"
#include "qel_common/xml/xmlhelpers.h"
#include "shell/errors/echeckerror.h"
#include "qstringprint.h"

#include <QDomDocument>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const QString logHead = QStringLiteral("14.12.2026 13:05:07\t\t\t");
const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n");

// A user who answers from scripts: picker choices (0: cancel) and yes/no answers, in order; everything
// asked is recorded.
struct ScriptedUser {
    explicit ScriptedUser(std::vector<int> picks_ = {}, std::vector<bool> answers_ = {})
        : picks(std::move(picks_)), answers(std::move(answers_))
    {
    }
    std::vector<int> picks;
    std::vector<bool> answers;
    QStringList prompts;
    QStringList questions;
    struct Pick {
        int btForBrowse, idBaseType, idInstance;
        QString caption;
        bool allowCreate, multiSelect;
    };
    std::vector<Pick> pickArgs;

    TRemapEnvironment env()
    {
        TRemapEnvironment e;
        e.AskYesNo = [this](const QString &q) {
            questions.append(q);
            if (answers.empty())
                return false;
            const bool a = answers.front();
            answers.erase(answers.begin());
            return a;
        };
        e.SelectInstances = [this](int bt, const QString &caption, const QString &prompt, TChosenInstances &list, int type,
                                   bool allowCreate, bool multiSelect, int id) {
            prompts.append(prompt);
            pickArgs.push_back({bt, type, id, caption, allowCreate, multiSelect});
            EXPECT_TRUE(list.isEmpty());
            const int pick = picks.empty() ? 0 : picks.front();
            if (!picks.empty())
                picks.erase(picks.begin());
            if (pick == 0)
                return -1;
            list.append({QStringLiteral("x"), pick});
            return 1;
        };
        e.BaseTypeIdByAlias = [](const QString &alias) { return alias == u"Author" ? 8 : 0; };
        e.DerivedAttribRootType = [](const QString &alias) { return alias == u"Art_Author" ? 3 : 0; };
        e.Now = [] { return QDateTime(QDate(2026, 12, 14), QTime(13, 5, 7)); };
        return e;
    }
};

TDerivedAttrib authorLink()
{
    return TDerivedAttrib(11, 1, 8, 0, QStringLiteral("Автор"), QString(), QStringLiteral("Art_Author"),
                          QStringLiteral("Author"), -1);
}

QDomElement linkElement(QDomDocument &doc, const QStringList &links)
{
    QDomElement e = doc.createElement(QStringLiteral("attrib"));
    e.setAttribute(QStringLiteral("DerivedAttribAlias"), QStringLiteral("Art_Author"));
    e.setAttribute(QStringLiteral("action"), QStringLiteral("update"));
    for (const QString &link : links) {
        QDomElement child = doc.createElement(QStringLiteral("IdDerivedInstance"));
        child.appendChild(doc.createTextNode(link));
        e.appendChild(child);
    }
    doc.appendChild(e);
    return e;
}

QStringList linksOf(const QDomElement &e)
{
    QStringList out;
    for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling())
        out.append(n.toElement().text());
    return out;
}

// The attribute objects cannot be copied or moved.
std::unique_ptr<TBaseAttrib> valueAttrib(TBaseType kind, const char *name = "Текст")
{
    auto a = std::make_unique<TBaseAttrib>(21, 5, QString::fromUtf8(name), QString(), true, QStringLiteral("Art_Text"),
                                           QVariant());
    a->DataType = kind;
    return a;
}

QDomElement valueElement(QDomDocument &doc, const QString &cdata)
{
    QDomElement e = doc.createElement(QStringLiteral("attrib"));
    e.appendChild(doc.createCDATASection(cdata));
    doc.appendChild(e);
    return e;
}

} // namespace

TEST(ResolveDerivedLinks, EdgeCases)
{
    const QString warning = logHead + QStringLiteral("Предупреждение: Не заполнен связанный атрибут [Art_Author] со значением %1");
    const struct {
        const char *name;
        QStringList links;
        QStringList map;
        std::vector<int> picks;
        std::vector<bool> answers;
        bool noDialogs;
        QStringList expectLinks;
        QStringList expectMap;
        int prompts;
        int questions;
        QStringList log;
        QList<int> unknown;
    } cases[] = {
        {"a link that is no number, or 0, goes without a question", {"abc", "0", "", " 12"}, {"12=112"}, {}, {}, false,
         {"112"}, {"12=112"}, 0, 0, {}, {}},
        {"unknown links are picked from the last to the first; the choices go into the map", {"5", "6"}, {}, {60, 50}, {},
         false, {"50", "60"}, {"6=60", "5=50"}, 2, 0, {}, {6, 5}},
        {"without dialogs unknown links go with a warning", {"5", "7"}, {"7=70"}, {}, {}, true, {"70"}, {"7=70"}, 0, 0,
         {warning.arg(5)}, {5}},
        {"a declined pick asks to go on; No drops every later unknown link", {"1", "2", "3", "4"}, {"4=40"}, {0}, {false},
         false, {"40"}, {"4=40"}, 1, 1, {warning.arg(2), warning.arg(1)}, {3, 2, 1}},
        {"Yes to going on keeps asking", {"1", "2"}, {}, {0, 10}, {true}, false, {"10"}, {"1=10"}, 2, 1, {}, {2, 1}},
        {"declining the last remaining child asks nothing", {"4", "9"}, {"9=90"}, {0}, {}, false, {"90"}, {"9=90"}, 1, 0,
         {}, {4}},
        {"an entry mapped to 0 is asked again and replaced in place", {"5"}, {"1=2", "5=0"}, {55}, {}, false, {"55"},
         {"1=2", "5=55"}, 1, 0, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUser user{c.picks, c.answers};
        QDomDocument doc;
        QDomElement e = linkElement(doc, c.links);
        QStringList map = c.map;
        QStringList log;
        QList<int> unknown;
        EXPECT_TRUE(ResolveDerivedLinks(user.env(), e, authorLink(), map, &log, 7, QStringLiteral("Статья"), QString(), {},
                                        [&](int id) { unknown.append(id); }, c.noDialogs));
        EXPECT_EQ(linksOf(e), c.expectLinks);
        EXPECT_EQ(map, c.expectMap);
        EXPECT_EQ(user.prompts.size(), c.prompts);
        EXPECT_EQ(user.questions.size(), c.questions);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(unknown, c.unknown);
        EXPECT_TRUE(e.hasAttribute(QStringLiteral("action")));
        EXPECT_EQ(e.attribute(QStringLiteral("action")), QString());
    }
}

TEST(ResolveDerivedLinks, PromptQuestionAndPickerArguments)
{
    ScriptedUser user{{0}, {true}};
    QDomDocument doc;
    QDomElement e = linkElement(doc, {"5", "6", "7"});
    QStringList map;
    ResolveDerivedLinks(user.env(), e, authorLink(), map, nullptr, 7, QStringLiteral("Статья"), QStringLiteral("Первая"), {}, {},
                        false);
    ASSERT_GE(user.prompts.size(), 2);
    EXPECT_EQ(user.prompts.at(0), QStringLiteral("Статья: Выберите экземпляр для атрибута \"Автор\" типа [Author] для замены "
                                                 "экземпляра [7] в объекте \"Первая\" (1 из 3)"));
    // The declined child is gone, so the count shrinks with it.
    EXPECT_EQ(user.prompts.at(1), QStringLiteral("Статья: Выберите экземпляр для атрибута \"Автор\" типа [Author] для замены "
                                                 "экземпляра [6] в объекте \"Первая\" (1 из 2)"));
    // Yes to the first question, No (the script has run out) to the second.
    ASSERT_EQ(user.questions.size(), 2);
    EXPECT_EQ(user.questions.at(0),
              QStringLiteral("Статья: Продолжить заполнение экземпляров для атрибута \"Автор\" типа [Author] (осталось 2)"));
    const ScriptedUser::Pick &pick = user.pickArgs.front();
    EXPECT_EQ(pick.btForBrowse, 3);
    EXPECT_EQ(pick.idBaseType, 8);
    EXPECT_EQ(pick.idInstance, 7);
    EXPECT_EQ(pick.caption, QStringLiteral("Импорт данных"));
    EXPECT_TRUE(pick.allowCreate);
    EXPECT_FALSE(pick.multiSelect);
    // A browse root already known is used as it is.
    ScriptedUser again{{0}};
    TDerivedAttrib rooted = authorLink();
    rooted.IdBaseTypeRoot = 12;
    QDomDocument doc2;
    QDomElement e2 = linkElement(doc2, {"5"});
    ResolveDerivedLinks(again.env(), e2, rooted, map, nullptr, 7, QString(), QString(), {}, {}, false);
    EXPECT_EQ(again.pickArgs.front().btForBrowse, 12);
    EXPECT_EQ(again.prompts.front(), QStringLiteral(": Выберите экземпляр для атрибута \"Автор\" типа [Author] для замены "
                                                    "экземпляра [5] (1 из 1)"));
}

TEST(ResolveDerivedLinks, TheSameOldIdInTwoInstancesIsAskedOnce)
{
    ScriptedUser user{{42}};
    QStringList map;
    for (int instance = 0; instance < 2; ++instance) {
        QDomDocument doc;
        QDomElement e = linkElement(doc, {"9"});
        ResolveDerivedLinks(user.env(), e, authorLink(), map, nullptr, 7, QString(), QString(), {}, {}, false);
        EXPECT_EQ(linksOf(e), QStringList{"42"});
    }
    EXPECT_EQ(user.prompts.size(), 1);
    EXPECT_EQ(map, QStringList{"9=42"});
}

TEST(ResolveDerivedLinks, StopCheckLeavesTheElementPartlyDone)
{
    const struct {
        const char *name;
        int stopAtCall;  // the StopCheck call that answers true (one per child, one after the picker, one at the end)
        QStringList expectLinks;
    } cases[] = {
        {"before the first child", 1, {"1", "2", "3"}},
        {"after two children", 4, {"1", "20", "30"}},
        {"right after the picker", 2, {"1", "2", "3"}},
        {"after the last child", 5, {"10", "20", "30"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUser user{{30}};
        QDomDocument doc;
        QDomElement e = linkElement(doc, {"1", "2", "3"});
        QStringList map{"1=10", "2=20"};
        int calls = 0;
        const bool done = ResolveDerivedLinks(user.env(), e, authorLink(), map, nullptr, 7, QString(), QString(),
                                              [&] { return ++calls == c.stopAtCall; }, {}, false);
        EXPECT_FALSE(done);
        EXPECT_EQ(e.attribute(QStringLiteral("action")), QStringLiteral("update"));
        EXPECT_EQ(linksOf(e), c.expectLinks);
    }
}

TEST(RemapRichTextImages, PicturesInAnyCaseOtherKeysAndTheRoot)
{
    const QString body = QStringLiteral(
        "<document stringtags=\"1\"><p><IMAGE width=\"1\">dbId=5,alt=Лого</IMAGE><text tag=\"dbId=5\">dbId=5</text></p>"
        "<p><table rows=\"1\"><tr><td><p><HotImage style=\"s\">align=left,dbId=6,class=c</HotImage>"
        "<image>dbId=0</image><image>alt=x</image></p></td></tr></table></p></document>");
    const QString expected = QStringLiteral(
        "<document stringtags=\"1\"><p><IMAGE width=\"1\">dbId=50,alt=Лого</IMAGE><text tag=\"dbId=5\">dbId=5</text></p>"
        "<p><table rows=\"1\"><tr><td><p><HotImage style=\"s\">align=left,dbId=60,class=c</HotImage>"
        "<image>dbId=0</image><image>alt=x</image></p></td></tr></table></p></document>");
    QDomDocument doc;
    QDomElement e = valueElement(doc, QStringLiteral("<?xml version=\"1.0\"?><rvxml version=\"1\">") + body + QStringLiteral("</rvxml>"));
    QStringList map{"5=50", "6=60"};
    QStringList log;
    ScriptedUser user;
    RemapRichTextImages(user.env(), e, *valueAttrib(btText), map, QStringLiteral("Первая"), &log, {}, true);
    EXPECT_EQ(ReadNodeText(e), declaration + QStringLiteral("<rvxml version=\"1\">") + expected + QStringLiteral("</rvxml>"));
    ASSERT_EQ(e.childNodes().size(), 1);
    EXPECT_TRUE(e.firstChild().isCDATASection());
    EXPECT_EQ(log, (QStringList{logHead + QStringLiteral("Обработка текста атрибута Текст"),
                                logHead + QStringLiteral("Обработка текста завершена")}));
    EXPECT_TRUE(user.questions.isEmpty());
}

TEST(RemapRichTextImages, ValuesWithoutMappedPicturesAreNotRewritten)
{
    const QString values[] = {
        QStringLiteral("<rvxml version=\"1\">\n  <document><p><image>dbId=0</image><image>align=left</image></p></document></rvxml>"),
        QStringLiteral("<rvxml><document><p><text>dbId=5</text></p></document></rvxml>"),
        QString(),
    };
    for (const QString &value : values) {
        SCOPED_TRACE(qPrintable(value));
        QDomDocument doc;
        QDomElement e = valueElement(doc, value);
        QStringList map{"5=50"};
        ScriptedUser user;
        RemapRichTextImages(user.env(), e, *valueAttrib(btText), map, QString(), nullptr, {}, true);
        EXPECT_EQ(ReadNodeText(e), value);
    }
    // No element: nothing at all.
    QStringList map;
    QStringList log;
    RemapRichTextImages(ScriptedUser().env(), QDomElement(), *valueAttrib(btText), map, QString(), &log, {}, false);
    EXPECT_TRUE(log.isEmpty());
}

TEST(RemapPictures, UnknownPicturesAreAskedKeptOrAbortTheRun)
{
    const QString unknown = QStringLiteral("Не найден экземпляр изображения с кодом 7 в атрибуте \"Текст\"");
    const struct {
        const char *name;
        bool imageMap;
        bool noDialogs;
        std::vector<bool> answers;
        QString instance;
        bool aborted;
        QString reason;
    } cases[] = {
        {"Yes keeps the old id", false, false, {true}, QString(), false, unknown},
        {"No aborts", false, false, {false}, QStringLiteral("Первая"), true, unknown + QStringLiteral(" экземпляра Первая")},
        {"without dialogs it aborts unasked", false, true, {true}, QString(), true, unknown},
        {"map: Yes keeps the old id", true, false, {true}, QString(), false, unknown},
        {"map: No aborts", true, false, {false}, QString(), true, unknown},
        {"map: without dialogs it aborts unasked", true, true, {}, QStringLiteral("Вторая"), true,
         unknown + QStringLiteral(" экземпляра Вторая")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString value = c.imageMap ? QStringLiteral("<area id=\"1\" image=\"7\"/>\r\n<area id=\"2\" image=\"5\"/>")
                                         : QStringLiteral("<rvxml><document><p><image>dbId=7</image><image>dbId=5</image></p></document></rvxml>");
        QDomDocument doc;
        QDomElement e = valueElement(doc, value);
        QStringList map{"5=50"};
        QStringList log;
        ScriptedUser user{{}, c.answers};
        bool aborted = false;
        try {
            if (c.imageMap)
                RemapImageMapImages(user.env(), e, *valueAttrib(btText), map, c.instance, &log, {}, c.noDialogs);
            else
                RemapRichTextImages(user.env(), e, *valueAttrib(btText), map, c.instance, &log, {}, c.noDialogs);
        } catch (const EImportAbort &abort) {
            aborted = true;
            EXPECT_EQ(abort.Reason(), c.reason);
            // Callers that end an operation silently treat it as the silent abort it is.
            EXPECT_NE(dynamic_cast<const qv::data::SilentAbort *>(&abort), nullptr);
        }
        EXPECT_EQ(aborted, c.aborted);
        EXPECT_EQ(user.questions.size(), c.noDialogs ? 0 : 1);
        if (!c.noDialogs) {
            EXPECT_EQ(user.questions.front(), c.reason + QStringLiteral("\r\nИмпортировать этот экземпляр?"));
        }
        ASSERT_GE(log.size(), 2);
        if (c.aborted) {
            EXPECT_EQ(log.at(1), logHead + c.reason);
            EXPECT_EQ(ReadNodeText(e), value) << "an aborted value is left as it was";
        } else {
            EXPECT_EQ(log.at(1), logHead + QStringLiteral("Предупреждение: ") + c.reason + QStringLiteral(", оставлен прежний код"));
            const QString text = ReadNodeText(e);
            EXPECT_TRUE(text.contains(c.imageMap ? QStringLiteral("image=\"7\"") : QStringLiteral("dbId=7")));
            EXPECT_TRUE(text.contains(c.imageMap ? QStringLiteral("image=\"50\"") : QStringLiteral("dbId=50")));
        }
    }
}

TEST(RemapRichTextImages, BinaryValuesBecomeWindows1251WithReferences)
{
    const QString source = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?><rvxml version=\"1\"><document><p>"
                                          "<text>Привет &#128512;</text><image>dbId=5</image></p></document></rvxml>");
    const QByteArray bytes = qv::xml::XmlEncoding(qv::xml::XmlEncoding::Windows1251).encode(source);
    QDomDocument doc;
    QDomElement e = valueElement(doc, QString::fromLatin1(bytes.toBase64()));
    QStringList map{"5=50"};
    RemapRichTextImages(ScriptedUser().env(), e, *valueAttrib(btBlob), map, QString(), nullptr, {}, true);
    const QByteArray out = QByteArray::fromBase64(ReadNodeText(e).toLatin1());
    const QByteArray expected = qv::xml::XmlEncoding(qv::xml::XmlEncoding::Windows1251).encode(
        declaration + QStringLiteral("<rvxml version=\"1\"><document><p><text>Привет &#128512;</text><image>dbId=50</image></p>"
                                     "</document></rvxml>"));
    EXPECT_EQ(out, expected);
}

TEST(RemapRichTextImages, BadDocumentsRaiseTheCheckError)
{
    const QString values[] = {
        QStringLiteral("<rvxml><document>"),
        QStringLiteral("not xml"),
        // The parser takes characters in names that the writer cannot write.
        QStringLiteral("<rvxml><p a\x0F" "b=\"1\"><image>dbId=5</image></p></rvxml>"),
        QStringLiteral("<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><rvxml><image>dbId=&x;</image></rvxml>"),
    };
    for (const QString &value : values) {
        SCOPED_TRACE(qPrintable(value));
        QDomDocument doc;
        QDomElement e = valueElement(doc, value);
        QStringList map{"5=50"};
        EXPECT_THROW(RemapRichTextImages(ScriptedUser().env(), e, *valueAttrib(btText), map, QString(), nullptr, {}, true),
                     ECheckError);
        EXPECT_EQ(ReadNodeText(e), value);
    }
}

namespace {

// The areas of a map text: element name and attributes sorted by name, one string per area.
QStringList areasOf(const QString &text)
{
    QDomDocument doc;
    EXPECT_TRUE(bool(doc.setContent(QStringLiteral("<m>") + text + QStringLiteral("</m>"))));
    QStringList out;
    for (QDomElement a = doc.documentElement().firstChildElement(); !a.isNull(); a = a.nextSiblingElement()) {
        QStringList attributes;
        const QDomNamedNodeMap map = a.attributes();
        for (int i = 0; i < map.size(); ++i)
            attributes.append(map.item(i).nodeName() + u'=' + map.item(i).nodeValue());
        attributes.sort();
        out.append(a.tagName() + u' ' + attributes.join(u' '));
    }
    return out;
}

} // namespace

TEST(RemapImageMapImages, AreasAreRewrittenOnlyWhenAnIdChanged)
{
    const struct {
        const char *name;
        QString value;
        QStringList expected;  // empty: the value is left as it was
    } cases[] = {
        {"mapped areas, an area without image kept",
         QStringLiteral("<area shape=\"rect\" coords=\"0,0,9,9\" id=\"1\" image=\"5\" href=\"a.htm\"/>\r\n<area shape=\"circle\" id=\"2\"/>"),
         {"area coords=0,0,9,9 href=a.htm id=1 image=50 shape=rect", "area id=2 shape=circle"}},
        {"no area with an image", QStringLiteral("<area id=\"1\"/>\r\n<area id=\"2\" image=\"0\" alt=\"x\"/>"), {}},
        {"an empty map", QString(), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDomDocument doc;
        QDomElement e = valueElement(doc, c.value);
        QStringList map{"5=50"};
        QStringList log;
        RemapImageMapImages(ScriptedUser().env(), e, *valueAttrib(btText, "Карта"), map, QString(), &log, {}, true);
        const QString text = ReadNodeText(e);
        if (c.expected.isEmpty()) {
            EXPECT_EQ(text, c.value);
        } else {
            EXPECT_EQ(areasOf(text), c.expected);
            // One area a line, every line ended by CR LF, no declaration and no enclosing element.
            EXPECT_EQ(text.count(QStringLiteral("\r\n")), c.expected.size());
            EXPECT_TRUE(text.endsWith(QStringLiteral("/>\r\n")));
            EXPECT_TRUE(text.startsWith(QStringLiteral("<area ")));
        }
        ASSERT_FALSE(log.isEmpty());
        EXPECT_EQ(log.front(), logHead + QStringLiteral("Обработка карты изображения атрибута Карта"));
        EXPECT_EQ(log.size(), c.expected.isEmpty() ? 1 : 2);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(log.back(), logHead + QStringLiteral("Обработка карты изображения завершена"));
        }
    }
    // A value that closes the wrapping element is no map; nor is one with a character XML cannot carry.
    for (const QString &bad : {QStringLiteral("</MAP><MAP><area image=\"5\"/>"),
                               QStringLiteral("<area a\uFFFD\x0F" "b=\"1\" image=\"5\"/>")}) {
        QDomDocument doc;
        QDomElement e = valueElement(doc, bad);
        QStringList map{"5=50"};
        EXPECT_THROW(RemapImageMapImages(ScriptedUser().env(), e, *valueAttrib(btText), map, QString(), nullptr, {}, true),
                     ECheckError);
        EXPECT_EQ(ReadNodeText(e), bad);
    }
}

TEST(ImportRemapServices, TheHooksRunTheRoutines)
{
    const TNeighbourServices saved = NeighbourServices();
    RegisterImportRemapServices();
    QDomDocument doc;
    QDomElement links = linkElement(doc, {"5", "6"});
    QStringList map{"5=50"};
    QStringList log;
    EXPECT_TRUE(::ResolveDerivedLinks(links, authorLink(), map, &log, 7, QString(), QString(), {}, {}, true));
    EXPECT_EQ(linksOf(links), QStringList{"50"});
    EXPECT_EQ(log.size(), 1);
    QDomDocument doc2;
    QDomElement text = valueElement(doc2, QStringLiteral("<rvxml><image>dbId=5</image><image>dbId=9</image></rvxml>"));
    EXPECT_THROW(::RemapRichTextImages(text, *valueAttrib(btText), map, QString(), nullptr, {}, true), EImportAbort);
    QDomDocument doc3;
    QDomElement area = valueElement(doc3, QStringLiteral("<area image=\"5\"/>"));
    ::RemapImageMapImages(area, *valueAttrib(btText), map, QString(), nullptr, {}, true);
    EXPECT_EQ(ReadNodeText(area), QStringLiteral("<area image=\"50\"/>\r\n"));
    NeighbourServices() = saved;
}
