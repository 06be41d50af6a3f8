/*
 * Maps among the seven attribute kinds, the platform's field types, type words and translated
 * display names, and types query parameters from their names. BaseTypeToFieldType and
 * FieldTypeToBaseType are not inverses: Float maps to btFloat and back to BCD, and Date maps to
 * btDate and back to DateTime. The parameter helpers all compare cleaned names, which are the name
 * without a leading "@" and without the kind suffix after the colon. Both SetParamTypes functions
 * touch only parameters still Unknown, so whichever runs first wins for a parameter that both
 * could type.
 */
#include "qel_common/data/basetype.h"

#include "platform/data/datasets/dataset.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"
#include "qel_common/util/econverterror.h"
#include <QCoreApplication>

using qv::data::FieldType;

// The array is indexed by the TBaseType ordinal, so its order must follow the enum.
// QT_TRANSLATE_NOOP only marks the texts, and BaseTypeName translates them on lookup.
const char *const BaseTypeNames[7] = {
    QT_TRANSLATE_NOOP("basetype", "Дробное число"), QT_TRANSLATE_NOOP("basetype", "Дата"),
    QT_TRANSLATE_NOOP("basetype", "Логический"),    QT_TRANSLATE_NOOP("basetype", "Бинарные данные"),
    QT_TRANSLATE_NOOP("basetype", "Целое число"),   QT_TRANSLATE_NOOP("basetype", "Текст"),
    QT_TRANSLATE_NOOP("basetype", "Строка")};

QString BaseTypeName(TBaseType kind)
{
    const int i = static_cast<int>(kind);
    // A code outside 0 to 6 gives an empty string instead of reading past the array.
    return i >= 0 && i < 7 ? QCoreApplication::translate("basetype", BaseTypeNames[i]) : QString();
}

bool IsCDataBaseType(TBaseType Kind)
{
    return Kind == btDate || Kind == btBlob || Kind == btText || Kind == btString;
}

// The parameter is an int. Code 6 and any value that is not a code fall to String.
FieldType BaseTypeToFieldType(int kind)
{
    switch (kind) {
    case btFloat:
        return FieldType::BCD;
    case btDate:
        return FieldType::DateTime;
    case btBool:
        return FieldType::Boolean;
    case btBlob:
        return FieldType::Blob;
    case btInt:
        return FieldType::Integer;
    case btText:
        return FieldType::Memo;
    default:
        return FieldType::String;
    }
}

// Field types not listed here, such as wide strings or GUIDs, all count as btString.
TBaseType FieldTypeToBaseType(FieldType type)
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
        return btInt;
    case FieldType::Boolean:
        return btBool;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBcd:
        return btFloat;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        return btDate;
    case FieldType::Bytes:
    case FieldType::VarBytes:
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::ParadoxOle:
    case FieldType::DBaseOle:
    case FieldType::TypedBinary:
    case FieldType::OraBlob:
    case FieldType::OraClob:
        return btBlob;
    case FieldType::Memo:
    case FieldType::FmtMemo:
        return btText;
    default:
        return btString;
    }
}

TBaseType StrToBaseType(const QString &word)
{
    // The first matching word wins, and no word appears in two groups, so the order of the groups
    // does not change any result.
    static const struct {
        TBaseType kind;
        std::initializer_list<const char *> words;
    } groups[] = {
        {btInt, {"integer", "int"}},
        {btDate, {"datetime", "date"}},
        {btBool, {"udt_flag", "flag", "bool", "boolean", "logical", "bit"}},
        {btBlob, {"image", "blob", "binary"}},
        {btText, {"text", "memo"}},
        {btString, {"udt_varchar", "varchar", "string", "char"}},
        {btFloat, {"udt_19_2dec", "float", "decimal"}},
    };
    // Matching is done in lower case, so "INT" gives btInt. The error message carries the
    // lowercased word: "Money" throws with "money".
    const QString w = word.toLower();
    for (const auto &g : groups) {
        for (const char *candidate : g.words) {
            if (w == QLatin1String(candidate))
                return g.kind;
        }
    }
    throw EConvertError(QCoreApplication::translate("basetype", "Неизвестный тип данных \"") + w + u'"');
}

QString CleanParamName(const QString &name)
{
    // Only one leading "@" is removed, so "@@x" becomes "@x". For example, "@IdBaseType:integer"
    // becomes "IdBaseType".
    QString n = name.startsWith(u'@') ? name.mid(1) : name;
    const qsizetype colon = n.indexOf(u':');
    if (colon >= 0)
        n.truncate(colon);
    return n;
}

qv::data::Parameter *FindParamByCleanName(const qv::data::Parameters &parameters, const QString &name)
{
    for (const auto &p : parameters) {
        // Only the parameter side is cleaned, and the comparison is exact and case-sensitive, so
        // name must already be a clean name.
        if (CleanParamName(p->name()) == name)
            return p.get();
    }
    return nullptr;
}

void SetParamTypesFromFields(qv::data::Parameters &parameters, const qv::data::DataSet &fields)
{
    for (qv::data::Field *f : fields.fields()) {
        qv::data::Parameter *p = FindParamByCleanName(parameters, f->fieldName());
        // A parameter that already has a type keeps it, and a field with no matching parameter is
        // skipped.
        if (p && p->dataType() == FieldType::Unknown)
            p->setDataType(f->dataType());
    }
}

void SetParamTypesFromNames(qv::data::Query &query)
{
    for (const auto &p : query.parameters()) {
        const qsizetype colon = p->name().indexOf(u':');
        // A parameter is skipped when it already has a type or when its name has no colon to carry
        // a kind word.
        if (p->dataType() != FieldType::Unknown || colon < 0)
            continue;
        try {
            // The kind word is everything after the first colon. For example, "@Sum:decimal" goes
            // to btFloat and then to FieldType::BCD.
            p->setDataType(BaseTypeToFieldType(StrToBaseType(p->name().mid(colon + 1))));
        } catch (const EConvertError &) {
            // An unknown word leaves the parameter untyped.
        }
    }
}
