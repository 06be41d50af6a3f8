// The services of the parts above the shell: every hook left empty raises a message naming its service
// and part; a filled hook is called with the arguments as given; a part that announces itself but leaves
// a hook empty is found at start-up.

#include "platform/core/exception.h"
#include "qel_common/basetypemodel/tbaseattrib.h"
#include "qel_common/basetypemodel/tderivedattrib.h"
#include "shell/datamodule/neighbourservices.h"

#include <QDomDocument>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The hooks as they were before the test, put back after it.
class NeighbourServicesTest : public ::testing::Test {
protected:
    // SetUp keeps the current hook table in saved and then assigns a default-constructed
    // TNeighbourServices through the reference that NeighbourServices() returns, so each test
    // starts with every hook empty.
    void SetUp() override { saved = NeighbourServices(); NeighbourServices() = TNeighbourServices{}; }
    // Putting saved back stops hooks filled by one test from staying filled in later tests.
    void TearDown() override { NeighbourServices() = saved; }
    TNeighbourServices saved;
};

TEST_F(NeighbourServicesTest, EmptyHooksRaiseTheirMessages)
{
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("a"));
    QStringList idMap;
    TChosenInstances chosen;
    int id = 0;
    const TBaseAttrib attrib(1, 7, QStringLiteral("a"), QString(), true, QStringLiteral("a"), QVariant());
    const TDerivedAttrib link(1, 1, 2, 0, QStringLiteral("d"), QString(), QStringLiteral("d"), QStringLiteral("t"), 0);
    // Each case pairs a service name with the part its message must name and a call that reaches
    // the free function with placeholder arguments.
    const struct {
        const char *service;
        QString part;
        std::function<void()> call;
    } cases[] = {
        {"ShowInstanceCardModal", ProgramPart::Cards, [] { ShowInstanceCardModal(1, 2, nullptr, false); }},
        {"SelectInstances", ProgramPart::Browse,
         [&] { SelectInstances(0, QString(), QString(), chosen, 1, false, false, 0); }},
        {"SelectOneInstance", ProgramPart::Browse, [&] { SelectOneInstance(0, QString(), QString(), 1, id); }},
        {"ShowInstanceVersions", ProgramPart::Browse, [] { ShowInstanceVersions(1); }},
        {"ShowInstanceDepends", ProgramPart::Browse, [] { ShowInstanceDepends(1, QStringLiteral("x")); }},
        {"ResolveDerivedLinks", ProgramPart::Browse,
         [&] { ResolveDerivedLinks(node, link, idMap, nullptr, 1, QString(), QString(), {}, {}, true); }},
        {"RemapRichTextImages", ProgramPart::Browse,
         [&] { RemapRichTextImages(node, attrib, idMap, QString(), nullptr, {}, true); }},
        {"RemapImageMapImages", ProgramPart::Browse,
         [&] { RemapImageMapImages(node, attrib, idMap, QString(), nullptr, {}, true); }},
        {"LoadRVStyle", ProgramPart::RichText, [] { LoadRVStyle(nullptr, QString(), nullptr); }},
        {"EditRichText", ProgramPart::RichText, [] { EditRichText({}); }},
        {"ShowInstancePreview", ProgramPart::Browse, [] { ShowInstancePreview(1); }},
        {"CreatePictureFrame", ProgramPart::Cards, [] { CreatePictureFrame(nullptr); }},
    };
    // The case count must equal the size of NeighbourServiceList(), so a service added to the list
    // without a case here fails this assertion before any call is made.
    ASSERT_EQ(std::size(cases), static_cast<std::size_t>(NeighbourServiceList().size())) << "a service without a case";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.service);
        try {
            c.call();
            // Reached only when the call returns normally, which means the empty hook raised
            // nothing.
            ADD_FAILURE() << "no failure";
        } catch (const qv::Exception &e) {
            // The expected message puts the service name, read as Latin-1, into %1 and the part
            // into %2.
            EXPECT_EQ(e.message(), QStringLiteral("Служба \"%1\" недоступна: часть программы \"%2\" не подключена")
                                       .arg(QString::fromLatin1(c.service), c.part));
        }
    }
}

TEST_F(NeighbourServicesTest, AFilledHookIsCalledWithTheArguments)
{
    // The hook writes bt + type into the out-parameter and returns whether the caption matches, so
    // arguments 3 and 4 give id 7 and "Выбор" gives true; this proves the arguments and the
    // reference reach the hook unchanged.
    NeighbourServices().SelectOneInstance = [](int bt, const QString &caption, const QString &, int type, int &id) {
        id = bt + type;
        return caption == QStringLiteral("Выбор");
    };
    int id = 0;
    EXPECT_TRUE(SelectOneInstance(3, QStringLiteral("Выбор"), QString(), 4, id));
    EXPECT_EQ(id, 7);
    // The hook appends to the list it receives by reference and returns 1, so both the returned
    // count and the caller's list are checked.
    NeighbourServices().SelectInstances = [](int, const QString &, const QString &, TChosenInstances &list, int,
                                             bool, bool, int) {
        list.append({QStringLiteral("Первый"), 5});
        return 1;
    };
    TChosenInstances chosen;
    EXPECT_EQ(SelectInstances(0, QString(), QString(), chosen, 1, true, true, 0), 1);
    EXPECT_EQ(chosen, (TChosenInstances{{QStringLiteral("Первый"), 5}}));
}

TEST_F(NeighbourServicesTest, AnAnnouncedPartMustFillEveryHookOfItsOwn)
{
    // Only RichText is announced, so UnfilledNeighbourServices() lists exactly its two empty
    // hooks, in this order, and no hook of any part that is not announced.
    AnnounceProgramPart(ProgramPart::RichText);
    EXPECT_EQ(UnfilledNeighbourServices(), (QStringList{QStringLiteral("LoadRVStyle"), QStringLiteral("EditRichText")}));
    // Once both RichText hooks are filled, nothing is reported as unfilled.
    NeighbourServices().LoadRVStyle = [](QObject *, const QString &, QWidget *) {};
    NeighbourServices().EditRichText = [](const TEditRichTextRequest &) { return true; };
    EXPECT_TRUE(UnfilledNeighbourServices().isEmpty());
    EXPECT_TRUE(AnnouncedProgramParts().contains(ProgramPart::RichText));
}

} // namespace
