#pragma once

#include "platform/data/datasets/fieldtype.h"

#include <QString>

namespace qv::data {
class DataSet;
class Parameter;
class Parameters;
class Query;
} // namespace qv::data

// The seven value kinds of attributes; the ordinal is the data-type code stored in the database and
// the key of the attribute-control registry.
enum TBaseType { btFloat = 0, btDate = 1, btBool = 2, btBlob = 3, btInt = 4, btText = 5, btString = 6 };

// Russian display names, indexed by code.
extern const char *const BaseTypeNames[7];
QString BaseTypeName(TBaseType kind);
// True for the kinds whose values an instance document carries as character data: date, binary, text
// and string (codes 1, 3, 5, 6); False for decimal, boolean and integer.
bool IsCDataBaseType(TBaseType Kind);

qv::data::FieldType BaseTypeToFieldType(int kind);
TBaseType FieldTypeToBaseType(qv::data::FieldType type);
// The kind named by a type word ("int", "udt_flag", "varchar", ...), compared in lower case. Throws
// EConvertError "Неизвестный тип данных \"word\"" for any other word.
TBaseType StrToBaseType(const QString &word);

// Typed parameter names: "@IdBaseType:integer" carries its kind after the colon.
// The name without one leading at sign and without everything from the first colon on.
QString CleanParamName(const QString &name);
// The first parameter whose cleaned name equals name exactly, or nullptr.
qv::data::Parameter *FindParamByCleanName(const qv::data::Parameters &parameters, const QString &name);
// Gives each still untyped parameter the type of the field of its clean name.
void SetParamTypesFromFields(qv::data::Parameters &parameters, const qv::data::DataSet &fields);
// Gives each still untyped parameter whose name carries a kind word that kind's field type; unknown
// words leave the parameter untyped.
void SetParamTypesFromNames(qv::data::Query &query);
