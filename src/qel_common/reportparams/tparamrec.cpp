/*
 * Reads and holds report parameter descriptions. ReadAdvanced parses an ImportParam document,
 * after refusing any DTD, into a TParamAdvanced that TParamRec owns: the editor kind, the lookup
 * SQL, the select and display fields and the master parameter. The kind is taken first as an
 * ordinal from 0 to 4, then by name, and otherwise falls back to atCustom. The TParamRec
 * constructor sends its AdvancedXML text there, except the bare "1", which turns a date into a
 * date-time. The file also maps parameter types to and from data-set field types and gives an
 * empty description text.
 */
#include "qel_common/reportparams/tparamrec.h"

#include "platform/core/commatext.h"
#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/reportparams/paramcontrolclasses.h"
#include "qel_common/util/utils.h"
#include "qel_common/xml/xmlhelpers.h"

#include <QCoreApplication>
#include <QDomElement>
#include <QXmlStreamReader>

#include <array>

namespace {

// The order matches TAdvancedType, so a kind's ordinal indexes its name, and AdvancedTypeOfName
// can cast the index it finds back to the kind.
const std::array<const char *, 5> paramRecKindNames = {"atDialogGrid", "atList", "atCombo", "atDirectory", "atCustom"};

// The value of the first child node of the element; throws when the element is missing. An element
// without a child (the parser drops an empty CDATA section) has the empty value.
QString paramRecFirstChildValue(const QDomElement &source, const QString &name)
{
    const QDomElement element = source.firstChildElement(name);
    if (element.isNull())
        throw qv::Exception(QCoreApplication::translate("TParamRec", "В описании параметра нет значения элемента %1")
                                .arg(name));
    // Only the first child counts, so text split over several nodes (text, then a CDATA section)
    // yields just its first part.
    return element.firstChild().nodeValue();
}

} // namespace

void RefuseParamDescriptionDtd(const QString &text)
{
    // Reads only up to the first start tag, because a DTD can appear only in the prolog before the
    // root element. Parse errors are left to the parser that follows.
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::DTD)
            throw qv::Exception(
                QCoreApplication::translate("TParamRec", "Описание параметра не должно содержать объявление DTD"));
        if (reader.tokenType() == QXmlStreamReader::StartElement)
            return;
    }
}

QString AdvancedTypeName(TAdvancedType kind)
{
    // A value past atCustom gives the empty text instead of reading outside the table.
    return kind < paramRecKindNames.size() ? QString::fromLatin1(paramRecKindNames[kind]) : QString();
}

bool AdvancedTypeOfName(const QString &name, TAdvancedType &kind)
{
    for (std::size_t i = 0; i < paramRecKindNames.size(); ++i) {
        // Compares without case, so "ATCOMBO" and "atcombo" both give atCombo.
        if (name.compare(QLatin1String(paramRecKindNames[i]), Qt::CaseInsensitive) == 0) {
            kind = static_cast<TAdvancedType>(i);
            return true;
        }
    }
    return false;
}

TParamBase::TParamBase(const QString &Name, const QString &Hint) : Value(qv::nullVariant()), Name(Name), Hint(Hint) {}

TParamBase::~TParamBase() = default;

TParamAdvanced::TParamAdvanced(TAdvancedType Kind, const QStringList *Options, const QString &Description,
                               const QString &ClassName, const QString &MasterParameter, const QString &SelectField,
                               const QString &DisplayField, const QString &SelectString)
    : Kind(Kind), ClassName(ClassName), SelectString(SelectString), SelectField(SelectField),
      DisplayField(DisplayField), MasterParameter(MasterParameter)
{
    // A null Options pointer leaves the list empty; a list that is given is copied.
    if (Options)
        this->Options = *Options;
    // Only atCustom looks its class up. When ClassName is not registered, ControlClass stays null
    // and Description stays empty.
    if (Kind == atCustom) {
        ControlClass = FindParamControlClass(ClassName);
        if (ControlClass)
            this->Description = Description;
    }
}

TParamAdvanced::~TParamAdvanced() = default;

QString TParamAdvanced::Option(const QString &name) const
{
    return qv::ValueOfName(Options, name);
}

bool TParamAdvanced::HasOption(const QString &name) const
{
    return qv::IndexOfName(Options, name) >= 0;
}

TParamRec::TParamRec(const QString &Name, TParamType ParamType, bool SaveValue, bool AlwaysPrompt,
                     const QVariant &Default, const QString &Hint, const QString &DisplayName,
                     std::unique_ptr<TParamAdvanced> Advanced)
    : TParamBase(Name, Hint), Advanced(std::move(Advanced)), DisplayName(DisplayName.isEmpty() ? Name : DisplayName),
      Default(Default.isValid() ? Default : qv::nullVariant()), SaveValue(SaveValue), AlwaysPrompt(AlwaysPrompt),
      ParamType(ParamType)
{
}

TParamRec::TParamRec(const QString &Name, TParamType ParamType, bool SaveValue, bool AlwaysPrompt,
                     const QVariant &Default, const QString &AdvancedXML, const QString &Hint,
                     const QString &DisplayName)
    : TParamRec(Name, ParamType, SaveValue, AlwaysPrompt, Default, Hint, DisplayName, std::unique_ptr<TParamAdvanced>())
{
    // Only the exact text "1" together with ptDate has this meaning; with any other type, "1" goes
    // to ReadAdvanced like any other text.
    if (AdvancedXML == QLatin1String("1") && ParamType == ptDate)
        this->ParamType = ptDateTime;
    else
        Advanced = ReadAdvanced(AdvancedXML);
}

std::unique_ptr<TParamRec> TParamRec::CreateAdvanced(const QString &Name, std::unique_ptr<TParamAdvanced> Advanced,
                                                     TParamType ParamType, bool SaveValue, bool AlwaysPrompt,
                                                     const QVariant &Default, const QString &Hint,
                                                     const QString &DisplayName)
{
    // Uses a plain new because the matching constructor is private and make_unique cannot reach
    // it.
    return std::unique_ptr<TParamRec>(
        new TParamRec(Name, ParamType, SaveValue, AlwaysPrompt, Default, Hint, DisplayName, std::move(Advanced)));
}

std::unique_ptr<TParamAdvanced> TParamRec::ReadAdvanced(const QString &Text)
{
    if (IsBlankText(Text))
        return nullptr;
    RefuseParamDescriptionDtd(Text);
    qv::xml::XmlDocument doc;
    doc.loadXML(Text);
    CheckXMLParseError(doc);
    const QDomElement root = doc.documentElement();

    // Example: "2" gives atCombo. "-1" and "7" parse as numbers but fall outside 0..4, so they are
    // tried as names, fail, and give atCustom. "atList" is not a number and is matched by name.
    // The untrimmed typeText also becomes ClassName, so a custom editor is found by the ParamType
    // text itself.
    const QString typeText = root.firstChildElement(QStringLiteral("ParamType")).text();
    bool isNumber = false;
    int number = typeText.trimmed().toInt(&isNumber);
    // A non-number is set to -1 so that it skips the ordinal branch and goes to the name lookup.
    if (!isNumber)
        number = -1;
    TAdvancedType kind = atCustom;
    if (number >= 0 && number <= atCustom)
        kind = static_cast<TAdvancedType>(number);
    else if (!AdvancedTypeOfName(typeText, kind))
        kind = atCustom;

    // A missing ParamSource gives a null element. firstChildElement on it is null too, so the
    // SelectString read below throws.
    const QDomElement source = root.firstChildElement(QStringLiteral("ParamSource"));
    const QString selectString = paramRecFirstChildValue(source, QStringLiteral("SelectString"));
    const QString displayField = paramRecFirstChildValue(source, QStringLiteral("DisplayField"));
    const QString selectField = paramRecFirstChildValue(source, QStringLiteral("SelectField"));
    // MasterParameter is optional: a missing element gives empty text through text() rather than
    // an exception.
    const QString master = source.firstChildElement(QStringLiteral("MasterParameter")).text();
    // The whole text is passed as Description, and the constructor keeps it only for an atCustom
    // class that is registered. Options stay empty.
    return std::make_unique<TParamAdvanced>(kind, nullptr, Text, typeText, master, selectField, displayField,
                                            selectString);
}

void TParamRec::SetValue(const QVariant &value)
{
    // An invalid QVariant is stored as Null. Assigned is set even for a Null value, so it records
    // that a value was set, not that one exists.
    Value = value.isValid() ? value : qv::nullVariant();
    Assigned = true;
}

void TParamRec::ClearValue()
{
    Value = qv::nullVariant();
    Assigned = false;
}

// The formula text is stored in Hint, which Formula() returns.
TFormulaRec::TFormulaRec(const QString &Name, const QString &FormulaName, const QString &Formula)
    : TParamBase(Name, Formula), FormulaName(FormulaName)
{
}

qv::data::FieldType ParamTypeToFieldType(TParamType type)
{
    using qv::data::FieldType;
    // ptString, ptDateTime and ptUnknown all fall to String through the default.
    switch (type) {
    case ptFloat: return FieldType::Float;
    case ptInt: return FieldType::Integer;
    case ptLogical: return FieldType::Boolean;
    case ptMemo: return FieldType::Memo;
    case ptDate: return FieldType::DateTime;
    default: return FieldType::String;
    }
}

// This is not the inverse of ParamTypeToFieldType: Date and DateTime both give ptDate, and any
// field type not listed gives ptUnknown.
TParamType FieldTypeToParamType(qv::data::FieldType type)
{
    using qv::data::FieldType;
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString: return ptString;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
    case FieldType::LargeInt: return ptInt;
    case FieldType::Boolean: return ptLogical;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD: return ptFloat;
    case FieldType::Date:
    case FieldType::DateTime: return ptDate;
    case FieldType::Memo:
    case FieldType::FmtMemo: return ptMemo;
    default: return ptUnknown;
    }
}

QString EmptyImportParamText()
{
    // The type is 0 (atDialogGrid) and the CDATA sections are empty. The three elements that
    // ReadAdvanced requires are present, so they read as empty texts, and ParamValues is not read
    // by ReadAdvanced at all.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n"
                          "<ImportParam>\r\n"
                          "  <ParamType>0</ParamType>\r\n"
                          "  <ParamSource>\r\n"
                          "    <SelectString><![CDATA[]]></SelectString>\r\n"
                          "    <SelectField><![CDATA[]]></SelectField>\r\n"
                          "    <DisplayField><![CDATA[]]></DisplayField>\r\n"
                          "    <MasterParameter></MasterParameter>\r\n"
                          "  </ParamSource>\r\n"
                          "  <ParamValues>\r\n"
                          "    <ParamValue><![CDATA[]]></ParamValue>\r\n"
                          "  </ParamValues>\r\n"
                          "</ImportParam>\r\n");
}
