/*
 * The built-in scalar types, built once on first use and kept for the process, plus the per-type
 * rules for storage tag, default value and display name. Builtins constructs every built-in type
 * and a table of upper-case names and aliases; each static accessor and builtin() read from that
 * one instance, so all callers get the same pointer for the same built-in type.
 */
#include "platform/pascalscript/scripttype.h"

#include <QHash>

namespace qv::ps {

namespace {

ScriptType *makeInt(const char *name, uint8_t bits, bool isSigned)
{
    auto *t = new ScriptType(TypeKind::Integer, QString::fromLatin1(name));
    t->bits = bits;
    t->isSigned = isSigned;
    // 64-bit types take the whole int64 range whatever isSigned says, since the shifts below would
    // overflow at 64 bits.
    if (bits == 64) {
        t->low = INT64_MIN;
        t->high = INT64_MAX;
    } else if (isSigned) {
        // E.g. 8 bits signed: -128..127; 8 bits unsigned: 0..255; Cardinal: 0..4294967295, which
        // still fits in int64.
        t->low = -(int64_t(1) << (bits - 1));
        t->high = (int64_t(1) << (bits - 1)) - 1;
    } else {
        t->low = 0;
        t->high = (int64_t(1) << bits) - 1;
    }
    return t;
}

ScriptType *makeFloat(const char *name, FloatKind k)
{
    auto *t = new ScriptType(TypeKind::Float, QString::fromLatin1(name));
    t->floatKind = k;
    return t;
}

// Members are built in declaration order before the constructor body runs, so every pointer is set
// when the body links and names them.
struct Builtins {
    ScriptType *integer = makeInt("Integer", 32, true);
    ScriptType *int64 = makeInt("Int64", 64, true);
    ScriptType *cardinal = makeInt("Cardinal", 32, false);
    ScriptType *byte = makeInt("Byte", 8, false);
    ScriptType *word = makeInt("Word", 16, false);
    ScriptType *shortInt = makeInt("ShortInt", 8, true);
    ScriptType *smallInt = makeInt("SmallInt", 16, true);
    ScriptType *boolean = new ScriptType(TypeKind::Boolean, QStringLiteral("Boolean"));
    ScriptType *character = new ScriptType(TypeKind::Char, QStringLiteral("Char"));
    ScriptType *doubleType = makeFloat("Double", FloatKind::Double);
    ScriptType *single = makeFloat("Single", FloatKind::Single);
    ScriptType *currency = makeFloat("Currency", FloatKind::Currency);
    ScriptType *dateTime = makeFloat("TDateTime", FloatKind::DateTime);
    ScriptType *string = new ScriptType(TypeKind::String, QStringLiteral("string"));
    ScriptType *variant = new ScriptType(TypeKind::Variant, QStringLiteral("Variant"));
    ScriptType *nil = new ScriptType(TypeKind::Nil, QStringLiteral("nil"));
    ScriptType *setOfChar = new ScriptType(TypeKind::Set, QStringLiteral("set of Char"));
    ScriptType *voidType = new ScriptType(TypeKind::Void, QString());
    QHash<QString, const ScriptType *> byName;

    Builtins()
    {
        // Boolean and Char are ordinals too: their range and width let wrap and ordinalCount work
        // on them, e.g. a Char wraps to 16 unsigned bits, 0..65535.
        boolean->low = 0;
        boolean->high = 1;
        boolean->bits = 8;
        boolean->isSigned = false;
        character->low = 0;
        character->high = 65535;
        character->bits = 16;
        character->isSigned = false;
        setOfChar->elem = character;
        // Keys are upper case and aliases share one object: LONGINT and INTEGER give the same
        // type, as do REAL, EXTENDED and DOUBLE.
        const std::pair<const char *, const ScriptType *> names[] = {
            {"INTEGER", integer},      {"LONGINT", integer},    {"INT64", int64},         {"CARDINAL", cardinal},
            {"LONGWORD", cardinal},    {"BYTE", byte},          {"WORD", word},           {"SHORTINT", shortInt},
            {"SMALLINT", smallInt},    {"BOOLEAN", boolean},    {"CHAR", character},      {"ANSICHAR", character},
            {"WIDECHAR", character},   {"DOUBLE", doubleType},  {"EXTENDED", doubleType}, {"REAL", doubleType},
            {"SINGLE", single},        {"CURRENCY", currency},  {"TDATETIME", dateTime},  {"TDATE", dateTime},
            {"TTIME", dateTime},       {"STRING", string},      {"ANSISTRING", string},   {"WIDESTRING", string},
            {"UNICODESTRING", string}, {"SHORTSTRING", string}, {"VARIANT", variant},     {"OLEVARIANT", variant},
        };
        for (const auto &[n, t] : names)
            byName.insert(QString::fromLatin1(n), t);
    }
};

Builtins &builtins()
{
    // Allocated and never freed, so built-in types stay valid during static destruction; the local
    // static's initialization runs once even with concurrent first calls.
    static Builtins *b = new Builtins; // lives for the process, like the other built-in tables
    return *b;
}

} // namespace

VT ScriptType::storage() const
{
    // Enums share Int storage with integers and nil shares Obj with classes; Variant, ClassRef and
    // Void fall to Empty.
    switch (kind) {
    case TypeKind::Integer:
    case TypeKind::Enum:
        return VT::Int;
    case TypeKind::Boolean:
        return VT::Bool;
    case TypeKind::Char:
        return VT::Char;
    case TypeKind::Float:
        return VT::Float;
    case TypeKind::String:
        return VT::Str;
    case TypeKind::Set:
        return VT::Set;
    case TypeKind::StaticArray:
        return VT::SArray;
    case TypeKind::DynArray:
        return VT::DArray;
    case TypeKind::Record:
        return VT::Record;
    case TypeKind::Class:
    case TypeKind::Nil:
        return VT::Obj;
    default:
        return VT::Empty;
    }
}

Value ScriptType::defaultValue() const
{
    Value v;
    switch (kind) {
    case TypeKind::Integer:
    case TypeKind::Enum:
        // Enums start at their first value (low); Integer types start at 0.
        v.setInt(kind == TypeKind::Enum ? low : 0);
        break;
    case TypeKind::Boolean:
        v.setBool(false);
        break;
    case TypeKind::Char:
        v.setChar(0);
        break;
    case TypeKind::Float:
        v.setFloat(0);
        break;
    case TypeKind::String:
        v.setStr(QString());
        break;
    // Sets and static arrays get fresh heap data, with each array element and record field built
    // from its own type's default, so nested structures are never shared; array[1..3] gets 3
    // elements.
    case TypeKind::Set:
        v.setHeap(VT::Set, new SetData);
        break;
    case TypeKind::StaticArray: {
        auto *a = new ArrayData;
        a->items.reserve(size_t(length()));
        for (int64_t k = 0; k < length(); ++k)
            a->items.push_back(elem->defaultValue());
        v.setHeap(VT::SArray, a);
        break;
    }
    case TypeKind::DynArray:
        // Dynamic arrays start empty with a null heap pointer, allocating nothing.
        v.setHeap(VT::DArray, nullptr);
        break;
    case TypeKind::Record: {
        auto *r = new RecordData;
        r->fields.reserve(fields.size());
        for (const Field &f : fields)
            r->fields.push_back(f.type->defaultValue());
        v.setHeap(VT::Record, r);
        break;
    }
    case TypeKind::Class:
    case TypeKind::Nil:
        v.setObject(nullptr, nullptr);
        break;
    // Variant, ClassRef and Void keep a default-constructed Value.
    default:
        break;
    }
    return v;
}

QString ScriptType::displayName() const
{
    // A named type shows its name; anonymous ones are spelled out, e.g. an unnamed static array
    // 1..10 of Integer shows "array[1..10] of Integer".
    if (!name.isEmpty())
        return name;
    switch (kind) {
    case TypeKind::StaticArray:
        return QStringLiteral("array[%1..%2] of %3").arg(low).arg(high).arg(elem->displayName());
    case TypeKind::DynArray:
        return QStringLiteral("array of ") + elem->displayName();
    case TypeKind::Set:
        // A set with no element type shows as "set of ".
        return QStringLiteral("set of ") + (elem ? elem->displayName() : QString());
    case TypeKind::Record:
        return QStringLiteral("record");
    case TypeKind::Integer:
    case TypeKind::Enum:
    case TypeKind::Char:
        // Unnamed ordinal subranges show their bounds as numbers, e.g. "1..5", Char ones included.
        return QStringLiteral("%1..%2").arg(low).arg(high);
    default:
        return QString();
    }
}

// Each accessor goes through builtins(), so the first call of any of them builds all built-in
// types.
const ScriptType *ScriptType::integer()
{
    return builtins().integer;
}
const ScriptType *ScriptType::int64()
{
    return builtins().int64;
}
const ScriptType *ScriptType::cardinal()
{
    return builtins().cardinal;
}
const ScriptType *ScriptType::byte()
{
    return builtins().byte;
}
const ScriptType *ScriptType::word()
{
    return builtins().word;
}
const ScriptType *ScriptType::shortInt()
{
    return builtins().shortInt;
}
const ScriptType *ScriptType::smallInt()
{
    return builtins().smallInt;
}
const ScriptType *ScriptType::boolean()
{
    return builtins().boolean;
}
const ScriptType *ScriptType::character()
{
    return builtins().character;
}
const ScriptType *ScriptType::doubleType()
{
    return builtins().doubleType;
}
const ScriptType *ScriptType::single()
{
    return builtins().single;
}
const ScriptType *ScriptType::currency()
{
    return builtins().currency;
}
const ScriptType *ScriptType::dateTime()
{
    return builtins().dateTime;
}
const ScriptType *ScriptType::string()
{
    return builtins().string;
}
const ScriptType *ScriptType::variant()
{
    return builtins().variant;
}
const ScriptType *ScriptType::nil()
{
    return builtins().nil;
}
const ScriptType *ScriptType::setOfChar()
{
    return builtins().setOfChar;
}
const ScriptType *ScriptType::voidType()
{
    return builtins().voidType;
}

// Only exact upper-case keys match: "INTEGER" finds Integer, while "Integer" gives null, as does
// any name not in the table.
const ScriptType *ScriptType::builtin(const QString &upperName)
{
    return builtins().byName.value(upperName);
}

} // namespace qv::ps
