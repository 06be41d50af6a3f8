#pragma once

#include <QString>
#include <QVariant>

namespace qv::data {

// Data types of fields and parameters, in the order and with the names the system's type words and
// stored layouts use.
enum class FieldType {
    Unknown,
    String,
    SmallInt,
    Integer,
    Word,
    Boolean,
    Float,
    Currency,
    BCD,
    Date,
    Time,
    DateTime,
    Bytes,
    VarBytes,
    AutoInc,
    Blob,
    Memo,
    Graphic,
    FmtMemo,
    ParadoxOle,
    DBaseOle,
    TypedBinary,
    Cursor,
    FixedChar,
    WideString,
    LargeInt,
    ADT,
    Array,
    Reference,
    DataSet,
    OraBlob,
    OraClob,
    Variant,
    Interface,
    IDispatch,
    Guid,
    TimeStamp,
    FMTBcd,
    FixedWideChar,
    WideMemo,
};

// How a column keeps its values in memory.
enum class StorageKind { Integer, Real, Date, Time, DateTime, Text, Bytes, Variant };

// "ftString", "ftInteger", ...
QString fieldTypeName(FieldType type);
StorageKind storageKindOf(FieldType type);

// The string family of fields (text cut to a size): string, fixed char, wide string, GUID.
bool isStringType(FieldType type);
// Any type whose values are texts (the string family and the memo types).
bool isTextType(FieldType type);
bool isIntegerType(FieldType type);
bool isNumericType(FieldType type);
bool isDateTimeType(FieldType type);
bool isBinaryType(FieldType type);
// The width in characters that a field of the type and size shows by default: the size of a string,
// otherwise a width by type (5 for Booleans, 10 for most others, 15 for large integers, 18 for
// date-times).
int defaultDisplayWidth(FieldType type, int size);

// The value converted to the type's natural variant form: QString, int, qlonglong, bool, double, QDate,
// QTime, QDateTime, QByteArray. Null and Unassigned pass unchanged. Texts are read as the user types them
// (a ',' or '.' decimal point, dd.MM.yyyy or ISO dates). Throws DataError when the value does not convert.
QVariant convertValue(const QVariant &value, FieldType type);

// The field type that naturally holds a variant of this kind.
FieldType fieldTypeOfVariant(const QVariant &value);

} // namespace qv::data
