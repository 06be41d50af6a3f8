// The card control registry: the lists and defaults that the fixed registration table gives whatever
// order the classes register in, exact-class tests, the separate list of data-aware controls, removal,
// refusals, and the same lists published to the common library's registry.

#include "cards/framework/cardslibrary.h"
#include "cards/framework/controlclassrows.h"
#include "cards/framework/dbcontrolclasses.h"
#include "cards/framework/ecarderror.h"
#include "cards/framework/tzrcardproperties.h"
#include "cards/moderation/zrchangeusertree.h"
#include "cards/moderation/zrconferencetree.h"
#include "cards/moderation/zrforumtree.h"
#include "cards/moderation/zrmessagetree.h"
#include "cards/moderation/zrpagetree.h"
#include "cards/moderation/zrquesttree.h"
#include "cards/moderation/zrtopictree.h"
#include "cards/framework/tzrcontrolclasses.h"
#include "platform/component/classregistry.h"
#include "qel_common/cardcontrols/attributecontrolregistry.h"
#include "registrystandins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Pairs a class name with a function that registers that class through
// zrobj::RegisterControlClass. Keeping registrations as values lets registerAll shuffle them and
// run them in any order.
struct StandInRegistration {
    const char *Name;
    void (*Register)();
};

// Builds the list once in a function-local static and returns it by reference. registerAll copies
// it before shuffling, so the shared order never changes between tests. It holds 65 entries, one
// per class name, while the registration table has 66 rows. A single RegisterControlClass call for
// TZRHugeMemoControl places it in both the text and the string list, as
// ARepeatedClassKeepsItsFirstPlace checks.
const std::vector<StandInRegistration> &standInRegistrations()
{
    static const std::vector<StandInRegistration> all{
        {"TZRSimpleGraphicControl", [] { zrobj::RegisterControlClass<standin::TZRSimpleGraphicControl>(); }},
        {"TZRMRUControl", [] { zrobj::RegisterControlClass<standin::TZRMRUControl>(); }},
        {"TZRDerivedComboControl", [] { zrobj::RegisterControlClass<standin::TZRDerivedComboControl>(); }},
        {"TZRPascalScript", [] { zrobj::RegisterControlClass<standin::TZRPascalScript>(); }},
        {"TZRDerivedTextControl", [] { zrobj::RegisterControlClass<standin::TZRDerivedTextControl>(); }},
        {"TZRDerivedGridControl", [] { zrobj::RegisterControlClass<standin::TZRDerivedGridControl>(); }},
        {"TZRDerivedFileControl", [] { zrobj::RegisterControlClass<standin::TZRDerivedFileControl>(); }},
        {"TZRNumControl", [] { zrobj::RegisterControlClass<standin::TZRNumControl>(); }},
        {"TZRCalcControl", [] { zrobj::RegisterControlClass<standin::TZRCalcControl>(); }},
        {"TZRHugeMemoControl", [] { zrobj::RegisterControlClass<standin::TZRHugeMemoControl>(); }},
        {"TZRBlobControl", [] { zrobj::RegisterControlClass<standin::TZRBlobControl>(); }},
        {"TZRDateControl", [] { zrobj::RegisterControlClass<standin::TZRDateControl>(); }},
        {"TZRDateTimeControl", [] { zrobj::RegisterControlClass<standin::TZRDateTimeControl>(); }},
        {"TZRBoolControl", [] { zrobj::RegisterControlClass<standin::TZRBoolControl>(); }},
        {"TZRTextControl", [] { zrobj::RegisterControlClass<standin::TZRTextControl>(); }},
        {"TZRMemoControl", [] { zrobj::RegisterControlClass<standin::TZRMemoControl>(); }},
        {"TZRColorControl", [] { zrobj::RegisterControlClass<standin::TZRColorControl>(); }},
        {"TZRHyperLinkControl", [] { zrobj::RegisterControlClass<standin::TZRHyperLinkControl>(); }},
        {"TZRLabelControl", [] { zrobj::RegisterControlClass<standin::TZRLabelControl>(); }},
        {"TZRRVXMLControl", [] { zrobj::RegisterControlClass<standin::TZRRVXMLControl>(); }},
        {"TZRRVStyleControl", [] { zrobj::RegisterControlClass<standin::TZRRVStyleControl>(); }},
        {"TZRXMLSynControl", [] { zrobj::RegisterControlClass<standin::TZRXMLSynControl>(); }},
        {"TZRSQLSynControl", [] { zrobj::RegisterControlClass<standin::TZRSQLSynControl>(); }},
        {"TZRHTMLSynControl", [] { zrobj::RegisterControlClass<standin::TZRHTMLSynControl>(); }},
        {"TZRCSSSynControl", [] { zrobj::RegisterControlClass<standin::TZRCSSSynControl>(); }},
        {"TZRPerlSynControl", [] { zrobj::RegisterControlClass<standin::TZRPerlSynControl>(); }},
        {"TZRPHPSynControl", [] { zrobj::RegisterControlClass<standin::TZRPHPSynControl>(); }},
        {"TZRJScriptSynControl", [] { zrobj::RegisterControlClass<standin::TZRJScriptSynControl>(); }},
        {"TZRVBScriptSynControl", [] { zrobj::RegisterControlClass<standin::TZRVBScriptSynControl>(); }},
        {"TZRVBSynControl", [] { zrobj::RegisterControlClass<standin::TZRVBSynControl>(); }},
        {"TZRJavaSynControl", [] { zrobj::RegisterControlClass<standin::TZRJavaSynControl>(); }},
        {"TZRCPPSynControl", [] { zrobj::RegisterControlClass<standin::TZRCPPSynControl>(); }},
        {"TZRPasSynControl", [] { zrobj::RegisterControlClass<standin::TZRPasSynControl>(); }},
        {"TZRPythonSynControl", [] { zrobj::RegisterControlClass<standin::TZRPythonSynControl>(); }},
        {"TZRFlashControl", [] { zrobj::RegisterControlClass<standin::TZRFlashControl>(); }},
        {"TZROLEControl", [] { zrobj::RegisterControlClass<standin::TZROLEControl>(); }},
        {"TZRImageMapControl", [] { zrobj::RegisterControlClass<standin::TZRImageMapControl>(); }},
        {"TZRRemoteDataControl", [] { zrobj::RegisterControlClass<standin::TZRRemoteDataControl>(); }},
        {"TZRDerivedQueryControl", [] { zrobj::RegisterControlClass<standin::TZRDerivedQueryControl>(); }},
        {"TZRSpeedButton", [] { zrobj::RegisterControlClass<standin::TZRSpeedButton>(); }},
        {"TZRSimpleButton", [] { zrobj::RegisterControlClass<standin::TZRSimpleButton>(); }},
        {"TZRBitButton", [] { zrobj::RegisterControlClass<standin::TZRBitButton>(); }},
        {"TZRStandardTextControl", [] { zrobj::RegisterControlClass<standin::TZRStandardTextControl>(); }},
        {"TZRStandardDateControl", [] { zrobj::RegisterControlClass<standin::TZRStandardDateControl>(); }},
        {"TZRStandardDerivedControl", [] { zrobj::RegisterControlClass<standin::TZRStandardDerivedControl>(); }},
        {"TZRCardProperties", [] { zrobj::RegisterControlClass<::TZRCardProperties>(); }},
        {"TZRForumControl", [] { zrobj::RegisterControlClass<::TZRForumControl>(); }},
        {"TZRConferenceControl", [] { zrobj::RegisterControlClass<::TZRConferenceControl>(); }},
        {"TZRUserControl", [] { zrobj::RegisterControlClass<::TZRUserControl>(); }},
        {"TZRTopicsModerateControl", [] { zrobj::RegisterControlClass<::TZRTopicsModerateControl>(); }},
        {"TZRMessagesModerateControl", [] { zrobj::RegisterControlClass<::TZRMessagesModerateControl>(); }},
        {"TZRQuestionsModerateControl", [] { zrobj::RegisterControlClass<::TZRQuestionsModerateControl>(); }},
        {"TZRUserChangeControl", [] { zrobj::RegisterControlClass<::TZRUserChangeControl>(); }},
        {"TZRStaticPageControl", [] { zrobj::RegisterControlClass<::TZRStaticPageControl>(); }},
        {"TZRDerivedMetadataControl", [] { zrobj::RegisterControlClass<standin::TZRDerivedMetadataControl>(); }},
        {"TZRDBTextControl", [] { zrobj::RegisterControlClass<standin::TZRDBTextControl>(); }},
        {"TZRDBDateControl", [] { zrobj::RegisterControlClass<standin::TZRDBDateControl>(); }},
        {"TZRDBTimeControl", [] { zrobj::RegisterControlClass<standin::TZRDBTimeControl>(); }},
        {"TZRDBVocControl", [] { zrobj::RegisterControlClass<standin::TZRDBVocControl>(); }},
        {"TZRDBMemoControl", [] { zrobj::RegisterControlClass<standin::TZRDBMemoControl>(); }},
        {"TZRDBCheckBox", [] { zrobj::RegisterControlClass<standin::TZRDBCheckBox>(); }},
        {"TZRDBComboControl", [] { zrobj::RegisterControlClass<standin::TZRDBComboControl>(); }},
        {"TZRDBVocComboControl", [] { zrobj::RegisterControlClass<standin::TZRDBVocComboControl>(); }},
        {"TZRLookupGrid", [] { zrobj::RegisterControlClass<standin::TZRLookupGrid>(); }},
        {"TZRLookupCombo", [] { zrobj::RegisterControlClass<standin::TZRLookupCombo>(); }},
    };
    return all;
}

// Maps each meta-object to the name the component class registry knows it by, keeping the order. A
// list from the registry can then be compared with an expected QStringList in one EXPECT_EQ, and a
// mismatch prints readable names instead of pointers.
QStringList namesOf(const QList<const QMetaObject *> &classes)
{
    QStringList names;
    for (const QMetaObject *c : classes)
        names << qv::ClassRegistry::className(*c);
    return names;
}

// The thirteen Syn controls, in this order. They form one block inside both the text list and the
// string list, so both expectations splice in this same list.
const QStringList kCodeControls{"TZRXMLSynControl",   "TZRSQLSynControl",    "TZRHTMLSynControl",     "TZRCSSSynControl",
                                "TZRPerlSynControl",  "TZRPHPSynControl",    "TZRJScriptSynControl", "TZRVBScriptSynControl",
                                "TZRVBSynControl",    "TZRJavaSynControl",   "TZRCPPSynControl",     "TZRPasSynControl",
                                "TZRPythonSynControl"};

// The lists the registration table must give, first class = default control.
struct ExpectedLists {
    // Indexed by base type code 0 to 6, the same codes the tests loop over. Each list is in table
    // order, and its front is the class the default getter must return.
    std::array<QStringList, 7> attributes;
    // Indexed by derived-control kind, 0 or 1, as GetDerivedControlClasses takes it.
    std::array<QStringList, 2> derived;
    QStringList cards;
    QStringList scripts;
    // The data-aware controls, read through GetDBControlClasses rather than any attribute or
    // derived list.
    QStringList db;
};

// Fills each attribute list by its base type constant rather than a raw index, so every list lands
// at its code whatever number the constant has.
ExpectedLists expectedLists()
{
    ExpectedLists e;
    e.attributes[btFloat] = {"TZRNumControl", "TZRCalcControl", "TZRTextControl", "TZRLabelControl", "TZRStandardTextControl"};
    e.attributes[btDate] = {"TZRDateControl",  "TZRDateTimeControl",     "TZRTextControl",
                            "TZRLabelControl", "TZRStandardTextControl", "TZRStandardDateControl"};
    e.attributes[btBool] = {"TZRBoolControl"};
    e.attributes[btBlob] = {"TZRSimpleGraphicControl", "TZRBlobControl", "TZRFlashControl", "TZROLEControl", "TZRImageMapControl"};
    // The integer list is the float list copied, so both codes offer the same controls with
    // TZRNumControl as default.
    e.attributes[btInt] = e.attributes[btFloat];
    // Text and string lists share the kCodeControls block but differ around it. The text list
    // starts with TZRHugeMemoControl and puts TZRRemoteDataControl before TZRStandardTextControl.
    // The string list starts with TZRMRUControl, carries the colour and link controls, and has
    // TZRHugeMemoControl fourth instead of first.
    e.attributes[btText] = QStringList{"TZRHugeMemoControl", "TZRTextControl", "TZRMemoControl", "TZRLabelControl",
                                       "TZRRVXMLControl", "TZRRVStyleControl"}
                           + kCodeControls + QStringList{"TZROLEControl", "TZRRemoteDataControl", "TZRStandardTextControl"};
    e.attributes[btString] = QStringList{"TZRMRUControl",      "TZRTextControl",      "TZRMemoControl",
                                         "TZRHugeMemoControl", "TZRColorControl",     "TZRHyperLinkControl",
                                         "TZRLabelControl",    "TZRRVXMLControl",     "TZRRVStyleControl"}
                             + kCodeControls + QStringList{"TZROLEControl", "TZRStandardTextControl"};
    // Kind 0 ends with TZRLookupCombo and kind 1 with TZRLookupGrid. TestsTakeTheExactClass relies
    // on this split when it asks for TZRLookupGrid under both kinds.
    e.derived[0] = {"TZRDerivedComboControl", "TZRDerivedTextControl", "TZRStandardDerivedControl", "TZRLookupCombo"};
    e.derived[1] = {"TZRDerivedGridControl", "TZRDerivedFileControl", "TZRDerivedQueryControl", "TZRDerivedMetadataControl",
                    "TZRLookupGrid"};
    e.cards = {"TZRSpeedButton", "TZRSimpleButton", "TZRBitButton"};
    e.scripts = {"TZRPascalScript"};
    e.db = {"TZRDBTextControl", "TZRDBDateControl",  "TZRDBTimeControl",  "TZRDBVocControl",
            "TZRDBMemoControl", "TZRDBCheckBox",     "TZRDBComboControl", "TZRDBVocComboControl"};
    return e;
}

// Every test here starts and ends with both the control lists and the data-aware list empty.
// Classes are added only by what the test itself registers.
class ControlClassRegistry : public ::testing::Test {
protected:
    // RegisterCardsLibrary runs before the clearing, so whatever it sets up stays while the two
    // lists are emptied. The Clear calls drop classes that earlier tests in the same program left
    // registered.
    void SetUp() override
    {
        RegisterCardsLibrary();
        zrobj::ControlClasses().Clear();
        zrobj::ClearDBControlClasses();
    }
    // Clears again so classes registered here are not seen by tests of other files that run
    // afterwards in the same program.
    void TearDown() override
    {
        zrobj::ControlClasses().Clear();
        zrobj::ClearDBControlClasses();
    }

    // Registers every class of the table in an order fixed by the seed. std::mt19937 is fully
    // specified, so a seed shown by SCOPED_TRACE gives the same engine output on every run. The
    // permutation std::shuffle draws from it may still differ between standard libraries. The
    // shuffle works on a copy, leaving the static list untouched.
    static void registerAll(unsigned seed)
    {
        std::vector<StandInRegistration> order = standInRegistrations();
        std::mt19937 random(seed);
        std::shuffle(order.begin(), order.end(), random);
        for (const StandInRegistration &r : order)
            r.Register();
    }
};

} // namespace

// Checks the table itself: rows are numbered 1 to 66 with no gap or repeat, and index 16, which is
// row 17, is TZRHugeMemoControl with both btString and btText codes.
TEST_F(ControlClassRegistry, TheTableHasTheSixtySixRowsInOrder)
{
    const QList<TZRClassRow> &rows = ControlClassRows();
    ASSERT_EQ(rows.size(), 66);
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows.at(i).Row, i + 1);
    EXPECT_STREQ(rows.at(16).ClassName, "TZRHugeMemoControl");
    EXPECT_EQ(rows.at(16).Codes, (QList<TBaseType>{btString, btText}));
}

// Four seeds give four registration orders, and each must yield exactly the expected lists and
// defaults. This shows that list order comes from table rows, not from the order of the calls.
TEST_F(ControlClassRegistry, AnyRegistrationOrderGivesTheTablesLists)
{
    const ExpectedLists e = expectedLists();
    for (const unsigned seed : {1u, 7u, 1234u, 98765u}) {
        SCOPED_TRACE(seed);
        // The fixture clears only once per test, so each seed clears again here. Otherwise the
        // second seed would register on top of the first seed's classes.
        zrobj::ControlClasses().Clear();
        zrobj::ClearDBControlClasses();
        registerAll(seed);
        for (int code = 0; code < 7; ++code) {
            SCOPED_TRACE(code);
            EXPECT_EQ(namesOf(zrobj::GetAttributeControlClasses(code)), e.attributes[size_t(code)]);
            // With every class registered, the default for each code is the front of its expected
            // list. None of the seven lists is empty, so front() is always valid here.
            EXPECT_EQ(qv::ClassRegistry::className(*zrobj::GetDefaultAttributeControl(code)), e.attributes[size_t(code)].front());
        }
        for (int kind = 0; kind < 2; ++kind) {
            EXPECT_EQ(namesOf(zrobj::GetDerivedControlClasses(kind)), e.derived[size_t(kind)]);
            EXPECT_EQ(qv::ClassRegistry::className(*zrobj::GetDefaultDerivedControl(kind)), e.derived[size_t(kind)].front());
        }
        EXPECT_EQ(namesOf(zrobj::GetCardControlClasses()), e.cards);
        EXPECT_EQ(namesOf(zrobj::GetScriptClasses()), e.scripts);
        // The data-aware list must come out in its own table order too, whatever the shuffle did.
        EXPECT_EQ(namesOf(zrobj::GetDBControlClasses()), e.db);
    }
}

// Registers everything, then gathers every name that appears in any attribute, derived, card or
// script list into one list, to be checked against the class registry below.
TEST_F(ControlClassRegistry, ClassesOnlyForLayoutsStandInNoList)
{
    registerAll(3);
    QStringList listed;
    for (int code = 0; code < 7; ++code)
        listed << namesOf(zrobj::GetAttributeControlClasses(code));
    for (int kind = 0; kind < 2; ++kind)
        listed << namesOf(zrobj::GetDerivedControlClasses(kind));
    listed << namesOf(zrobj::GetCardControlClasses()) << namesOf(zrobj::GetScriptClasses());
    // These three classes must be in the component class registry, so a layout naming them can be
    // read, yet absent from every list. CardClass must also find each one by name without
    // throwing.
    for (const QString &name : QStringList{"TZRCardProperties", "TZRForumControl", "TZRStaticPageControl"}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(qv::ClassRegistry::isRegistered(name));
        EXPECT_FALSE(listed.contains(name));
        EXPECT_NO_THROW(CardClass(name));
    }
    // The data-aware controls stay out of the class registry.
    EXPECT_FALSE(qv::ClassRegistry::isRegistered(QStringLiteral("TZRDBTextControl")));
    // Every listed class can be read back from a layout.
    for (const QString &name : listed)
        EXPECT_TRUE(qv::ClassRegistry::isRegistered(name)) << name.toStdString();
}

TEST_F(ControlClassRegistry, ARepeatedClassKeepsItsFirstPlace)
{
    // Row 17 registers TZRHugeMemoControl for btString and btText again; the text list keeps row 10's place.
    zrobj::RegisterControlClass<standin::TZRMemoControl>();
    zrobj::RegisterControlClass<standin::TZRTextControl>();
    // Registered last of the three, TZRHugeMemoControl still comes first in the text list and
    // after TZRMemoControl in the string list. That is table order, not call order.
    zrobj::RegisterControlClass<standin::TZRHugeMemoControl>();
    EXPECT_EQ(namesOf(zrobj::GetAttributeControlClasses(btText)),
              (QStringList{"TZRHugeMemoControl", "TZRTextControl", "TZRMemoControl"}));
    EXPECT_EQ(namesOf(zrobj::GetAttributeControlClasses(btString)),
              (QStringList{"TZRTextControl", "TZRMemoControl", "TZRHugeMemoControl"}));
    // A second registration of a class already listed is ignored: the text list stays at three
    // entries with no duplicate.
    zrobj::RegisterControlClass<standin::TZRHugeMemoControl>();
    EXPECT_EQ(zrobj::GetAttributeControlClasses(btText).size(), 3);
}

// With nothing registered, defaults are nullptr rather than throwing, and the bool list is empty.
TEST_F(ControlClassRegistry, MissingClassesLeaveTheFirstExistingAsDefault)
{
    EXPECT_EQ(zrobj::GetDefaultAttributeControl(btBool), nullptr);
    EXPECT_EQ(zrobj::GetDefaultDerivedControl(1), nullptr);
    EXPECT_TRUE(zrobj::GetAttributeControlClasses(btBool).isEmpty());
    // Of the float list only TZRLabelControl and TZRStandardTextControl exist so far. The default
    // is therefore TZRLabelControl, the earlier of the two in the expected float list.
    zrobj::RegisterControlClass<standin::TZRLabelControl>();
    zrobj::RegisterControlClass<standin::TZRStandardTextControl>();
    EXPECT_EQ(zrobj::GetDefaultAttributeControl(btFloat), &standin::TZRLabelControl::staticMetaObject);
    // TZRNumControl stands ahead of both in that list, so registering it takes over the default
    // even though it came last.
    zrobj::RegisterControlClass<standin::TZRNumControl>();
    EXPECT_EQ(zrobj::GetDefaultAttributeControl(btFloat), &standin::TZRNumControl::staticMetaObject);
    // Registering float controls leaves other codes alone; bool still has no default.
    EXPECT_EQ(zrobj::GetDefaultAttributeControl(btBool), nullptr);
}

// Membership compares meta-objects exactly. TZRTextControlDescendant is refused although it
// inherits from a listed class. A null class, and a code of 9 outside 0 to 6, return false instead
// of failing.
TEST_F(ControlClassRegistry, TestsTakeTheExactClass)
{
    registerAll(11);
    EXPECT_FALSE(zrobj::IsAttributeControlClass(btBool, &standin::TZRTextControl::staticMetaObject));
    EXPECT_TRUE(zrobj::IsAttributeControlClass(btString, &standin::TZRTextControl::staticMetaObject));
    EXPECT_FALSE(zrobj::IsAttributeControlClass(btString, &standin::TZRTextControlDescendant::staticMetaObject));
    EXPECT_FALSE(zrobj::IsAttributeControlClass(btString, nullptr));
    // TZRLookupGrid belongs only to kind 1, matching the expected derived lists, so asking under
    // kind 0 gives false.
    EXPECT_TRUE(zrobj::IsDerivedControlClass(1, &standin::TZRLookupGrid::staticMetaObject));
    EXPECT_FALSE(zrobj::IsDerivedControlClass(0, &standin::TZRLookupGrid::staticMetaObject));
    EXPECT_FALSE(zrobj::IsDerivedControlClass(1, &standin::StandInMultipleLinks::staticMetaObject));
    EXPECT_FALSE(zrobj::IsAttributeControlClass(9, &standin::TZRTextControl::staticMetaObject));
}

// Unregistering removes a class from its list and from the component class registry. For scripts
// it also empties the common library's list through ::GetScriptClasses. The remaining buttons keep
// their table order.
TEST_F(ControlClassRegistry, RemovedButtonsAndScriptsLeaveTheClassRegistry)
{
    registerAll(5);
    zrobj::UnregisterCardControl(standin::TZRSimpleButton::staticMetaObject);
    zrobj::UnregisterScriptClass(standin::TZRPascalScript::staticMetaObject);
    EXPECT_EQ(namesOf(zrobj::GetCardControlClasses()), (QStringList{"TZRSpeedButton", "TZRBitButton"}));
    EXPECT_TRUE(zrobj::GetScriptClasses().isEmpty());
    EXPECT_FALSE(qv::ClassRegistry::isRegistered(QStringLiteral("TZRSimpleButton")));
    EXPECT_FALSE(qv::ClassRegistry::isRegistered(QStringLiteral("TZRPascalScript")));
    EXPECT_TRUE(::GetScriptClasses().isEmpty());
}

// Every call below must throw ECardError. StandInSingleLink is refused as an attribute control,
// TZRTextControl as a derived control or a script, and base type 7 lies outside the codes 0 to 6.
TEST_F(ControlClassRegistry, RefusesClassesOfTheWrongKindOrOutsideTheTable)
{
    const zrobj::Factory none;
    EXPECT_THROW(zrobj::RegisterAttributeControl(standin::StandInSingleLink::staticMetaObject, none, {btString}, 1), ECardError);
    EXPECT_THROW(zrobj::RegisterDerivedControl(standin::TZRTextControl::staticMetaObject, none, 1), ECardError);
    EXPECT_THROW(zrobj::RegisterScriptClass(standin::TZRTextControl::staticMetaObject, none, 1), ECardError);
    EXPECT_THROW(zrobj::RegisterAttributeControl(standin::TZRTextControl::staticMetaObject, none, {TBaseType(7)}, 1), ECardError);
    // A class with no row of its own is refused by the template path as well. The message names
    // the class, so its exact text is compared.
    try {
        zrobj::RegisterControlClass<standin::TZRTextControlDescendant>();
        FAIL() << "a class outside the table was registered";
    } catch (const ECardError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Класс \"TZRTextControlDescendant\" не предусмотрен таблицей регистрации элементов карточки"));
    }
    // None of the refused calls left anything behind, not even TZRTextControl from the calls with
    // a wrong kind or code.
    EXPECT_TRUE(zrobj::GetAttributeControlClasses(btString).isEmpty());
}

// With one set of registrations, the common library's global getters must return the same lists as
// the zrobj ones. That library's default for btString is TZRMRUControl, the front of the expected
// string list.
TEST_F(ControlClassRegistry, TheCommonLibrarysRegistryHoldsTheSameLists)
{
    registerAll(42);
    for (int code = 0; code < 7; ++code)
        EXPECT_EQ(::GetAttributeControlClasses(TBaseType(code)), zrobj::GetAttributeControlClasses(code)) << code;
    for (int kind = 0; kind < 2; ++kind)
        EXPECT_EQ(::GetDerivedControlClasses(kind), zrobj::GetDerivedControlClasses(kind)) << kind;
    EXPECT_EQ(::GetCardControlClasses(), zrobj::GetCardControlClasses());
    EXPECT_EQ(::GetScriptClasses(), zrobj::GetScriptClasses());
    EXPECT_EQ(::GetDefaultAttributeControl(btString), &standin::TZRMRUControl::staticMetaObject);
    // CardClass by name returns the registered meta-object itself, so the comparison is by
    // address, not by name.
    EXPECT_EQ(&CardClass(QStringLiteral("TZRNumControl")), &standin::TZRNumControl::staticMetaObject);
    // The control bases are found by name for the tests along the class chain.
    EXPECT_TRUE(InheritsCardClass(&CardClass(QStringLiteral("TZRLookupGrid")), CardClassName::DerivedControl));
    // The base name CardClassName::AttributeControl resolves to TZRAttributeControl's own
    // meta-object.
    EXPECT_EQ(&CardClass(CardClassName::AttributeControl), &TZRAttributeControl::staticMetaObject);
}

// Only checks that each platform class name is known to the component class registry, which is
// what reading a layout that names it needs.
TEST_F(ControlClassRegistry, ThePlatformClassesOfLayoutsAreRegistered)
{
    for (const char *name : {"TLabel", "TPanel", "TSplitter", "TGroupBox", "TPageControl", "TTabSheet", "TCheckBox", "TBevel",
                             "TImage", "TShape"})
        EXPECT_TRUE(qv::ClassRegistry::isRegistered(QString::fromLatin1(name))) << name;
}

// Holds one flag per base type code 0 to 6, and the loop checks each code against it. Four codes
// count as character data, the ones the test name lists.
TEST(IsCDataBaseType, DateBinaryTextAndStringAreCharacterData)
{
    const bool expected[7] = {false, true, false, true, false, true, true};
    for (int code = 0; code < 7; ++code)
        EXPECT_EQ(IsCDataBaseType(TBaseType(code)), expected[code]) << code;
}
