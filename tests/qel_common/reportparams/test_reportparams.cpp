// Report parameters: the records and their advanced descriptions, the remembered values in a redirected
// settings file, and the parameter dialog driven offscreen against the reference database (plain and
// lookup editors, cascades, custom editors, the height rule).

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/registry/registry.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/editors/tqelbuttonedit.h"
#include "qel_common/editors/tqeldbcombosource.h"
#include "qel_common/gridframe/tfrmgrid.h"
#include "qel_common/reportparams/paramcontrolclasses.h"
#include "qel_common/reportparams/rememberedparams.h"
#include "qel_common/reportparams/tfmcrwparams.h"
#include "qel_common/reportparams/tparamcontrol.h"
#include "platform/grid/editors/spinedit.h"

#include "boxanswers.h"
#include "qvtest.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDomElement>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTemporaryFile>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// ---------------------------------------------------------------- descriptions and records

QString importParam(const QString &type, const QString &select = QStringLiteral("select 1 as k, 'a' as t"),
                    const QString &master = QString())
{
    // Builds a complete description whose ParamType slot takes the given text, so only the kind
    // differs between cases. The default query yields columns k and t, which are named as the
    // select and display fields. An empty master still writes an empty MasterParameter element,
    // and the CDATA sections let a query with quotes or angle brackets pass through unescaped.
    return QStringLiteral("<ImportParam><ParamType>%1</ParamType><ParamSource>"
                          "<SelectString><![CDATA[%2]]></SelectString><SelectField><![CDATA[k]]></SelectField>"
                          "<DisplayField><![CDATA[t]]></DisplayField><MasterParameter>%3</MasterParameter>"
                          "</ParamSource><ParamValues><ParamValue><![CDATA[x]]></ParamValue></ParamValues></ImportParam>")
        .arg(type, select, master);
}

// A custom editor the tests register: a lookup over the instances of a base type, following its master.
class TestInstanceFrame : public TParamControl {
public:
    // The query takes its :IdBaseType parameter and is opened only later, in LoadDescription, once
    // the dialog's connection is known. The data source is bound to it here so GetSourceObject can
    // hand out a source before any data exists.
    explicit TestInstanceFrame(QWidget *parent) : TParamControl(parent)
    {
        query.setSqlText(QStringLiteral("select IdInstance, InstanceName from vw_APP_InterfaceInstances"
                                        " where IdBaseType = :IdBaseType order by IdInstance"));
        query.setReadOnly(true);
        source.setDataSet(&query);
        auto *label = new QLabel(QStringLiteral("Редактор, зарегистрированный тестом"), this);
        label->move(4, 6);
        setFrameShape(QFrame::Box);
    }
    // Exposing the source lets the dialog treat this editor as a lookup; the advanced-editor run
    // expects its query to be narrowed by the combo it names as master.
    qv::data::DataSource *GetSourceObject() override { return &source; }
    // Reads the key of the current record, so the value depends on where the query stands. A
    // closed or empty query yields the null variant, which is what the dialog run expects when the
    // chosen base type has no instances.
    void GetValue(QVariant &value) override
    {
        value = query.active() && !query.isEmpty() ? query.fieldByName(u"IdInstance")->value() : qv::nullVariant();
    }
    // Records each value instead of applying it, so the remembered-value run can check that the
    // dialog passed the stored value exactly once.
    void SetValue(const QVariant &value) override { setValueCalls << value; }
    // Relies on Dialog being set before the description is loaded, since the connection is taken
    // from it. The query opens at once with IdBaseType -1; after the master combo's choice the
    // query holds the instances of that type instead.
    void LoadDescription(const QDomElement &node) override
    {
        caption = node.firstChildElement(QStringLiteral("Caption")).text();
        query.setConnection(Dialog->Connection);
        query.parameters().paramByName(u"IdBaseType")->setValue(-1);
        query.open();
    }
    // A fixed hint gives the dialog's layout a known height for this editor.
    QSize sizeHint() const override { return {100, 30}; }

    TQELADOQuery query;
    qv::data::DataSource source;
    QString caption;
    // Every value SetValue received, in the order received.
    QVariantList setValueCalls;
};

// Registers two class names for each case and removes them afterwards, so the control-class
// registry does not carry them into other suites. TPlainWidget yields a widget that is no
// TParamControl.
class ReportParamRecords : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterParamControlClass(QStringLiteral("TTestInstanceFrame"),
                                  [](QWidget *owner) -> QWidget * { return new TestInstanceFrame(owner); });
        RegisterParamControlClass(QStringLiteral("TPlainWidget"), [](QWidget *owner) { return new QWidget(owner); });
    }
    void TearDown() override
    {
        UnregisterParamControlClass(QStringLiteral("TTestInstanceFrame"));
        UnregisterParamControlClass(QStringLiteral("TPlainWidget"));
    }
};

// Each row gives the ParamType text and what it must become. Numbers and enumeration names, the
// names matched without case, choose the kind. Any other text is looked up as a registered class
// and falls back to atCustom without a class when none is found, as do the literal name atCustom
// and the number 9. The description text is kept only when a class was found.
TEST_F(ReportParamRecords, ReadAdvancedChoosesTheKindAndTheClass)
{
    const struct {
        const char *name;
        QString type;
        TAdvancedType kind;
        bool hasClass;
    } cases[] = {
        {"number", QStringLiteral("2"), atCombo, false},
        {"number zero", QStringLiteral("0"), atDialogGrid, false},
        {"number four", QStringLiteral("4"), atCustom, false},
        {"enumeration name", QStringLiteral("atCombo"), atCombo, false},
        {"enumeration name, other case", QStringLiteral("atlist"), atList, false},
        {"registered class", QStringLiteral("TTestInstanceFrame"), atCustom, true},
        {"atCustom looks for a class of that name", QStringLiteral("atCustom"), atCustom, false},
        {"number out of range", QStringLiteral("9"), atCustom, false},
        {"unknown class", QStringLiteral("TNoSuchFrame"), atCustom, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = importParam(c.type);
        std::unique_ptr<TParamAdvanced> adv = TParamRec::ReadAdvanced(text);
        ASSERT_TRUE(adv);
        EXPECT_EQ(adv->Kind, c.kind);
        EXPECT_EQ(adv->ControlClass != nullptr, c.hasClass);
        EXPECT_EQ(adv->Description, c.hasClass ? text : QString());
        // Apart from kind and class, every case reads the same query, key and display fields, and
        // none produces options.
        EXPECT_EQ(adv->SelectString, QStringLiteral("select 1 as k, 'a' as t"));
        EXPECT_EQ(adv->SelectField, QStringLiteral("k"));
        EXPECT_EQ(adv->DisplayField, QStringLiteral("t"));
        EXPECT_TRUE(adv->Options.isEmpty());
    }
    // Even with an empty query text a combo description still reads, and the MasterParameter text
    // comes back unchanged.
    EXPECT_EQ(TParamRec::ReadAdvanced(importParam(QStringLiteral("2"), QString(), QStringLiteral("Base")))->MasterParameter,
              QStringLiteral("Base"));
    // The empty description reads as a dialog grid without a query.
    std::unique_ptr<TParamAdvanced> empty = TParamRec::ReadAdvanced(EmptyImportParamText());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Kind, atDialogGrid);
    EXPECT_TRUE(empty->SelectString.isEmpty());
}

// Null or whitespace-only text means the parameter has no description and yields nullptr without
// an exception. Text that is present but is not a well-formed description with a ParamSource and a
// SelectString raises qv::Exception, and the record constructor passes the same exception on
// rather than building a record.
TEST_F(ReportParamRecords, ReadAdvancedRefusesWhatIsNoDescription)
{
    EXPECT_EQ(TParamRec::ReadAdvanced(QString()), nullptr);
    EXPECT_EQ(TParamRec::ReadAdvanced(QStringLiteral(" \r\n\t")), nullptr);
    const struct {
        const char *name;
        QString text;
    } bad[] = {
        {"malformed", QStringLiteral("<ImportParam><ParamType>2</ParamType>")},
        {"not XML", QStringLiteral("atCombo")},
        {"no SelectString", QStringLiteral("<I><ParamType>2</ParamType><ParamSource><SelectField>k</SelectField>"
                                           "<DisplayField>t</DisplayField></ParamSource></I>")},
        {"no ParamSource", QStringLiteral("<I><ParamType>2</ParamType></I>")},
    };
    for (const auto &c : bad) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(TParamRec::ReadAdvanced(c.text), qv::Exception);
        EXPECT_THROW(TParamRec(QStringLiteral("p"), ptString, false, false, QVariant(), c.text), qv::Exception);
    }
}

// A DOCTYPE declares an entity that points at a temporary file holding a marker word. ReadAdvanced
// may accept the text or refuse it, as long as the file content shows up neither in the query text
// nor in an error message.
TEST_F(ReportParamRecords, AnExternalEntityIsNeverResolved)
{
    QTemporaryFile secret;
    ASSERT_TRUE(secret.open());
    secret.write("TOPSECRET");
    secret.flush();
    const QString text = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE ImportParam [<!ENTITY x SYSTEM \"file://%1\">]>"
                                        "<ImportParam><ParamType>2</ParamType><ParamSource><SelectString>&x;</SelectString>"
                                        "<SelectField>k</SelectField><DisplayField>t</DisplayField></ParamSource></ImportParam>")
                             .arg(secret.fileName());
    try {
        std::unique_ptr<TParamAdvanced> adv = TParamRec::ReadAdvanced(text);
        ASSERT_TRUE(adv);
        EXPECT_FALSE(adv->SelectString.contains(QStringLiteral("TOPSECRET")));
    } catch (const qv::Exception &e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("TOPSECRET")));
    }
    // The frame's own loader, given the same text without a dialog, must refuse it with
    // qv::Exception.
    TestInstanceFrame frame(nullptr);
    EXPECT_THROW(frame.LoadDescriptionText(text), qv::Exception);
}

// A date parameter with the description "1" is turned into a date-time one and keeps no advanced
// description. Without a label the display name falls back to the parameter name, and a new record
// is unassigned with null value and null default.
TEST_F(ReportParamRecords, CreateMakesDateTimeFromOneAndReadsEveryOtherText)
{
    TParamRec dt(QStringLiteral("d"), ptDate, true, false, QVariant(), QStringLiteral("1"), QStringLiteral("h"));
    EXPECT_EQ(dt.ParamType, ptDateTime);
    EXPECT_EQ(dt.Advanced, nullptr);
    EXPECT_EQ(dt.DisplayName, QStringLiteral("d"));
    EXPECT_FALSE(dt.Assigned);
    EXPECT_TRUE(qv::isNull(dt.Value));
    EXPECT_TRUE(qv::isNull(dt.Default));

    // "1" only means date-time for a date; for a string it is no description.
    EXPECT_THROW(TParamRec(QStringLiteral("s"), ptString, false, false, QVariant(), QStringLiteral("1")), qv::Exception);
    // The fifth argument is the default and the last one is the label, which becomes the display
    // name.
    TParamRec plain(QStringLiteral("s"), ptString, false, false, 5, QString(), QString(), QStringLiteral("Метка"));
    EXPECT_EQ(plain.Advanced, nullptr);
    EXPECT_EQ(plain.DisplayName, QStringLiteral("Метка"));
    EXPECT_EQ(plain.Default, QVariant(5));
    TParamRec combo(QStringLiteral("c"), ptInt, false, false, QVariant(), importParam(QStringLiteral("atCombo")));
    ASSERT_TRUE(combo.Advanced);
    EXPECT_EQ(combo.Advanced->Kind, atCombo);

    // SetValue marks the record assigned; ClearValue undoes both the flag and the value.
    combo.SetValue(3);
    EXPECT_TRUE(combo.Assigned);
    combo.ClearValue();
    EXPECT_FALSE(combo.Assigned);
    EXPECT_TRUE(qv::isNull(combo.Value));

    // Options are key=value texts. Option looks the key up without case, so NOT finds not=-1.
    const QStringList options{QStringLiteral("height=40"), QStringLiteral("not=-1")};
    auto adv = std::make_unique<TParamAdvanced>(atList, &options, QStringLiteral("<x/>"), QString(), QString(),
                                                QStringLiteral("k"), QStringLiteral("t"), QStringLiteral("select"));
    std::unique_ptr<TParamRec> list = TParamRec::CreateAdvanced(QStringLiteral("l"), std::move(adv), ptString, true, true, QVariant());
    EXPECT_EQ(list->Advanced->Option(QStringLiteral("NOT")), QStringLiteral("-1"));
    EXPECT_EQ(list->Advanced->Description, QString()); // kept only for a found custom class
}

// Both directions are checked against full tables. ptDateTime and ptUnknown map to a string field,
// and a DateTime field maps back to ptDate. Time, FMTBcd, Blob and Bytes get no parameter type,
// while BCD still counts as float.
TEST_F(ReportParamRecords, TypeConversionsFollowTheirTables)
{
    using qv::data::FieldType;
    const std::pair<TParamType, FieldType> toField[] = {
        {ptString, FieldType::String}, {ptFloat, FieldType::Float},     {ptInt, FieldType::Integer},
        {ptLogical, FieldType::Boolean}, {ptMemo, FieldType::Memo},     {ptDate, FieldType::DateTime},
        {ptDateTime, FieldType::String}, {ptUnknown, FieldType::String},
    };
    for (const auto &[p, f] : toField)
        EXPECT_EQ(ParamTypeToFieldType(p), f) << p;
    const std::pair<FieldType, TParamType> toParam[] = {
        {FieldType::String, ptString},   {FieldType::FixedChar, ptString}, {FieldType::WideString, ptString},
        {FieldType::SmallInt, ptInt},    {FieldType::Integer, ptInt},      {FieldType::Word, ptInt},
        {FieldType::AutoInc, ptInt},     {FieldType::LargeInt, ptInt},     {FieldType::Boolean, ptLogical},
        {FieldType::Float, ptFloat},     {FieldType::Currency, ptFloat},   {FieldType::BCD, ptFloat},
        {FieldType::Date, ptDate},       {FieldType::DateTime, ptDate},    {FieldType::Memo, ptMemo},
        {FieldType::FmtMemo, ptMemo},    {FieldType::Time, ptUnknown},     {FieldType::FMTBcd, ptUnknown},
        {FieldType::Blob, ptUnknown},    {FieldType::Bytes, ptUnknown},
    };
    for (const auto &[f, p] : toParam)
        EXPECT_EQ(FieldTypeToParamType(f), p) << qv::data::fieldTypeName(f).toStdString();
}

// IndexOfParam compares names with case and returns -1 when nothing matches exactly, so Alpha and
// alpha are distinct parameters. It accepts formula records as well, matched by their first
// argument.
TEST_F(ReportParamRecords, IndexOfParamMatchesNamesWithCase)
{
    TParamRec a(QStringLiteral("Alpha"), ptString, false, false, QVariant(), QString());
    TParamRec b(QStringLiteral("alpha"), ptString, false, false, QVariant(), QString());
    const QList<TParamRec *> params{&a, &b};
    EXPECT_EQ(IndexOfParam(params, QStringLiteral("Alpha")), 0);
    EXPECT_EQ(IndexOfParam(params, QStringLiteral("alpha")), 1);
    EXPECT_EQ(IndexOfParam(params, QStringLiteral("ALPHA")), -1);
    TFormulaRec f(QStringLiteral("Sum"), QStringLiteral("fSum"), QStringLiteral("{a}+{b}"));
    EXPECT_EQ(f.Formula(), QStringLiteral("{a}+{b}"));
    const QList<TFormulaRec *> formulas{&f};
    EXPECT_EQ(IndexOfParam(formulas, QStringLiteral("Sum")), 0);
    EXPECT_EQ(IndexOfParam(formulas, QStringLiteral("sum")), -1);
}

// ---------------------------------------------------------------- remembered values

const QString rememberedKey = QStringLiteral("Software\\Quorvane\\2.0\\Reports\\report77");

// Each case starts and ends with the remembered key deleted, so values saved in one case cannot be
// read in another.
class RememberedValues : public testing::Test {
protected:
    void SetUp() override { qv::Registry().deleteKey(QStringLiteral("\\") + rememberedKey); }
    void TearDown() override { qv::Registry().deleteKey(QStringLiteral("\\") + rememberedKey); }

    // Builds parameter P with remembering on, so the helpers can write it and read it back under
    // the shared key.
    static std::unique_ptr<TParamRec> param(TParamType type, const QString &xml = QString(), const QVariant &def = QVariant())
    {
        return std::make_unique<TParamRec>(QStringLiteral("P"), type, true, false, def, xml);
    }
    // Saves through one record and loads into a fresh one of the same type, so the result shows
    // only what survived storage; an unassigned result becomes an invalid QVariant. Values stored
    // by earlier calls in the same case stay in place, since the key is cleared only around each
    // case.
    static QVariant roundTrip(TParamType type, const QVariant &value, const QString &xml = QString())
    {
        auto out = param(type, xml);
        out->SetValue(value);
        SaveRememberedParamValue(rememberedKey, *out);
        auto in = param(type, xml);
        LoadRememberedParamValue(rememberedKey, *in);
        return in->Assigned ? in->Value : QVariant();
    }
};

// Each value must return with the same metatype, not just an equal value. The 1899 date lies
// before day 0 of the OLE calendar, and the text with a comma must stay one string.
TEST_F(RememberedValues, EveryTypeComesBackInItsStoredType)
{
    const QDateTime moment(QDate(2026, 12, 14), QTime(13, 45, 10));
    const struct {
        TParamType type;
        QVariant value;
        QVariant expected;
    } cases[] = {
        {ptString, QStringLiteral("текст, с запятой"), QStringLiteral("текст, с запятой")},
        {ptFloat, 2.5, 2.5},
        {ptInt, 42, 42},
        {ptLogical, true, true},
        {ptLogical, false, false},
        {ptMemo, QStringLiteral("a\nb"), QStringLiteral("a\nb")},
        {ptDate, QDate(2026, 12, 14), QDate(2026, 12, 14)},
        {ptDate, QDate(1899, 12, 29), QDate(1899, 12, 29)},
        {ptDateTime, moment, moment},
        {ptUnknown, QStringLiteral("x"), QStringLiteral("x")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        const QVariant back = roundTrip(c.type, c.value);
        EXPECT_EQ(back, c.expected);
        EXPECT_EQ(back.metaType(), c.expected.metaType());
    }
    // With a combo description the int parameter keeps the text it was given, so the string 5
    // comes back as a string.
    EXPECT_EQ(roundTrip(ptInt, QStringLiteral("5"), importParam(QStringLiteral("2"))), QVariant(QStringLiteral("5")));
}

// Inspects the raw registry values: the float and the plain date are stored as binary data, the
// date parameter with description 1 as ISO date-time text, and the logical as an integer.
TEST_F(RememberedValues, StoredFormsAreTheRegistryTypes)
{
    auto p = param(ptFloat);
    p->SetValue(1.5);
    SaveRememberedParamValue(rememberedKey, *p);
    auto d = std::make_unique<TParamRec>(QStringLiteral("D"), ptDate, true, false, QVariant(), QString());
    d->SetValue(QDate(1900, 1, 1));
    SaveRememberedParamValue(rememberedKey, *d);
    auto t = std::make_unique<TParamRec>(QStringLiteral("T"), ptDate, true, false, QVariant(), QStringLiteral("1"));
    t->SetValue(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    SaveRememberedParamValue(rememberedKey, *t);
    auto b = std::make_unique<TParamRec>(QStringLiteral("B"), ptLogical, true, false, QVariant(), QString());
    b->SetValue(true);
    SaveRememberedParamValue(rememberedKey, *b);

    qv::Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(QStringLiteral("\\") + rememberedKey));
    EXPECT_EQ(reg.readBinaryData(QStringLiteral("P")), QByteArray::fromHex("000000000000f83f"));
    // 1900-01-01 is day 2 of the OLE calendar.
    EXPECT_EQ(reg.readBinaryData(QStringLiteral("D")), QByteArray::fromHex("0000000000000040"));
    EXPECT_EQ(reg.readString(QStringLiteral("T")), QStringLiteral("2026-01-02T03:04:05"));
    EXPECT_EQ(reg.readInteger(QStringLiteral("B")), 1);
}

// Loading order: with nothing stored the default is taken and the record becomes assigned, a
// stored value beats the default, and a record already assigned is left as it is.
TEST_F(RememberedValues, LoadingTakesTheDefaultFirstAndLeavesAssignedOnesAlone)
{
    auto p = param(ptInt, QString(), 7);
    LoadRememberedParamValue(rememberedKey, *p);
    EXPECT_TRUE(p->Assigned);
    EXPECT_EQ(p->Value, QVariant(7)); // nothing stored: the default
    EXPECT_FALSE(qv::Registry().keyExists(QStringLiteral("\\") + rememberedKey)); // reading creates no key

    auto stored = param(ptInt);
    stored->SetValue(11);
    SaveRememberedParamValue(rememberedKey, *stored);
    auto withDefault = param(ptInt, QString(), 7);
    LoadRememberedParamValue(rememberedKey, *withDefault);
    EXPECT_EQ(withDefault->Value, QVariant(11));

    auto assigned = param(ptInt, QString(), 7);
    assigned->SetValue(3);
    LoadRememberedParamValue(rememberedKey, *assigned);
    EXPECT_EQ(assigned->Value, QVariant(3));

    // Without SaveValue, loading does nothing at all, not even the default.
    auto notSaved = param(ptInt, QString(), 7);
    notSaved->SaveValue = false;
    LoadRememberedParamValue(rememberedKey, *notSaved);
    EXPECT_FALSE(notSaved->Assigned);

    auto noKey = param(ptInt, QString(), 7);
    LoadRememberedParamValue(QString(), *noKey);
    EXPECT_FALSE(noKey->Assigned); // an empty key touches nothing, not even the default
    // Saving under an empty key writes nothing, so the value 11 stored earlier is still what
    // loads.
    noKey->SetValue(99);
    SaveRememberedParamValue(QString(), *noKey);
    auto check = param(ptInt);
    LoadRememberedParamValue(rememberedKey, *check);
    EXPECT_EQ(check->Value, QVariant(11));
}

// The calls share one stored value P. A null or a text that is no date leaves the date saved by
// the first call, and likewise x leaves the integer 4 in place. An unreadable date-time text comes
// back as a string.
TEST_F(RememberedValues, AValueThatDoesNotConvertKeepsTheStoredOne)
{
    EXPECT_EQ(roundTrip(ptDate, QDate(2020, 5, 6)), QVariant(QDate(2020, 5, 6)));
    EXPECT_EQ(roundTrip(ptDate, qv::nullVariant()), QVariant(QDate(2020, 5, 6)));
    EXPECT_EQ(roundTrip(ptDate, QStringLiteral("не дата")), QVariant(QDate(2020, 5, 6)));
    EXPECT_EQ(roundTrip(ptInt, 4), QVariant(4));
    EXPECT_EQ(roundTrip(ptInt, QStringLiteral("x")), QVariant(4));
    EXPECT_EQ(roundTrip(ptDateTime, QStringLiteral("31.02.2020 10:00")).metaType().id(), QMetaType::QString);
}

// Keys with a blank, a comma or a double quote are wrapped in double quotes with inner quotes
// doubled, while an apostrophe or digits stay bare; the text reads back to the same keys.
TEST_F(RememberedValues, ListTextsKeepQuotesCommasAndSpaces)
{
    const QStringList keys{QStringLiteral("a b"), QStringLiteral("c,d"), QStringLiteral("say \"hi\""),
                           QStringLiteral("O'Brien"), QStringLiteral("7")};
    const QString text = ParamListText(keys, QString(), false);
    EXPECT_EQ(text, QStringLiteral("\"a b\",\"c,d\",\"say \"\"hi\"\"\",O'Brien,7"));
    // excluded starts true, so the read must actively clear it when no marker leads the text.
    bool excluded = true;
    EXPECT_EQ(ParamListKeys(text, QString(), excluded), keys);
    EXPECT_FALSE(excluded);
    // The marker, followed by a comma, is written first only when excluded is set; an empty list
    // gives empty text even then.
    EXPECT_EQ(ParamListText(keys, QStringLiteral("-1"), true), QStringLiteral("-1,") + text);
    EXPECT_EQ(ParamListText({}, QStringLiteral("-1"), true), QString());
    EXPECT_EQ(ParamListKeys(QStringLiteral("-1,3,7"), QStringLiteral("-1"), excluded), (QStringList{"3", "7"}));
    EXPECT_TRUE(excluded);
    // Only a leading marker counts; later in the text it is just another key.
    EXPECT_EQ(ParamListKeys(QStringLiteral("3,-1"), QStringLiteral("-1"), excluded), (QStringList{"3", "-1"}));
    EXPECT_FALSE(excluded);

    const QString xml = importParam(QStringLiteral("atList"));
    // A list parameter remembers its text unchanged.
    EXPECT_EQ(roundTrip(ptString, text, xml), QVariant(text));
}

// OLE dates count days from 1899-12-30 and the fraction gives the time of day, so 1.75 is one day
// later at 18:00 (0.75 × 24 hours). For negative values the fraction still counts forward from
// midnight: -1.25 is the day before at 06:00, not 18:00 on the day before that.
TEST_F(RememberedValues, OleDatesCountFromTheEndOf1899)
{
    EXPECT_EQ(DateTimeToOleDate(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    EXPECT_EQ(DateTimeToOleDate(QDateTime(QDate(1899, 12, 31), QTime(18, 0))), 1.75);
    EXPECT_EQ(DateTimeToOleDate(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_EQ(OleDateToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(OleDateToDateTime(46005.5), QDateTime(QDate(2025, 12, 14), QTime(12, 0)));
}

// ---------------------------------------------------------------- the dialog

class ParamsDialog : public testing::Test {
public:
    // Runs once for the whole suite on its own connection, before any dialog case, calling the
    // database function qv_generate_space with the arguments shown.
    static void SetUpTestSuite()
    {
        qv::data::Connection c;
        c.setConnectionString(qvtest::database().connectionString());
        c.open();
        c.execute(QStringLiteral("select * from qv_generate_space(30, 'R')"));
    }

protected:
    // Each case starts without remembered values and with its own open connection. It also
    // registers the test frame, so a description naming TTestInstanceFrame gets an editor.
    void SetUp() override
    {
        qv::Registry().deleteKey(QStringLiteral("\\") + rememberedKey);
        conn.setConnectionString(qvtest::database().connectionString());
        conn.open();
        RegisterParamControlClass(QStringLiteral("TTestInstanceFrame"),
                                  [](QWidget *owner) -> QWidget * { return new TestInstanceFrame(owner); });
    }
    // Resetting BrowseForFolder matters because a case installs a lambda capturing its locals by
    // reference; left in place, the lambda would outlive them.
    void TearDown() override
    {
        UnregisterParamControlClass(QStringLiteral("TTestInstanceFrame"));
        TfmCrwParams::BrowseForFolder = nullptr;
        qv::Registry().deleteKey(QStringLiteral("\\") + rememberedKey);
    }

    // Each record is owned by owned and listed in params in the order added, and the dialog
    // numbers editors and their labels by that position (editor n, label ln). Hint and label get
    // the parameter name appended so each editor can be told apart; save decides whether the value
    // is remembered.
    TParamRec *add(const QString &name, TParamType type, const QString &xml = QString(), bool save = false)
    {
        owned.push_back(std::make_unique<TParamRec>(name, type, save, false, QVariant(), xml,
                                                    QStringLiteral("Подсказка ") + name, QStringLiteral("Метка ") + name));
        params << owned.back().get();
        return owned.back().get();
    }
    // Collects the first column of every row, so expected keys come from the database rather than
    // being written into the cases.
    QList<QVariant> sqlColumn(const QString &sql)
    {
        TQELADOQuery q;
        q.setConnection(&conn);
        q.setSqlText(sql);
        q.open();
        QList<QVariant> values;
        for (q.first(); !q.eof(); q.next())
            values << q.field(0)->value();
        return values;
    }
    // Runs the dialog; action gets it while it is shown.
    bool run(const std::function<void(TfmCrwParams *)> &action, const QString &key = rememberedKey,
             const TParamCallback &callback = {})
    {
        // The handler is registered before ShowReportParams because that call blocks while the
        // dialog is modal; the action then drives the dialog and must close it with OK or Cancel.
        // In the cases here the result is true after OK and false after Cancel.
        qvtest::whenModalShown([&](QWidget *modal) {
            auto *dialog = qobject_cast<TfmCrwParams *>(modal);
            ASSERT_NE(dialog, nullptr);
            action(dialog);
        });
        return ShowReportParams(params, &conn, QStringLiteral("Отчёт"), key, callback, this);
    }
    // Returns the editor at position n cast to W, reporting the position when it is missing or of
    // another class; callers then get nullptr.
    template <class W> static W *editor(TfmCrwParams *d, int n)
    {
        auto *w = qobject_cast<W *>(d->ParamEditor(n));
        EXPECT_NE(w, nullptr) << "c" << n;
        return w;
    }
    // Chooses the row of a combo's list as the user does: open the list, move to the row, press Enter.
    static void chooseInCombo(QComboBox *combo, int row)
    {
        // Going through the popup and Enter chooses the row the way a user does, which the cascade
        // case relies on to move the master's current record.
        combo->showPopup();
        combo->view()->setCurrentIndex(combo->model()->index(row, 0));
        QTest::keyClick(combo->view(), Qt::Key_Return);
    }
    // Answers the next record picker by choosing the record whose key field holds the key.
    static void pickNext(const QString &keyField, const QVariant &key, int *shownRows = nullptr)
    {
        // The lambda copies its arguments because it runs later, when the picker opens after the
        // caller's click. It checks that the key field is hidden, optionally reports how many
        // records the picker offers, and closes with OK on the record holding the key.
        qvtest::whenModalShown([=](QWidget *modal) {
            EXPECT_EQ(modal->windowTitle(), QStringLiteral("Выберите значение"));
            auto *frame = modal->findChild<TfrmGrid *>();
            ASSERT_NE(frame, nullptr);
            qv::data::DataSet *ds = frame->dsGrid->dataSet();
            EXPECT_FALSE(ds->fields().first()->visible());
            if (shownRows)
                *shownRows = ds->recordCount();
            EXPECT_TRUE(ds->locate(keyField, key));
            qvtest::clickButton(modal, QStringLiteral("OK"));
        });
    }

    qv::data::Connection conn;
    // Keeps the records alive for the whole case; params holds the same pointers in dialog order.
    std::vector<std::unique_ptr<TParamRec>> owned;
    QList<TParamRec *> params;
};

// Base types ordered by key, so row n of a combo over this query matches entry n of sqlColumn on
// the same text.
const QString kBaseTypes = QStringLiteral("select IdBaseType, BaseTypeName from vw_MD_BaseTypes order by IdBaseType");
// The :IdBaseType parameter is filled from the master parameter or, when there is no master,
// through the callback.
const QString kInstancesOfType = QStringLiteral("select IdInstance, InstanceName, IdBaseType from vw_APP_InterfaceInstances"
                                                " where IdBaseType = :IdBaseType order by IdInstance");
// Four text keys, one with an apostrophe, one with a blank, one with a comma and a plain one, so
// both the list quoting and the SQL text of keys are exercised.
const QString kTextKeys = QStringLiteral("select * from (values ('O''Brien', 'Апостроф'), ('a b', 'Пробел'),"
                                         " ('x,y', 'Запятая'), ('plain', 'Простой')) t(k, name) order by name");

// Like importParam, but the key and display field names are free and there are no ParamValues; the
// master name goes into MasterParameter.
QString importParamFields(const QString &type, const QString &select, const QString &key, const QString &text,
                          const QString &master = QString())
{
    return QStringLiteral("<ImportParam><ParamType>%1</ParamType><ParamSource><SelectString><![CDATA[%2]]></SelectString>"
                          "<SelectField>%3</SelectField><DisplayField>%4</DisplayField>"
                          "<MasterParameter>%5</MasterParameter></ParamSource></ImportParam>")
        .arg(type, select, key, text, master);
}

// An empty parameter list shows no dialog and answers false.
TEST_F(ParamsDialog, AnEmptyListShowsNothing)
{
    EXPECT_FALSE(ShowReportParams({}, &conn, QStringLiteral("x"), rememberedKey));
}

TEST_F(ParamsDialog, EveryPlainEditorIsReadBackOnOk)
{
    TParamRec *s = add(QStringLiteral("S"), ptString, QString(), true);
    TParamRec *f = add(QStringLiteral("F"), ptFloat, QString(), true);
    TParamRec *i = add(QStringLiteral("I"), ptInt, QString(), true);
    TParamRec *l = add(QStringLiteral("L"), ptLogical, QString(), true);
    TParamRec *m = add(QStringLiteral("M"), ptMemo, QString(), true);
    TParamRec *d = add(QStringLiteral("D"), ptDate, QString(), true);
    TParamRec *t = add(QStringLiteral("T"), ptDate, QStringLiteral("1"), true);
    TParamRec *u = add(QStringLiteral("U"), ptUnknown);
    i->SetValue(5);
    i->AlwaysPrompt = true;
    const QDate today = QDate::currentDate();
    EXPECT_TRUE(run([&](TfmCrwParams *dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Отчёт"));
        EXPECT_EQ(dlg->findChild<QLabel *>(QStringLiteral("l0"))->text(), QStringLiteral("Метка S"));
        EXPECT_EQ(dlg->findChild<QLabel *>(QStringLiteral("l3")), nullptr); // the check box carries the label
        EXPECT_EQ(editor<QCheckBox>(dlg, 3)->text(), QStringLiteral("Метка L"));
        EXPECT_EQ(editor<QLineEdit>(dlg, 0)->toolTip(), QStringLiteral("Подсказка S"));
        EXPECT_EQ(editor<qv::grid::SpinEdit>(dlg, 2)->value(), 5.0);
        // A date editor with no value starts at today's date in dd.MM.yyyy form.
        EXPECT_EQ(editor<QLineEdit>(dlg, 5)->text(), today.toString(QStringLiteral("dd.MM.yyyy")));
        auto *time = dlg->findChild<QTimeEdit *>(QStringLiteral("t6"));
        ASSERT_NE(time, nullptr);
        // The time editor sits 6 pixels to the right of the date editor. right() is the last pixel
        // column, so with a date editor covering x 100 to 199 the time editor starts at 199 + 1 +
        // 6 = 206.
        EXPECT_EQ(time->x(), editor<QLineEdit>(dlg, 6)->geometry().right() + 1 + 6);
        EXPECT_EQ(time->toolTip(), QStringLiteral("Подсказка T"));

        editor<QLineEdit>(dlg, 0)->setText(QStringLiteral("строка"));
        editor<qv::grid::SpinEdit>(dlg, 1)->setValue(2.75);
        editor<qv::grid::SpinEdit>(dlg, 2)->setValue(12);
        editor<QCheckBox>(dlg, 3)->setChecked(true);
        editor<QPlainTextEdit>(dlg, 4)->setPlainText(QStringLiteral("раз\nдва"));
        // Dates are typed as dd.MM.yyyy, so 01.02.2024 is 1 February.
        editor<QLineEdit>(dlg, 5)->setText(QStringLiteral("01.02.2024"));
        editor<QLineEdit>(dlg, 6)->setText(QStringLiteral("03.04.2025"));
        time->setTime(QTime(17, 35));
        // An editor that still has the focus hands over its text when OK is pressed.
        QLineEdit *last = editor<QLineEdit>(dlg, 7);
        last->setFocus();
        QTest::keyClicks(last, QStringLiteral("typed"));
        qvtest::saveScreenshot(dlg, QStringLiteral("reportparams_plain"));
        QTest::mouseClick(dlg->BitBtn1, Qt::LeftButton);
    }));
    // After OK every record is assigned, the date-time joining the date text with the time
    // editor's value.
    EXPECT_EQ(s->Value, QVariant(QStringLiteral("строка")));
    EXPECT_EQ(f->Value, QVariant(2.75));
    EXPECT_EQ(i->Value, QVariant(12));
    EXPECT_EQ(l->Value, QVariant(true));
    EXPECT_EQ(m->Value, QVariant(QStringLiteral("раз\nдва")));
    EXPECT_EQ(d->Value, QVariant(QDate(2024, 2, 1)));
    EXPECT_EQ(t->Value, QVariant(QDateTime(QDate(2025, 4, 3), QTime(17, 35))));
    EXPECT_EQ(u->Value, QVariant(QStringLiteral("typed")));
    for (TParamRec *p : params)
        EXPECT_TRUE(p->Assigned) << p->Name.toStdString();

    // The remembered values come back into the editors, the date-time into both of its editors.
    for (TParamRec *p : params)
        p->ClearValue();
    // The cleared records pick up their remembered values before the dialog opens. Cancel answers
    // false but leaves those loaded values in the records.
    EXPECT_FALSE(run([&](TfmCrwParams *dlg) {
        EXPECT_EQ(editor<QLineEdit>(dlg, 0)->text(), QStringLiteral("строка"));
        EXPECT_EQ(editor<qv::grid::SpinEdit>(dlg, 1)->value(), 2.75);
        EXPECT_TRUE(editor<QCheckBox>(dlg, 3)->isChecked());
        EXPECT_EQ(editor<QPlainTextEdit>(dlg, 4)->toPlainText(), QStringLiteral("раз\nдва"));
        EXPECT_EQ(editor<QLineEdit>(dlg, 5)->text(), QStringLiteral("01.02.2024"));
        EXPECT_EQ(editor<QLineEdit>(dlg, 6)->text(), QStringLiteral("03.04.2025"));
        EXPECT_EQ(dlg->findChild<QTimeEdit *>(QStringLiteral("t6"))->time(), QTime(17, 35));
        EXPECT_EQ(editor<QLineEdit>(dlg, 7)->text(), QString()); // not remembered
        QTest::mouseClick(dlg->BitBtn2, Qt::LeftButton);
    }));
    // Cancel: the values are those loaded from the registry; the one without SaveValue is untouched.
    EXPECT_EQ(s->Value, QVariant(QStringLiteral("строка")));
    EXPECT_EQ(t->Value, QVariant(QDateTime(QDate(2025, 4, 3), QTime(17, 35))));
    EXPECT_FALSE(u->Assigned);
}

// H is assigned without AlwaysPrompt, so it gets no editor or label and keeps its value; its value
// is not remembered either.
TEST_F(ParamsDialog, AnAssignedParameterWithoutAlwaysPromptIsNeitherShownNorSaved)
{
    TParamRec *hidden = add(QStringLiteral("H"), ptString, QString(), true);
    hidden->SetValue(QStringLiteral("задано"));
    TParamRec *shown = add(QStringLiteral("S"), ptString, QString(), true);
    TParamRec *empty = add(QStringLiteral("E"), ptDate, QString(), true);
    EXPECT_TRUE(run([&](TfmCrwParams *dlg) {
        EXPECT_EQ(dlg->ParamEditor(0), nullptr);
        EXPECT_EQ(dlg->findChild<QLabel *>(QStringLiteral("l0")), nullptr);
        // With position 0 skipped, the first shown label starts at the top margin of 6 and its
        // editor 2 pixels below; a label 16 pixels high puts the editor at y 24.
        EXPECT_EQ(dlg->ParamEditor(1)->y(), 6 + dlg->findChild<QLabel *>(QStringLiteral("l1"))->height() + 2);
        editor<QLineEdit>(dlg, 1)->setText(QStringLiteral("b"));
        editor<QLineEdit>(dlg, 2)->clear();
        dlg->BitBtn1->click();
    }));
    EXPECT_EQ(hidden->Value, QVariant(QStringLiteral("задано")));
    EXPECT_EQ(shown->Value, QVariant(QStringLiteral("b")));
    EXPECT_TRUE(empty->Assigned);
    EXPECT_TRUE(qv::isNull(empty->Value)); // an empty date is Null ...
    qv::Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(QStringLiteral("\\") + rememberedKey));
    EXPECT_FALSE(reg.valueExists(QStringLiteral("H")));
    EXPECT_TRUE(reg.valueExists(QStringLiteral("S")));
    EXPECT_FALSE(reg.valueExists(QStringLiteral("E"))); // ... and is not remembered
}

// Positions: 0 grid lookup, 1 list over text keys (type 1 gets the same list editor as atList), 2
// combo over base types, 3 folder, 4 the registered frame with master c, 5 a list without a query
// that asks for typed values.
TEST_F(ParamsDialog, EveryAdvancedEditorIsReadBackOnOk)
{
    const QList<QVariant> types = sqlColumn(kBaseTypes);
    ASSERT_GE(types.size(), 2);
    const QList<QVariant> instances = sqlColumn(QStringLiteral("select IdInstance from vw_APP_InterfaceInstances order by IdInstance"));
    ASSERT_GE(instances.size(), 3);
    TParamRec *grid = add(QStringLiteral("G"), ptInt,
                          importParamFields(QStringLiteral("atDialogGrid"), QStringLiteral("select IdInstance, InstanceName from vw_APP_InterfaceInstances"),
                                            QStringLiteral("IdInstance"), QStringLiteral("InstanceName")), true);
    TParamRec *list = add(QStringLiteral("L"), ptString,
                          importParamFields(QStringLiteral("1"), kTextKeys, QStringLiteral("k"), QStringLiteral("name")), true);
    TParamRec *combo = add(QStringLiteral("C"), ptInt,
                           importParamFields(QStringLiteral("2"), kBaseTypes, QStringLiteral("IdBaseType"), QStringLiteral("BaseTypeName")), true);
    TParamRec *folder = add(QStringLiteral("F"), ptString,
                            importParamFields(QStringLiteral("atDirectory"), QString(), QStringLiteral("k"), QStringLiteral("t")), true);
    TParamRec *custom = add(QStringLiteral("X"), ptInt,
                            importParamFields(QStringLiteral("TTestInstanceFrame"), QString(), QStringLiteral("k"), QStringLiteral("t"),
                                              QStringLiteral("c")), true);
    TParamRec *freeList = add(QStringLiteral("N"), ptString,
                              importParamFields(QStringLiteral("atList"), QString(), QStringLiteral("k"), QStringLiteral("t")), true);
    QString browsedTitle;
    // The folder hook gets the dialog's title and the editor's current text and returns the chosen
    // path. Appending a subfolder shows in the result that the start text was passed in.
    TfmCrwParams::BrowseForFolder = [&](const QString &title, const QString &start) {
        browsedTitle = title;
        return start + QStringLiteral("/выбран");
    };
    const QList<QVariant> ofType = sqlColumn(QStringLiteral("select IdInstance from vw_APP_InterfaceInstances where IdBaseType = %1"
                                                            " order by IdInstance").arg(types.at(1).toInt()));
    int rowsOnSecondPick = -1;
    EXPECT_TRUE(run([&](TfmCrwParams *dlg) {
        // Six sources for these six advanced parameters.
        EXPECT_EQ(dlg->Sources.size(), 6u);
        auto *gridEdit = editor<TQELButtonEdit>(dlg, 0);
        EXPECT_TRUE(gridEdit->isReadOnly());
        // The picker handler is set before the button click that opens it. The grid editor is
        // read-only, so the picker is the only way to fill it.
        pickNext(QStringLiteral("IdInstance"), instances.at(2));
        gridEdit->button(0)->click();
        EXPECT_FALSE(gridEdit->text().isEmpty());

        // Text keys with an apostrophe, a blank and a comma; the second pick no longer offers them.
        auto *tree = editor<QTreeWidget>(dlg, 1);
        auto *addButton = dlg->findChild<QPushButton *>(QStringLiteral("ba1"));
        // The exclusion check box stays hidden because this list has no not option.
        EXPECT_FALSE(dlg->findChild<QCheckBox *>(QStringLiteral("cc1"))->isVisible());
        pickNext(QStringLiteral("k"), QStringLiteral("O'Brien"));
        addButton->click();
        pickNext(QStringLiteral("k"), QStringLiteral("a b"), &rowsOnSecondPick);
        addButton->click();
        pickNext(QStringLiteral("k"), QStringLiteral("x,y"));
        addButton->click();
        // Four keys exist; with O'Brien already chosen, the second picker offers only three.
        EXPECT_EQ(rowsOnSecondPick, 3);
        ASSERT_EQ(tree->topLevelItemCount(), 3);
        EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Апостроф"));
        // Deleting the current item, the third one (x,y), leaves two entries.
        tree->setCurrentItem(tree->topLevelItem(2));
        dlg->findChild<QPushButton *>(QStringLiteral("bd1"))->click();
        EXPECT_EQ(tree->topLevelItemCount(), 2);

        auto *cb = editor<TQELDBComboSource>(dlg, 2);
        chooseInCombo(cb, 1);
        EXPECT_EQ(cb->currentIndex(), 1);

        auto *folderEdit = editor<TQELButtonEdit>(dlg, 3);
        folderEdit->setText(QStringLiteral("/tmp"));
        // The button hands /tmp to the folder hook as the start.
        folderEdit->button(0)->click();
        EXPECT_EQ(folderEdit->text(), QStringLiteral("/tmp/выбран"));

        // The frame names c as its master, which matches parameter C without case; after the
        // combo's choice its query holds exactly the instances of that base type.
        auto *frame = dynamic_cast<TestInstanceFrame *>(dlg->ParamEditor(4));
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->query.recordCount(), ofType.size()); // it followed the combo's choice

        // The free list has no query, so its add button ba5 asks for a typed value in an input
        // box.
        qvtest::whenModalShown([](QWidget *box) {
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Новое значение"));
            auto *edit = box->findChild<QLineEdit *>();
            ASSERT_NE(edit, nullptr);
            edit->setText(QStringLiteral("своё значение"));
            qvtest::clickButton(box, QStringLiteral("OK"));
        });
        dlg->findChild<QPushButton *>(QStringLiteral("ba5"))->click();
        qvtest::saveScreenshot(dlg, QStringLiteral("reportparams_advanced"));
        dlg->BitBtn1->click();
    }));
    EXPECT_EQ(grid->Value, instances.at(2));
    // The remaining keys joined in list form: O'Brien stays bare, a b is quoted for its blank.
    EXPECT_EQ(list->Value, QVariant(QStringLiteral("O'Brien,\"a b\"")));
    EXPECT_EQ(combo->Value, types.at(1));
    EXPECT_EQ(folder->Value, QVariant(QStringLiteral("/tmp/выбран")));
    EXPECT_EQ(browsedTitle, QStringLiteral("Выбор каталога с исходными файлами"));
    // The frame reports its first record, or null when the chosen type has no instances.
    EXPECT_EQ(custom->Value, ofType.value(0, qv::nullVariant()));
    // The typed value contains a blank and so is stored quoted.
    EXPECT_EQ(freeList->Value, QVariant(QStringLiteral("\"своё значение\"")));

    // Everything comes back from the registry: the grid shows its text, the list its entries.
    for (TParamRec *p : params)
        p->ClearValue();
    EXPECT_FALSE(run([&](TfmCrwParams *dlg) {
        EXPECT_FALSE(editor<TQELButtonEdit>(dlg, 0)->text().isEmpty());
        auto *tree = editor<QTreeWidget>(dlg, 1);
        ASSERT_EQ(tree->topLevelItemCount(), 2);
        EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Пробел"));
        // The combo is restored to the same row, and the folder editor to the chosen path.
        EXPECT_EQ(editor<TQELDBComboSource>(dlg, 2)->currentIndex(), 1);
        EXPECT_EQ(editor<TQELButtonEdit>(dlg, 3)->text(), QStringLiteral("/tmp/выбран"));
        auto *frame = dynamic_cast<TestInstanceFrame *>(dlg->ParamEditor(4));
        // The frame receives the remembered value through exactly one SetValue call.
        EXPECT_EQ(frame->setValueCalls.size(), 1);
        EXPECT_EQ(editor<QTreeWidget>(dlg, 5)->topLevelItem(0)->text(0), QStringLiteral("своё значение"));
        dlg->BitBtn2->click();
    }));
}

// The list starts with plain. The picker's filter hides it and leaves three of the four keys, so
// the case turns the filter off to pick plain anyway; the dialog must then select the existing
// entry instead of adding a second one. The empty key passed to run means nothing is remembered.
TEST_F(ParamsDialog, APickedListKeyThatIsAlreadyChosenIsNotAddedTwice)
{
    TParamRec *list = add(QStringLiteral("L"), ptString,
                          importParamFields(QStringLiteral("atList"), kTextKeys, QStringLiteral("k"), QStringLiteral("name")));
    list->SetValue(QStringLiteral("plain"));
    list->AlwaysPrompt = true;
    EXPECT_TRUE(run([&](TfmCrwParams *dlg) {
        auto *tree = editor<QTreeWidget>(dlg, 0);
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        // The filter leaves the chosen key out, so the only way to pick it again is a record outside the
        // filter: pick it through a data set that no longer filters.
        qvtest::whenModalShown([](QWidget *modal) {
            qv::data::DataSet *ds = modal->findChild<TfrmGrid *>()->dsGrid->dataSet();
            EXPECT_EQ(ds->recordCount(), 3);
            ds->setFiltered(false);
            EXPECT_TRUE(ds->locate(QStringLiteral("k"), QStringLiteral("plain")));
            qvtest::clickButton(modal, QStringLiteral("OK"));
        });
        // No item is current before the pick, so the later check shows that the dialog itself
        // selected the duplicate.
        tree->setCurrentItem(nullptr);
        dlg->findChild<QPushButton *>(QStringLiteral("ba0"))->click();
        EXPECT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
        dlg->BitBtn1->click();
    }, QString()));
    EXPECT_EQ(list->Value, QVariant(QStringLiteral("plain")));
}

// The description is built from options: not=-1 makes -1 the exclusion marker and height=60 fixes
// the list's height. The remembered text is written straight into the registry, marker first.
TEST_F(ParamsDialog, TheExclusionMarkerOfAListIsRestoredAndDropped)
{
    const QList<QVariant> instances = sqlColumn(QStringLiteral("select IdInstance from vw_APP_InterfaceInstances order by IdInstance"));
    ASSERT_GE(instances.size(), 2);
    const QStringList options{QStringLiteral("not=-1"), QStringLiteral("height=60")};
    auto adv = std::make_unique<TParamAdvanced>(atList, &options, QString(), QString(), QString(), QStringLiteral("IdInstance"),
                                                QStringLiteral("InstanceName"),
                                                QStringLiteral("select IdInstance, InstanceName from vw_APP_InterfaceInstances"));
    owned.push_back(TParamRec::CreateAdvanced(QStringLiteral("L"), std::move(adv), ptString, true, false, QVariant()));
    params << owned.back().get();
    {
        qv::Registry reg;
        reg.openKey(QStringLiteral("\\") + rememberedKey, true);
        reg.writeString(QStringLiteral("L"), QStringLiteral("-1,%1,%2").arg(instances.at(0).toString(), instances.at(1).toString()));
    }
    EXPECT_TRUE(run([&](TfmCrwParams *dlg) {
        auto *tree = editor<QTreeWidget>(dlg, 0);
        // The list takes its height from the option and restores both keys and the checked marker
        // box from the remembered text.
        EXPECT_EQ(tree->height(), 60);
        EXPECT_EQ(tree->topLevelItemCount(), 2);
        auto *cc = dlg->findChild<QCheckBox *>(QStringLiteral("cc0"));
        EXPECT_TRUE(cc->isVisible());
        EXPECT_TRUE(cc->isChecked());
        // ReadParamControlValue gives the text the editor would store, marker included while the
        // box is checked.
        EXPECT_EQ(dlg->ReadParamControlValue(*params.at(0), 0),
                  QVariant(QStringLiteral("-1,%1,%2").arg(instances.at(0).toString(), instances.at(1).toString())));
        qvtest::saveScreenshot(dlg, QStringLiteral("reportparams_list_exclude"));
        // Unchecking drops the marker, so OK stores only the two keys.
        cc->setChecked(false);
        dlg->BitBtn1->click();
    }));
    EXPECT_EQ(params.at(0)->Value, QVariant(QStringLiteral("%1,%2").arg(instances.at(0).toString(), instances.at(1).toString())));
}

// Inst names base as master, matched without case to Base. Early names Late, which comes after it,
// so that pair stays unlinked. Sources are numbered in parameter order.
TEST_F(ParamsDialog, ATwoLevelCascadeRefreshesTheDependantOncePerChoice)
{
    const QList<QVariant> types = sqlColumn(kBaseTypes);
    ASSERT_GE(types.size(), 3);
    add(QStringLiteral("Base"), ptInt, importParamFields(QStringLiteral("atCombo"), kBaseTypes, QStringLiteral("IdBaseType"),
                                                         QStringLiteral("BaseTypeName")));
    TParamRec *inst = add(QStringLiteral("Inst"), ptInt,
                          importParamFields(QStringLiteral("atCombo"), kInstancesOfType, QStringLiteral("IdInstance"),
                                            QStringLiteral("InstanceName"), QStringLiteral("base")));
    // A combo whose master comes later in the list is not linked to it.
    add(QStringLiteral("Early"), ptInt, importParamFields(QStringLiteral("atCombo"), kBaseTypes, QStringLiteral("IdBaseType"),
                                                          QStringLiteral("BaseTypeName"), QStringLiteral("Late")));
    add(QStringLiteral("Late"), ptInt, importParamFields(QStringLiteral("atCombo"), kBaseTypes, QStringLiteral("IdBaseType"),
                                                         QStringLiteral("BaseTypeName")));
    EXPECT_TRUE(run([&](TfmCrwParams *dlg) {
        ASSERT_EQ(dlg->Sources.size(), 4u);
        EXPECT_EQ(dlg->Sources[0]->Dependants.size(), 1);
        EXPECT_TRUE(dlg->Sources[3]->Dependants.isEmpty());
        // The dependant starts out filtered by the master's current base type.
        qv::data::DataSet *master = dlg->Sources[0]->DataSource->dataSet();
        qv::data::DataSet *dependant = dlg->Sources[1]->DataSource->dataSet();
        EXPECT_EQ(dependant->fieldByName(u"IdBaseType")->value(), master->fieldByName(u"IdBaseType")->value());
        int opens = 0;
        // Counts every reopen of the dependant from here on.
        dependant->AfterOpen = [&](qv::data::DataSet *) { ++opens; };
        auto *base = editor<TQELDBComboSource>(dlg, 0);
        auto *child = editor<TQELDBComboSource>(dlg, 1);
        // Rows 2, 1, 1: choosing 2 reopens once (opens becomes 1), switching to 1 reopens again
        // (opens 2), and choosing 1 once more finds before already at 2 and expects no reopen,
        // which is the case the ternary picks out.
        for (int row : {2, 1, 1}) {
            const int before = opens;
            chooseInCombo(base, row);
            // The master's current key follows the chosen row, because the combo rows keep the
            // query's order.
            EXPECT_EQ(master->fieldByName(u"IdBaseType")->value(), types.at(row));
            // A new base type reopens the instances once; choosing the same one again does nothing.
            EXPECT_EQ(opens - before, row == 1 && before == 2 ? 0 : 1) << row;
            for (dependant->first(); !dependant->eof(); dependant->next())
                EXPECT_EQ(dependant->fieldByName(u"IdBaseType")->value(), types.at(row));
        }
        EXPECT_EQ(opens, 2);
        // A choice in the dependant itself must not reopen it; the guard covers a base type
        // without instances.
        if (child->count() > 0) {
            chooseInCombo(child, child->count() - 1);
            EXPECT_EQ(opens, 2);
        }
        dlg->BitBtn1->click();
    }, QString()));
    const QList<QVariant> ofType = sqlColumn(QStringLiteral("select IdInstance from vw_APP_InterfaceInstances where IdBaseType = %1"
                                                            " order by IdInstance").arg(types.at(1).toInt()));
    // The child's last row was chosen, so the value is the last instance of the second base type,
    // or null when there is none.
    EXPECT_EQ(inst->Value, ofType.isEmpty() ? qv::nullVariant() : ofType.last());
}

// G is a grid lookup whose query has the :IdBaseType parameter but no master, so the dialog asks
// the callback for it. The remembered key is written as text before the run.
TEST_F(ParamsDialog, AParameterisedGridLookupShowsItsRememberedText)
{
    const QList<QVariant> types = sqlColumn(kBaseTypes);
    const QList<QVariant> ofType = sqlColumn(QStringLiteral("select IdInstance from vw_APP_InterfaceInstances where IdBaseType = %1")
                                                 .arg(types.at(1).toInt()));
    ASSERT_FALSE(ofType.isEmpty());
    TParamRec *grid = add(QStringLiteral("G"), ptInt,
                          importParamFields(QStringLiteral("0"), kInstancesOfType, QStringLiteral("IdInstance"), QStringLiteral("InstanceName")),
                          true);
    {
        qv::Registry reg;
        reg.openKey(QStringLiteral("\\") + rememberedKey, true);
        reg.writeString(QStringLiteral("G"), ofType.first().toString());
    }
    QStringList asked;
    // The callback receives the userData that run passes (the fixture itself) and mode 0, and
    // fills the value only for IdBaseType, compared without case.
    const TParamCallback callback = [&](void *userData, int mode, const QString &name, QVariant &value) {
        EXPECT_EQ(userData, this);
        EXPECT_EQ(mode, 0);
        asked << name;
        if (name.compare(QStringLiteral("IdBaseType"), Qt::CaseInsensitive) == 0)
            value = types.at(1);
    };
    const QString name = sqlColumn(QStringLiteral("select InstanceName from vw_APP_InterfaceInstances where IdInstance = %1")
                                       .arg(ofType.first().toInt()))
                             .first()
                             .toString();
    EXPECT_TRUE(run([&](TfmCrwParams *dlg) {
        // The editor shows the display text for the remembered key, found with the parameter value
        // the callback supplied.
        EXPECT_EQ(editor<TQELButtonEdit>(dlg, 0)->text(), name);
        dlg->BitBtn1->click();
    }, rememberedKey, callback));
    EXPECT_TRUE(asked.contains(QStringLiteral("IdBaseType")));
    EXPECT_EQ(grid->Value, ofType.first());
}

// An unknown class name gets a message naming editor position c0, no editor and no source, and the
// parameter keeps its earlier value after OK. BoxAnswers collects the texts of message boxes shown
// during the run.
TEST_F(ParamsDialog, AnUnknownCustomEditorIsReportedAndGetsNoEditor)
{
    TParamRec *a = add(QStringLiteral("A"), ptString, importParam(QStringLiteral("TNoSuchFrame")));
    a->SetValue(QStringLiteral("было"));
    a->AlwaysPrompt = true;
    add(QStringLiteral("B"), ptString);
    BoxAnswers boxes;
    EXPECT_TRUE(run([&](TfmCrwParams *dlg) {
        EXPECT_EQ(dlg->ParamEditor(0), nullptr);
        EXPECT_TRUE(dlg->Sources.empty());
        dlg->BitBtn1->click();
    }, QString()));
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Неизвестный тип параметра c0")});
    EXPECT_EQ(a->Value, QVariant(QStringLiteral("было")));
}

// With five parameters the dialog keeps width 505 and shrinks to fit. Its height is the last
// editor's bottom, plus 1 for the first row below it, plus margins of 4, 6 and 33, so a bottom at
// 170 gives 214. Forty parameters reach the 505 by 513 size and scroll.
TEST_F(ParamsDialog, FewParametersShrinkTheDialogAndManyScroll)
{
    for (int i = 0; i < 5; ++i)
        add(QStringLiteral("p%1").arg(i), ptString);
    EXPECT_FALSE(run([&](TfmCrwParams *dlg) {
        EXPECT_EQ(dlg->width(), 505);
        EXPECT_LT(dlg->height(), 513);
        const QWidget *last = dlg->ParamEditor(4);
        EXPECT_EQ(dlg->height(), last->geometry().bottom() + 1 + 4 + 6 + 33);
        EXPECT_FALSE(dlg->pCont->verticalScrollBar()->isVisible());
        dlg->BitBtn2->click();
    }, QString()));
    for (int i = 5; i < 40; ++i)
        add(QStringLiteral("p%1").arg(i), ptString);
    EXPECT_FALSE(run([&](TfmCrwParams *dlg) {
        EXPECT_EQ(dlg->size(), QSize(505, 513));
        EXPECT_TRUE(dlg->pCont->verticalScrollBar()->isVisible());
        EXPECT_GT(dlg->pContents->height(), dlg->pCont->viewport()->height());
        dlg->BitBtn2->click();
    }, QString()));
}

// SetShowReportParamsHandler replaces what ShowReportParams does and returns the handler it
// replaced. The handler here sets the first parameter and answers true without any window.
TEST_F(ParamsDialog, TheEntryPointCanBeAnsweredWithoutAWindow)
{
    TParamRec *p = add(QStringLiteral("P"), ptInt);
    QString seenCaption;
    TShowReportParamsHandler previous =
        SetShowReportParamsHandler([&](const QList<TParamRec *> &list, qv::data::Connection *, const QString &caption,
                                       const QString &, const TParamCallback &, void *) {
            seenCaption = caption;
            list.first()->SetValue(9);
            return true;
        });
    // The empty key means nothing is remembered; the previous handler is put back right after the
    // call so later cases get the dialog again.
    EXPECT_TRUE(ShowReportParams(params, &conn, QStringLiteral("Без окна"), QString()));
    SetShowReportParamsHandler(previous);
    EXPECT_EQ(seenCaption, QStringLiteral("Без окна"));
    EXPECT_EQ(p->Value, QVariant(9));
}

} // namespace
