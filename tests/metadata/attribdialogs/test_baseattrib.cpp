// The base attribute dialog: its OK checks (with the related attribute dialog's in one table), the
// property list worked on a copy, the file-output rule written through st_PG_MD_InFile, the character
// sets, the default value with both routes, and the style instance look-up.

#include "attribdialogstest.h"
#include "attribtestcontrols.h"

#include "metadata/basetypes/tfmbaseattrib.h"
#include "metadata/basetypes/tfmderivedattrib.h"
#include "metadata/basetypes/tfrmattribprops.h"
#include "platform/data/datasets/dataset.h"
#include "platform/grid/editors/buttonedit.h"
#include "platform/grid/editors/dbcheckedit.h"
#include "platform/grid/editors/dbedit.h"
#include "platform/grid/editors/dblookupcombobox.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/editors/tdxinplaceqellookupedit.h"
#include "shell/errors/ezrexception.h"
#include "shell/datamodule/neighbourservices.h"
#include "qvtest.h"

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gmock/gmock.h>

namespace {

// A QVariant holding nullptr, which differs from a default-constructed QVariant; the default-value
// table checks both.
const QVariant Null = QVariant::fromValue(nullptr);

// Builds the exact message expected for an empty required field, with the field's caption between
// single quotes.
QString requiredText(const QString &caption)
{
    return QStringLiteral("Поле '%1' должно иметь значение").arg(caption);
}
// The message expected from either dialog when any property row lacks its alias or its value.
const QString PropsText = QStringLiteral("Для всех свойств должны быть заполнены псевдонимы и значения");

// The message of the failure that the work raises; empty when it raises none.
template <class Work>
QString failureOf(Work &&work)
{
    // Returns the message of a qv::Exception thrown by the work; other exception types are not
    // caught here and reach the test framework.
    try {
        work();
    } catch (const qv::Exception &e) {
        return e.message();
    }
    return QString();
}

} // namespace

// Adds factories for both attribute dialogs, fillers that make their OK checks pass, and a count
// of file-output rules.
class BaseAttribDialog : public AttribDialogsTest {
protected:
    // Builds a base attribute dialog on type A with the fixture's attribute-type source; attrib 0
    // stands for a new attribute, and a null connection means the admin one, while a given one
    // lets a test act as another login.
    std::unique_ptr<TfmBaseAttrib> baseDialog(int attrib = 0, qv::data::Connection *connection = nullptr)
    {
        auto d = std::make_unique<TfmBaseAttrib>(nullptr, connection ? connection : adminConnection.get());
        d->SetAttribTypes(attribTypesSource);
        d->IdBaseAttrib = attrib;
        d->IdBaseType = typeA;
        return d;
    }
    // Fills the three required fields so DoOK passes; the default type 7 is the one the
    // plain-default test lists as having an unregistered ControlClass.
    void fill(TfmBaseAttrib &d, int attribType = 7)
    {
        d.edName->setText(QStringLiteral("Новый атрибут"));
        d.SetTypeKey(attribType);
        d.edAlias->setText(prefix + QStringLiteral("A.new"));
    }
    std::unique_ptr<TfmDerivedAttrib> derivedDialog()
    {
        auto d = std::make_unique<TfmDerivedAttrib>(nullptr, adminConnection.get());
        d->SetLists(baseTypesSource, relationTypesSource);
        return d;
    }
    // Sets name, related type typeB, relation type 1 and alias, so the related dialog's OK passes.
    void fill(TfmDerivedAttrib &d)
    {
        d.edName->setText(QStringLiteral("Связь"));
        d.SetTypeKey(typeB);
        d.SetRelatKey(1);
        d.edAlias->setText(prefix + QStringLiteral("A.link"));
    }
    // Reads the count through id(), the same helper SetUp uses for RETURNING values.
    int ruleCount(int attrib)
    {
        return id(QStringLiteral("select count(*) from PG_MD_InFile where IdBaseAttrib = :a"), {attrib});
    }
};

// Each case starts from a freshly filled pair of dialogs, applies one change and calls DoOK on the
// dialog under test. A passing case must leave it Accepted. A failing one must raise exactly the
// expected message, stay visible and not Accepted, and move focus to the offending widget. The
// two-field cases fix the order of checks: name before alias, and relation type before alias.
TEST_F(BaseAttribDialog, OkChecksTheFieldsInOrderFocusesTheFirstFailureAndStaysOpen)
{
    using Change = std::function<void(TfmBaseAttrib &, TfmDerivedAttrib &)>;
    struct Case {
        const char *name;
        bool derived;
        Change change;
        QString message;
        // Returns the widget expected to hold focus; it is null for passing cases, where it is
        // never called.
        std::function<QWidget *(TfmBaseAttrib &, TfmDerivedAttrib &)> focused;
    };
    const auto none = [](TfmBaseAttrib &, TfmDerivedAttrib &) {};
    const auto emptyValueRow = [](TAttribPropertyList &list) {
        list = properties({{QStringLiteral("graphic"), QStringLiteral("True")}, {QStringLiteral("x"), QString()}});
    };
    // The bad lists live outside the cases because SetProps receives their addresses through
    // lambdas that capture by reference, so they must outlive the whole loop.
    TAttribPropertyList badProps;
    emptyValueRow(badProps);
    TAttribPropertyList noAlias = properties({{QString(), QStringLiteral("v")}});
    const std::vector<Case> cases = {
        {"base: every field filled", false, none, QString(), nullptr},
        {"base: no name", false, [](TfmBaseAttrib &b, TfmDerivedAttrib &) { b.edName->clear(); },
         requiredText(QStringLiteral("Название атрибута")), [](TfmBaseAttrib &b, TfmDerivedAttrib &) -> QWidget * { return b.edName; }},
        {"base: no type", false, [](TfmBaseAttrib &b, TfmDerivedAttrib &) { b.edType->setKeyValue(QVariant::fromValue(nullptr)); },
         requiredText(QStringLiteral("Тип атрибута")), [](TfmBaseAttrib &b, TfmDerivedAttrib &) -> QWidget * { return b.edType; }},
        {"base: no alias", false, [](TfmBaseAttrib &b, TfmDerivedAttrib &) { b.edAlias->clear(); },
         requiredText(QStringLiteral("Псевдоним атрибута")), [](TfmBaseAttrib &b, TfmDerivedAttrib &) -> QWidget * { return b.edAlias; }},
        {"base: no name and no alias: the name first", false,
         [](TfmBaseAttrib &b, TfmDerivedAttrib &) { b.edName->clear(); b.edAlias->clear(); },
         requiredText(QStringLiteral("Название атрибута")), [](TfmBaseAttrib &b, TfmDerivedAttrib &) -> QWidget * { return b.edName; }},
        {"base: a property without a value", false,
         [&](TfmBaseAttrib &b, TfmDerivedAttrib &) { b.SetProps(&badProps); }, PropsText,
         [](TfmBaseAttrib &b, TfmDerivedAttrib &) -> QWidget * { return b.Properties->PropTree; }},
        {"base: a property without an alias", false,
         [&](TfmBaseAttrib &b, TfmDerivedAttrib &) { b.SetProps(&noAlias); }, PropsText,
         [](TfmBaseAttrib &b, TfmDerivedAttrib &) -> QWidget * { return b.Properties->PropTree; }},
        {"derived: every field filled, no default method", true, none, QString(), nullptr},
        {"derived: no name", true, [](TfmBaseAttrib &, TfmDerivedAttrib &d) { d.edName->clear(); },
         requiredText(QStringLiteral("Название атрибута")), [](TfmBaseAttrib &, TfmDerivedAttrib &d) -> QWidget * { return d.edName; }},
        {"derived: no related type", true, [](TfmBaseAttrib &, TfmDerivedAttrib &d) { d.SetTypeKey(0); },
         requiredText(QStringLiteral("Связанный тип")),
         [](TfmBaseAttrib &, TfmDerivedAttrib &d) -> QWidget * { return d.edType->lookup(); }},
        {"derived: no relation type", true, [](TfmBaseAttrib &, TfmDerivedAttrib &d) { d.SetRelatKey(0); },
         requiredText(QStringLiteral("Тип связи")), [](TfmBaseAttrib &, TfmDerivedAttrib &d) -> QWidget * { return d.edRelat; }},
        {"derived: no alias", true, [](TfmBaseAttrib &, TfmDerivedAttrib &d) { d.edAlias->clear(); },
         requiredText(QStringLiteral("Псевдоним атрибута")), [](TfmBaseAttrib &, TfmDerivedAttrib &d) -> QWidget * { return d.edAlias; }},
        {"derived: no relation type and no alias: the relation type first", true,
         [](TfmBaseAttrib &, TfmDerivedAttrib &d) { d.SetRelatKey(0); d.edAlias->clear(); },
         requiredText(QStringLiteral("Тип связи")), [](TfmBaseAttrib &, TfmDerivedAttrib &d) -> QWidget * { return d.edRelat; }},
        {"derived: a property without a value", true,
         [&](TfmBaseAttrib &, TfmDerivedAttrib &d) { d.SetProps(&badProps); }, PropsText,
         [](TfmBaseAttrib &, TfmDerivedAttrib &d) -> QWidget * { return d.Properties->PropTree; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto base = baseDialog();
        auto derived = derivedDialog();
        fill(*base);
        fill(*derived);
        // Both dialogs are built every time so the change can take both, but only the chosen one
        // is shown and judged.
        QDialog &dialog = c.derived ? static_cast<QDialog &>(*derived) : static_cast<QDialog &>(*base);
        // Shown, so that the visibility check after a failed OK shows that the dialog stayed open.
        dialog.show();
        c.change(*base, *derived);
        const QString message = failureOf([&] { c.derived ? derived->DoOK() : base->DoOK(); });
        EXPECT_EQ(message, c.message);
        if (c.message.isEmpty()) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        } else {
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(dialog.isVisible());
            QWidget *expected = c.focused(*base, *derived);
            // When the expected widget forwards focus to a proxy, the proxy is what focusWidget
            // reports, so the comparison follows it.
            EXPECT_EQ(dialog.focusWidget(), expected->focusProxy() ? expected->focusProxy() : expected);
        }
    }
}

// For each dialog kind, SetProps must lend the list to an editor that works on a copy: on reject,
// changes are discarded; on OK, rows are written back, kept rows with their ids and new rows with
// id 0. Each delete is confirmed through a scripted message-box answer.
TEST_F(BaseAttribDialog, PropertyRowsAreHandedBackOnlyOnOk)
{
    const QList<std::pair<QString, QString>> original = {{QStringLiteral("graphic"), QStringLiteral("True")},
                                                         {QStringLiteral("RVF_INSERT_DISABLE"), QStringLiteral("True")}};
    for (const bool derived : {false, true}) {
        SCOPED_TRACE(derived ? "related attribute" : "base attribute");
        auto base = baseDialog();
        auto link = derivedDialog();
        QDialog &dialog = derived ? static_cast<QDialog &>(*link) : static_cast<QDialog &>(*base);
        TfrmAttribProps &list = derived ? *link->Properties : *base->Properties;
        const auto setProps = [&](TAttribPropertyList *props) { derived ? link->SetProps(props) : base->SetProps(props); };

        // Cancelled: the added row and the deleted one leave the attribute's list as it was.
        TAttribPropertyList props = properties(original);
        setProps(&props);
        // Adds a third row, then selects the first, so the delete that follows removes the row
        // with id 1.
        list.AddProperty();
        list.PropTree->setCurrentItem(list.PropTree->topLevelItem(0));
        // Queues the answer to the delete confirmation that DeleteProperty is expected to ask.
        boxes->answer({mrYes});
        list.DeleteProperty();
        // Two original rows plus one added and one deleted give 2; the editor changed while props
        // itself must be unchanged after reject.
        EXPECT_EQ(list.RowCount(), 2);
        dialog.reject();
        EXPECT_EQ(rowsOf(props), original);
        // The first row still carries id 1 from properties(), so reject neither renumbered nor
        // replaced it.
        EXPECT_EQ(props.at(0)->IdProperty, 1);

        // OK: the rows as they stand, a kept row with its id, a new one with id 0.
        setProps(&props);
        // The same props is handed in again; the editor starts from its two original rows, so the
        // new row lands at index 2.
        list.AddProperty();
        list.PropTree->topLevelItem(2)->setText(0, QStringLiteral("NAVIGATION_MAP"));
        list.PropTree->topLevelItem(2)->setText(1, QStringLiteral("1"));
        list.PropTree->setCurrentItem(list.PropTree->topLevelItem(0));
        boxes->answer({mrYes});
        // Deleting the first row drops "graphic" (id 1), which leaves RVF_INSERT_DISABLE with id 2
        // and the new row with no id.
        list.DeleteProperty();
        // Filling is needed only so the required-field checks pass and DoOK hands the rows back.
        derived ? fill(*link) : fill(*base);
        derived ? link->DoOK() : base->DoOK();
        EXPECT_EQ(rowsOf(props), (QList<std::pair<QString, QString>>{{QStringLiteral("RVF_INSERT_DISABLE"), QStringLiteral("True")},
                                                                   {QStringLiteral("NAVIGATION_MAP"), QStringLiteral("1")}}));
        EXPECT_EQ(props.at(0)->IdProperty, 2);
        EXPECT_EQ(props.at(1)->IdProperty, 0);
    }
    // Four confirmations: one delete per pass, two passes per dialog kind, two kinds.
    ASSERT_EQ(boxes->boxes.size(), 4u);
    EXPECT_EQ(boxes->boxes.front().text, QStringLiteral("Удалить свойство?"));
}

// A new row starts with the first entries of KnownAliases and KnownValues when any were read, and
// with fixed placeholder texts otherwise; its id is 0 in the fallback case.
TEST_F(BaseAttribDialog, NewPropertyRowsTakeTheFirstKnownTextsOrTheirOwn)
{
    auto d = baseDialog();
    // The known texts were read from the information space (the fixture's style property among them).
    EXPECT_TRUE(d->Properties->KnownAliases.contains(QStringLiteral("fIsStyleBody")));
    // Exactly one entry, so the known aliases hold each alias once.
    EXPECT_EQ(d->Properties->KnownAliases.count(QStringLiteral("fIsStyleBody")), 1);
    // Empty aliases are left out of the known list.
    EXPECT_FALSE(d->Properties->KnownAliases.contains(QString()));
    d->Properties->AddProperty();
    EXPECT_EQ(d->Properties->RowAlias(0), d->Properties->KnownAliases.first());
    EXPECT_EQ(d->Properties->RowValue(0), d->Properties->KnownValues.first());
    // With both lists emptied, AddProperty falls back to its own placeholder texts.
    d->Properties->KnownAliases.clear();
    d->Properties->KnownValues.clear();
    d->Properties->AddProperty();
    EXPECT_EQ(d->Properties->RowAlias(1), QStringLiteral("Новое свойство"));
    EXPECT_EQ(d->Properties->RowValue(1), QStringLiteral("Новое значение"));
    EXPECT_EQ(d->Properties->RowId(1), 0);
    // Known texts that cannot be read are no failure.
    TfrmAttribProps list;
    // A query that fails on the server must leave the lists empty without throwing.
    list.LoadKnownValues(adminConnection.get(), QStringLiteral("SELECT nothing FROM no_such_view"));
    EXPECT_TRUE(list.KnownAliases.isEmpty());
}

// Three dialogs in turn on attrA insert a rule, update it and then remove it by unchecking; the
// rule of attrB inserted first must survive all three.
TEST_F(BaseAttribDialog, FileOutputInsertsUpdatesAndDeletesOnlyThisAttributesRule)
{
    sql(QStringLiteral("insert into PG_MD_InFile (IdBaseAttrib, FPath) values (:a, 'other') returning IdBaseAttrib"), {attrB});
    {
        auto d = baseDialog(attrA);
        fill(*d);
        // OpenFile loads the rule state: enabled because attrA exists, unchecked because it has no
        // rule yet, with the path disabled until checked.
        d->OpenFile();
        EXPECT_TRUE(d->cbFile->isEnabled());
        EXPECT_FALSE(d->cbFile->isChecked());
        EXPECT_FALSE(d->edFPath->isEnabled());
        d->cbFile->setChecked(true);
        EXPECT_TRUE(d->edFPath->isEnabled());
        EXPECT_TRUE(d->edPostProcessed->isEnabled());
        QTest::keyClicks(d->edFPath, QStringLiteral("files/a"));
        d->edCharSet->setCurrentText(QStringLiteral("KOI-8R"));
        // The name attribute is attrA itself, so the stored IdNameAttrib can be compared with its
        // id.
        d->edNameAttrib->selectKey(attrA);
        d->DoOK();
    }
    // In PostgreSQL, concat_ws joins the columns with '|' and skips nulls; e.g. with attrA 17 this
    // gives files/a|KOI-8R|17|false, PostProcessed never having been clicked.
    EXPECT_EQ(sql(QStringLiteral("select concat_ws('|', FPath, CharSet, IdNameAttrib, PostProcessed::text) from PG_MD_InFile "
                                 "where IdBaseAttrib = :a"),
                  {attrA}),
              QStringLiteral("files/a|KOI-8R|%1|false").arg(attrA));
    {
        auto d = baseDialog(attrA);
        fill(*d);
        d->OpenFile();
        // Reopened, the dialog shows the stored rule: checked and with its character set.
        EXPECT_TRUE(d->cbFile->isChecked());
        EXPECT_EQ(d->edCharSet->currentText(), QStringLiteral("KOI-8R"));
        QTest::keyClicks(d->edFNamePart, QStringLiteral("pre"));
        // The click turns PostProcessed from false to true.
        d->edPostProcessed->click();
        d->DoOK();
    }
    // FPath keeps its stored value while FNamePart and PostProcessed change, so the same row was
    // updated.
    EXPECT_EQ(sql(QStringLiteral("select concat_ws('|', FPath, FNamePart, PostProcessed::text) from PG_MD_InFile "
                                 "where IdBaseAttrib = :a"),
                  {attrA}),
              QStringLiteral("files/a|pre|true"));
    {
        auto d = baseDialog(attrA);
        fill(*d);
        d->OpenFile();
        // Unchecking an existing rule makes OK delete it.
        d->cbFile->setChecked(false);
        d->DoOK();
    }
    EXPECT_EQ(ruleCount(attrA), 0);
    EXPECT_EQ(ruleCount(attrB), 1);
}

// OK must leave no row for attrA in several cases: a checked rule with every text field empty, a
// new attribute, a panel never opened, a missing folder, a login without the right, and a type
// locked by another login.
TEST_F(BaseAttribDialog, FileOutputWritesNothingWhenEmptyOrNotAllowed)
{
    // Checked, a pending row, but folder, prefix, extension and character set all empty: no row.
    {
        auto d = baseDialog(attrA);
        fill(*d);
        d->OpenFile();
        d->cbFile->setChecked(true);
        d->edPostProcessed->click();
        // A row is pending in Insert state, yet OK writes nothing and still accepts the dialog
        // because every text field is empty.
        EXPECT_EQ(d->spFile->state(), qv::data::DataSetState::Insert);
        d->DoOK();
        EXPECT_EQ(d->result(), QDialog::Accepted);
    }
    EXPECT_EQ(ruleCount(attrA), 0);

    // A new attribute has no rule to write.
    {
        auto d = baseDialog(0);
        d->OpenFile();
        EXPECT_FALSE(d->cbFile->isEnabled());
    }
    {
        // OpenFile was not called, so the checkbox stays disabled even for an existing attribute.
        auto d = baseDialog(attrA);
        EXPECT_FALSE(d->cbFile->isEnabled());
    }

    // A rule without its folder is refused by the required field; the dialog stays open.
    {
        auto d = baseDialog(attrA);
        fill(*d);
        d->OpenFile();
        d->cbFile->setChecked(true);
        QTest::keyClicks(d->edFNamePart, QStringLiteral("pre"));
        // A prefix alone is not enough: the folder's required-field message is raised and the
        // dialog stays open.
        EXPECT_EQ(failureOf([&] { d->DoOK(); }), requiredText(QStringLiteral("Каталог")));
        EXPECT_NE(d->result(), QDialog::Accepted);
    }
    EXPECT_EQ(ruleCount(attrA), 0);

    // A login without the operation, and a type that another login holds: refused, nothing written.
    shelltest::TestLogin login(*adminConnection, QStringLiteral("qvt_%1_attr").arg(::getpid()));
    // A second session under the new login's name and the shared test password, through which the
    // dialog then writes.
    qv::data::Connection loginConnection;
    shelltest::connect(loginConnection, login.name(), shelltest::TestLogin::password());
    {
        auto d = baseDialog(attrA, &loginConnection);
        fill(*d);
        d->OpenFile();
        d->cbFile->setChecked(true);
        QTest::keyClicks(d->edFPath, QStringLiteral("files/x"));
        // Only part of the message is checked, since HasSubstr accepts any text containing it.
        EXPECT_THAT(failureOf([&] { d->DoOK(); }).toStdString(), ::testing::HasSubstr("Недостаточно прав"));
    }
    EXPECT_EQ(ruleCount(attrA), 0);
    // Records typeA as checked out to the test login; the admin dialog's write is then expected to
    // be refused with a message about the lock.
    sql(QStringLiteral("insert into APP_CheckOuts (ItemType, DBID, UserName) values ('T', :t, :u) returning DBID"),
        {typeA, login.name()});
    {
        auto d = baseDialog(attrA);
        fill(*d);
        d->OpenFile();
        d->cbFile->setChecked(true);
        QTest::keyClicks(d->edFPath, QStringLiteral("files/x"));
        EXPECT_THAT(failureOf([&] { d->DoOK(); }).toStdString(), ::testing::HasSubstr("заблокирован"));
    }
    EXPECT_EQ(ruleCount(attrA), 0);
    // Removes the checkout again, so the lock does not outlive this test.
    sql(QStringLiteral("delete from APP_CheckOuts where ItemType = 'T' and DBID = :t returning DBID"), {typeA});
}

// The list must merge the stored values, trimmed, with UTF-8 and Windows-1251, hold each exactly
// once, be sorted case-insensitively, and start with an empty entry.
TEST_F(BaseAttribDialog, CharacterSetsOfferTheStoredOnesAndTheTwoBuiltInOnesOnce)
{
    // Stored with surrounding spaces, so trimming must merge it with the built-in UTF-8.
    sql(QStringLiteral("insert into PG_MD_InFile (IdBaseAttrib, FPath, CharSet) values (:a, 'x', ' UTF-8 ') returning 1"), {attrA});
    // Stored for attrB, so values of other attributes' rules are offered too.
    sql(QStringLiteral("insert into PG_MD_InFile (IdBaseAttrib, FPath, CharSet) values (:a, 'x', 'KOI-8R') returning 1"), {attrB});
    auto d = baseDialog(attrA);
    d->OpenFile();
    const QStringList sets = d->CharSets();
    for (const QString &set : {QStringLiteral("UTF-8"), QStringLiteral("Windows-1251"), QStringLiteral("KOI-8R")})
        EXPECT_EQ(sets.count(set), 1) << set.toStdString();
    EXPECT_FALSE(sets.contains(QStringLiteral(" UTF-8 ")));
    QStringList sorted = sets;
    sorted.sort(Qt::CaseInsensitive);
    // Comparing with a copy sorted without regard to case checks the order the dialog produced.
    EXPECT_EQ(sets, sorted);
    // An empty value is offered too.
    EXPECT_EQ(d->edCharSet->itemText(0), QString());
}

TEST_F(BaseAttribDialog, SetDefaultShowsWhetherAValueIsSet)
{
    struct Case {
        const char *name;
        QVariant value;
        QString text;
        bool clearShown;
    };
    // Unassigned, null and empty string all count as unset, while zero counts as set, so a zero
    // default is not treated as empty.
    const std::vector<Case> cases = {
        {"unassigned", QVariant(), QStringLiteral("<Пусто>"), false},
        {"null", Null, QStringLiteral("<Пусто>"), false},
        {"empty string", QVariant(QString()), QStringLiteral("<Пусто>"), false},
        {"text", QVariant(QStringLiteral("abc")), QStringLiteral("<Значение установлено>"), true},
        {"zero", QVariant(0), QStringLiteral("<Значение установлено>"), true},
    };
    auto d = baseDialog();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        d->SetDefault(c.value);
        EXPECT_EQ(d->edDefault->text(), c.text);
        // Button 0 of edDefault is the clear button; it is shown exactly when a value is set.
        EXPECT_EQ(!d->edDefault->button(0)->isHidden(), c.clearShown);
        // Even after an unassigned QVariant, DefaultValue is valid, so SetDefault stores a null
        // rather than an invalid value.
        EXPECT_TRUE(d->DefaultValue.isValid());
    }
    // Clearing asks first.
    d->SetDefault(QStringLiteral("abc"));
    // The first confirmation is refused and the value stays; the second is accepted and the value
    // becomes null.
    boxes->answer({mrNo, mrYes});
    d->ClearDefault();
    EXPECT_EQ(d->DefaultValue, QVariant(QStringLiteral("abc")));
    d->ClearDefault();
    EXPECT_TRUE(d->DefaultValue.isNull());
    // Two boxes, one per ClearDefault call, each asking before clearing.
    ASSERT_EQ(boxes->boxes.size(), 2u);
    EXPECT_EQ(boxes->boxes.at(0).text, QStringLiteral("Очистить значение?"));
}

// For three attribute types, EditDefault must open a dialog fitted to the control the type
// resolves to and take back the typed text on OK; on Cancel, EditPlainDefault must return false
// and keep the old value.
TEST_F(BaseAttribDialog, PlainDefaultEditsInTheTypesControlInAFittedDialog)
{
    struct Case {
        const char *name;
        int attribType;
        const char *controlClass;
        int width, height;
    };
    // Text: its ControlClass is registered for the kind. String: its ControlClass is not registered.
    // Integer: its ControlClass is registered, but for another kind. Both fall back to the default.
    const std::vector<Case> cases = {
        {"class of the type", 6, "TZRMemoControl", 300, 90},
        {"class unknown", 7, "TTestStringEdit", 220, 44},
        {"class of another kind", 5, "TTestStringEdit", 220, 44},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto d = baseDialog();
        fill(*d, c.attribType);
        d->edName->setText(QStringLiteral("Подпись"));
        d->SetDefault(QStringLiteral("старое"));
        bool shown = false;
        // The hook runs once the dialog is shown and drives it, since the dialog would otherwise
        // wait for a user; it is cleared after each call so it cannot fire in later calls or
        // tests.
        TfmBaseAttrib::OnDefaultDialogShown = [&](QDialog &dialog) {
            shown = true;
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Значение по умолчанию"));
            // For the 300 by 90 memo control, the dialog is 308 by 124: 4 pixels on each side and
            // a button row below.
            EXPECT_EQ(dialog.size(), QSize(c.width + 8, c.height + 34));
            auto *control = dialog.findChild<QLineEdit *>(QStringLiteral("value"));
            ASSERT_NE(control, nullptr);
            QWidget *host = control->parentWidget();
            // The control's host widget sits at (4, 4) with the control's own size.
            EXPECT_EQ(host->geometry(), QRect(4, 4, c.width, c.height));
            EXPECT_EQ(host->metaObject()->className(), QByteArray("QWidget"));
            // The caption label shows the text of the name field.
            EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("caption"))->text(), QStringLiteral("Подпись"));
            EXPECT_EQ(control->text(), QStringLiteral("старое"));
            auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("btnOK"));
            auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("btnCancel"));
            // Buttons are placed from the right edge; for width 300, OK is at x 148 and Cancel at
            // x 228, both at y 98, the control's height plus 8.
            EXPECT_EQ(ok->geometry().topLeft(), QPoint(c.width + 8 - 160, c.height + 8));
            EXPECT_EQ(cancel->geometry().topLeft(), QPoint(c.width + 8 - 80, c.height + 8));
            EXPECT_EQ(ok->width(), 75);
            EXPECT_EQ(cancel->width(), 75);
            if (std::string(c.name) == "class of the type")
                qvtest::saveScreenshot(&dialog, QStringLiteral("metadata_baseattrib_default"));
            control->setText(QStringLiteral("новое"));
            ok->click();
        };
        // The plain route is taken here, as no RVF_STYLE_ALIAS property is set.
        d->EditDefault();
        TfmBaseAttrib::OnDefaultDialogShown = nullptr;
        EXPECT_TRUE(shown);
        EXPECT_EQ(d->DefaultValue, QVariant(QStringLiteral("новое")));
        EXPECT_EQ(d->edDefault->text(), QStringLiteral("<Значение установлено>"));
    }
    // Cancel keeps the value.
    auto d = baseDialog();
    fill(*d);
    d->SetDefault(QStringLiteral("старое"));
    TfmBaseAttrib::OnDefaultDialogShown = [](QDialog &dialog) {
        dialog.findChild<QLineEdit *>(QStringLiteral("value"))->setText(QStringLiteral("новое"));
        dialog.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    };
    // Returns false on Cancel, and DefaultValue keeps the old text even though the editor was
    // changed.
    EXPECT_FALSE(d->EditPlainDefault());
    TfmBaseAttrib::OnDefaultDialogShown = nullptr;
    EXPECT_EQ(d->DefaultValue, QVariant(QStringLiteral("старое")));
}

// Case variants or padded spellings of the alias must not count as RVF_STYLE_ALIAS, so EditDefault
// opens the plain dialog; only the exact alias leads to the rich-text hook.
TEST_F(BaseAttribDialog, OnlyTheExactStyleAliasPropertyOpensTheRichTextRoute)
{
    bool plain = false;
    bool rich = false;
    // Stub hooks, so no real editor opens; EditRichText only records that it was reached.
    NeighbourServices().LoadRVStyle = [](QObject *, const QString &, QWidget *) {};
    NeighbourServices().EditRichText = [&](const TEditRichTextRequest &) { rich = true; return true; };
    TfmBaseAttrib::OnDefaultDialogShown = [&](QDialog &dialog) {
        plain = true;
        dialog.reject();
    };
    for (const QString &alias : {QStringLiteral("rvf_style_alias"), QStringLiteral("RVF_Style_Alias"),
                                 QStringLiteral("RVF_STYLE_ALIAS ")}) {
        SCOPED_TRACE(alias.toStdString());
        plain = rich = false;
        auto d = baseDialog();
        fill(*d, 6);
        TAttribPropertyList props = properties({{alias, styleLinkAlias}});
        d->SetProps(&props);
        // FindProperty matches case and spaces exactly, so none of the three spellings is found.
        EXPECT_FALSE(d->FindProperty(QStringLiteral("RVF_STYLE_ALIAS")));
        d->EditDefault();
        EXPECT_TRUE(plain);
        EXPECT_FALSE(rich);
    }
    plain = rich = false;
    auto d = baseDialog();
    fill(*d, 9);
    TAttribPropertyList props = properties({{QStringLiteral("graphic"), QStringLiteral("x")},
                                            {QStringLiteral("RVF_STYLE_ALIAS"), styleLinkAlias}});
    d->SetProps(&props);
    QString value;
    // The exact alias, placed after an unrelated row, is still found and its value returned.
    EXPECT_TRUE(d->FindProperty(QStringLiteral("RVF_STYLE_ALIAS"), &value));
    EXPECT_EQ(value, styleLinkAlias);
    d->EditDefault();
    TfmBaseAttrib::OnDefaultDialogShown = nullptr;
    EXPECT_FALSE(plain);
    EXPECT_TRUE(rich);
}

// Drives the rich-text route with stub hooks. The style text is loaded into the object that the
// request then carries, and the request carries the current default and the editor flags. The last
// kind-0 edit the hook reports becomes DefaultValue.
TEST_F(BaseAttribDialog, RichTextDefaultRunsTheEditorWithTheStyleThroughTheHooks)
{
    QString loadedStyle;
    QObject *loadedInto = nullptr;
    TEditRichTextRequest seen;
    QVariant kind3, kind1;
    NeighbourServices().LoadRVStyle = [&](QObject *style, const QString &text, QWidget *) {
        loadedInto = style;
        loadedStyle = text;
    };
    NeighbourServices().EditRichText = [&](const TEditRichTextRequest &request) {
        seen = request;
        EXPECT_EQ(request.Style, loadedInto);
        // Values are read inside the hook while the request is live, and checked after EditDefault
        // returns.
        kind3 = request.RequestValue(3);
        kind1 = request.RequestValue(1);
        // The kind-1 edit is reported first and the kind-0 one last; DefaultValue afterwards holds
        // the kind-0 text.
        request.TextEdited(1, QStringLiteral("не документ"));
        request.TextEdited(0, QStringLiteral("<rvxml>новый шаблон</rvxml>"));
        return true;
    };
    auto d = baseDialog();
    fill(*d, 9);
    TAttribPropertyList props = properties({{QStringLiteral("RVF_STYLE_ALIAS"), styleLinkAlias}});
    d->SetProps(&props);
    d->SetDefault(QStringLiteral("<rvxml>шаблон</rvxml>"));
    d->EditDefault();
    // The loaded text is the stored body of the style instance that styleLinkAlias's method
    // selects.
    EXPECT_EQ(loadedStyle, styleText);
    EXPECT_EQ(seen.Caption, QStringLiteral("Редактирование шаблона"));
    EXPECT_EQ(seen.Text, QStringLiteral("<rvxml>шаблон</rvxml>"));
    EXPECT_TRUE(seen.AllowPictures);
    EXPECT_TRUE(seen.ShowAttributeBar);
    EXPECT_EQ(kind3, QVariant(typeA));
    EXPECT_FALSE(kind1.isValid());
    EXPECT_EQ(d->DefaultValue, QVariant(QStringLiteral("<rvxml>новый шаблон</rvxml>")));

    // The editor returning an empty text clears the default.
    NeighbourServices().EditRichText = [](const TEditRichTextRequest &request) {
        // An empty kind-0 text makes the default null rather than an empty string.
        request.TextEdited(0, QString());
        return true;
    };
    d->EditDefault();
    EXPECT_TRUE(d->DefaultValue.isNull());

    // A style that cannot be loaded is reported, and the editor is not opened.
    bool opened = false;
    // A loader that throws: EditDefault must show the loader's message in a box, after a carriage
    // return, and never call the editor.
    NeighbourServices().LoadRVStyle = [](QObject *, const QString &, QWidget *) {
        throw qv::Exception(QStringLiteral("плохой стиль"));
    };
    NeighbourServices().EditRichText = [&](const TEditRichTextRequest &) { return opened = true; };
    d->EditDefault();
    EXPECT_FALSE(opened);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes.at(0).text, QStringLiteral("Ошибка при загрузке стиля для текстового редактора:\rплохой стиль"));

    // A style instance without a style text.
    sql(QStringLiteral("delete from MD_DStoreText where IdInstance = :i returning IdInstance"), {styleInstance});
    // With the instance's style text deleted, EditDefault throws rather than showing a box.
    EXPECT_EQ(failureOf([&] { d->EditDefault(); }), QStringLiteral("Не удалось загрузить стиль текстового редактора"));
}

// FindStyleInstance ends in one of four ways: the link's method yields the instance, the chooser
// hook yields one when the link has no method, a cancelled chooser yields 0, and an unknown alias
// throws an EZRException naming it.
TEST_F(BaseAttribDialog, FindStyleInstanceThroughTheMethodTheChooserOrNotAtAll)
{
    auto d = baseDialog();
    QString body;
    // Through the related attribute's default method.
    EXPECT_EQ(d->FindStyleInstance(styleLinkAlias, body), styleInstance);
    // In both found cases the body alias names the style type's fIsStyleBody attribute.
    EXPECT_EQ(body, styleBodyAlias);

    // Through the chooser, when the related attribute has no method.
    QList<QVariantList> asked;
    NeighbourServices().SelectOneInstance = [&](int browse, const QString &caption, const QString &prompt, int type,
                                                int &idInstance) {
        // Records the arguments, the incoming idInstance among them, then writes the chosen
        // instance back through the reference.
        asked.append({browse, caption, prompt, type, idInstance});
        idInstance = otherStyleInstance;
        return true;
    };
    body.clear();
    EXPECT_EQ(d->FindStyleInstance(styleLinkNoMethodAlias, body), otherStyleInstance);
    EXPECT_EQ(body, styleBodyAlias);
    ASSERT_EQ(asked.size(), 1);
    // The style type is passed as both the first and the fourth argument, with an incoming id of
    // 0.
    EXPECT_EQ(asked.at(0), (QVariantList{styleType, QStringLiteral("Выбор стиля"),
                                         QStringLiteral("Выберите стиль для текстового редактора"), styleType, 0}));

    // A chooser that is cancelled finds nothing.
    NeighbourServices().SelectOneInstance = [](int, const QString &, const QString &, int, int &) { return false; };
    // Cancelled: the result is 0 and nothing is thrown.
    EXPECT_EQ(d->FindStyleInstance(styleLinkNoMethodAlias, body), 0);

    // An alias that names no related attribute of the type, or one spelt otherwise (the server compares
    // with letter case), quoted as given.
    for (const QString &alias : {QStringLiteral("Нет такого"), QStringLiteral("it's \"odd\"")}) {
        // The alias is quoted into the message as given, e.g. it's "odd" appears unchanged between
        // the outer double quotes.
        EXPECT_EQ(failureOf([&] { d->FindStyleInstance(alias, body); }),
                  QStringLiteral("Не удалось загрузить стиль текстового редактора\rНе найден атрибут с псевдонимом \"%1\" "
                                 "или в базовом типе не указан атрибут с текстом стиля (свойство \"fIsStyleBody\")")
                      .arg(alias));
    }
    // The failure must be an EZRException in particular, not merely some qv::Exception.
    try {
        d->FindStyleInstance(QStringLiteral("Нет такого"), body);
    } catch (const EZRException &) {
        SUCCEED();
    } catch (...) {
        ADD_FAILURE() << "not an EZRException";
    }
}

// Whatever the method's text does, FindStyleInstance must leave typeB's name unchanged. It must
// also leave the transaction state as it found it, whether it starts outside a transaction or
// inside one that the caller opened.
TEST_F(BaseAttribDialog, AStyleMethodThatWritesChangesNothing)
{
    const QString before = sql(QStringLiteral("select BaseTypeName from MD_BaseTypes where IdBaseType = :t"), {typeB}).toString();
    int chosen = 0;
    NeighbourServices().SelectOneInstance = [&](int, const QString &, const QString &, int, int &idInstance) {
        ++chosen;
        idInstance = otherStyleInstance;
        return true;
    };
    struct Case {
        const char *name;
        QString method;
        int found;
        int chooserCalls;
    };
    // An UPDATE whose RETURNING yields styleInstance as IdInstance: its id is used, but the rename
    // must not persist.
    const QString update = QStringLiteral("UPDATE MD_BaseTypes SET BaseTypeName = 'изменено' WHERE IdBaseType = %1 "
                                          "RETURNING %2 AS IdInstance")
                               .arg(typeB)
                               .arg(styleInstance);
    const std::vector<Case> cases = {
        {"an update that returns an id: the id, the update undone", update, styleInstance, 0},
        {"two statements: not run, the chooser asked",
         QStringLiteral("UPDATE MD_BaseTypes SET BaseTypeName = 'изменено' WHERE IdBaseType = %1; SELECT 1 AS IdInstance").arg(typeB),
         otherStyleInstance, 1},
        {"a failing text: the chooser asked", QStringLiteral("SELECT * FROM no_such_view"), otherStyleInstance, 1},
    };
    // One dialog serves all six runs; each run first rewrites the method's ParsedValue.
    auto d = baseDialog();
    for (const bool outerTransaction : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(outerTransaction ? "inside a transaction" : "outside a transaction");
            sql(QStringLiteral("update MD_BaseMethods set ParsedValue = :m where IdBaseMethod = :id returning 1"),
                {c.method, styleMethod});
            chosen = 0;
            // Opened on the dialog's own admin connection, so the lookup finds itself already
            // inside a transaction.
            if (outerTransaction)
                adminConnection->beginTrans();
            QString body;
            // Inside an open transaction of this server the text is not run: the user chooses.
            EXPECT_EQ(d->FindStyleInstance(styleLinkAlias, body), outerTransaction ? otherStyleInstance : c.found);
            EXPECT_EQ(chosen, outerTransaction ? 1 : c.chooserCalls);
            if (outerTransaction) {
                // The caller's transaction must still be open after the lookup, so the test
                // commits it here.
                EXPECT_TRUE(adminConnection->inTransaction());
                adminConnection->commitTrans();
            }
            EXPECT_FALSE(adminConnection->inTransaction());
            // Compared with the name read before any case, so a write that survived any run fails
            // here.
            EXPECT_EQ(sql(QStringLiteral("select BaseTypeName from MD_BaseTypes where IdBaseType = :t"), {typeB}).toString(), before);
        }
    }
}

// Renders the dialog with two properties, a stored file rule and a set default, then saves a
// screenshot.
TEST_F(BaseAttribDialog, ScreenshotsWithPropertiesAndTheFileOutputPanel)
{
    auto d = baseDialog(attrA);
    fill(*d, 4);
    d->edName->setText(QStringLiteral("Вложение"));
    d->edAlias->setText(prefix + QStringLiteral("A.Attachment"));
    d->edDescript->setPlainText(QStringLiteral("Файл к статье"));
    TAttribPropertyList props = properties({{QStringLiteral("RVF_INSERT_DISABLE"), QStringLiteral("True")},
                                            {QStringLiteral("graphic"), QStringLiteral("False")}});
    d->SetProps(&props);
    sql(QStringLiteral("insert into PG_MD_InFile (IdBaseAttrib, FPath, FNamePart, FExtension, CharSet) "
                       "values (:a, 'files/articles', 'article', 'bin', 'Windows-1251') returning 1"),
        {attrA});
    d->OpenFile();
    d->SetDefault(QStringLiteral("x"));
    d->show();
    // Pending events are processed so layout and painting settle before the checks and the
    // screenshot.
    QApplication::processEvents();
    EXPECT_TRUE(d->cbFile->isChecked());
    EXPECT_EQ(d->edFPath->text(), QStringLiteral("files/articles"));
    EXPECT_FALSE(d->edDefault->button(0)->isHidden());
    qvtest::saveScreenshot(d.get(), QStringLiteral("metadata_baseattrib"));
}
