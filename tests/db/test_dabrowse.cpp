// The browse roots of related attributes on cards: which related attributes a card shows, and the
// refusals of the procedure that adds a root.

#include "spacetest.h"

#include <gmock/gmock.h>

namespace {

// Fixture that adds to the shared space one card for typeA (cardA) and one for typeB (cardB), and
// reads back the flags that vw_APP_DAInForms keeps per card and related attribute.
class DABrowse : public SpaceTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first because the two card queries below take typeA and typeB as
        // their parameters.
        SpaceTest::SetUp();
        cardA = id("select IdInstanceCard from sp_APP_InstanceCards(null, $1, 3)", {typeA});
        cardB = id("select IdInstanceCard from sp_APP_InstanceCards(null, $1, 3)", {typeB});
    }
    // Builds one "attrib=flag" string per view row of the card, ordered by IdDerivedAttrib so that
    // whole lists compare in a fixed order. For example, rows (12, 1) and (13, 0) give {"12=1",
    // "13=0"}. A card with no rows gives an empty list.
    QStringList inForm(int card)
    {
        QStringList out;
        const PgRows rows = admin.exec("select IdDerivedAttrib, IsInForm from vw_APP_DAInForms where IdInstanceCard = $1 "
                                       "order by IdDerivedAttrib",
                                       {card});
        for (int r = 0; r < rows.count(); ++r)
            out.append(QStringLiteral("%1=%2").arg(rows.integer(r, "idderivedattrib")).arg(rows.integer(r, "isinform")));
        return out;
    }
    // These stay 0 until SetUp fills them, so a test never sees a card of another test.
    int cardA = 0, cardB = 0;
};

} // namespace

TEST_F(DABrowse, ACardShowsEveryRelatedAttributeUnlessItsLayoutNamesSome)
{
    const auto entry = [](int attrib, int shown) { return QStringLiteral("%1=%2").arg(attrib).arg(shown); };
    // Before any layout is stored, cardA lists all three related attributes with flag 1. cardB has
    // no rows at all, not rows with flag 0.
    EXPECT_EQ(inForm(cardA), (QStringList{entry(linkOne, 1), entry(linkMany, 1), entry(linkC, 1)}));
    EXPECT_TRUE(inForm(cardB).isEmpty());
    // The layout holds a derived control whose attribalias names prefix + "a.ONE", and a label
    // whose Caption merely contains the words "AttribAlias = x". The next check shows that only
    // the control's property selects an attribute, and the caption text does not.
    admin.exec("update APP_InstanceCards set CardControls = $1 where IdInstanceCard = $2",
               {QStringLiteral("object Card: TZRCard\r\n  object c1: TZRDerivedControl\r\n    attribalias = '") +
                    (prefix + "a.ONE") + QStringLiteral("'\r\n  end\r\n  object c2: TZRLabel\r\n    Caption = 'AttribAlias = ") +
                    QStringLiteral("x'\r\n  end\r\nend\r\n"),
                cardA});
    // Once the layout names an attribute, the unnamed ones keep their rows and their flag turns to
    // 0; they do not drop out of the view.
    EXPECT_EQ(inForm(cardA), (QStringList{entry(linkOne, 1), entry(linkMany, 0), entry(linkC, 0)}));
}

TEST_F(DABrowse, AddingRefusesASecondRowAndAnAttributeOfAnotherType)
{
    // Action 0 adds the root typeB for cardA and linkOne; the calls after it check what this row
    // blocks.
    admin.exec("select sp_APP_BTforDABrowse($1, $2, $3, 0)", {cardA, linkOne, typeB});
    // A second add for the same card and attribute is refused even though it names another root
    // type.
    EXPECT_THAT(admin.error("select sp_APP_BTforDABrowse($1, $2, $3, 0)", {cardA, linkOne, typeC}).toStdString(),
                testing::HasSubstr("уже задан"));
    // linkMany on cardB is refused because the attribute is not of cardB's base type.
    EXPECT_THAT(admin.error("select sp_APP_BTforDABrowse($1, $2, $3, 0)", {cardB, linkMany, typeB}).toStdString(),
                testing::HasSubstr("не принадлежит базовому типу карточки"));
    // The two refused calls changed nothing: the row still holds typeB.
    EXPECT_EQ(admin.scalar("select IdBaseTypeRoot from APP_BTforDABrowse where IdInstanceCard = $1 and IdDerivedAttrib = $2",
                           {cardA, linkOne}),
              QString::number(typeB));
    // Action 1 replaces the root of the existing row, which action 0 had refused.
    admin.exec("select sp_APP_BTforDABrowse($1, $2, $3, 1)", {cardA, linkOne, typeC});
    EXPECT_EQ(admin.scalar("select IdBaseTypeRoot from APP_BTforDABrowse where IdInstanceCard = $1 and IdDerivedAttrib = $2",
                           {cardA, linkOne}),
              QString::number(typeC));
    // Action 2 removes the row by card and attribute alone; the root argument may be null.
    admin.exec("select sp_APP_BTforDABrowse($1, $2, null, 2)", {cardA, linkOne});
    EXPECT_EQ(admin.scalar("select count(*) from APP_BTforDABrowse where IdInstanceCard = $1", {cardA}), QStringLiteral("0"));
}
