/*
 * Binds values to the parameters of a card grid control's queries, taking each value from the
 * first source that applies. It reports whether any bound value changed, with one shared setter
 * judging the change for every path.
 */
#include "cards/related/zrqueryparams.h"

#include "platform/core/variant.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"

namespace {

bool zrQueryParamSet(qv::data::Parameter &Param, const QVariant &Value)
{
    const QVariant before = Param.value();
    // As a value given to an untyped parameter does, it gives the parameter its type.
    if (Param.dataType() == qv::data::FieldType::Unknown && !qv::isNullOrEmpty(Value))
        Param.setDataType(qv::data::fieldTypeOfVariant(Value));
    Param.setValue(Value);
    const bool beforeNull = qv::isNullOrEmpty(before);
    const bool afterNull = qv::isNullOrEmpty(Param.value());
    // Change is judged on Null-or-empty. Null to an empty value is no change, Null to 5 is a
    // change, and two non-empty values compare by QVariant equality.
    return beforeNull != afterNull || (!afterNull && before != Param.value());
}

} // namespace

bool FillQueryParam(qv::data::Parameter &Param, const TZRQueryParamSource &Source)
{
    using qv::data::FieldType;
    const QString name = Param.name();
    if (Source.Master) {
        if (qv::data::Field *column = Source.Master->findField(name)) {
            if (Param.dataType() == FieldType::Unknown)
                Param.setDataType(column->dataType());
            // An inactive master binds Null instead of the column's value.
            return zrQueryParamSet(Param, Source.Master->active() ? column->value() : qv::nullVariant());
        }
    }
    const QString lower = name.toLower();
    QVariant value;
    // The suffixes are tested in this order, and a name matching several takes the first. With Tag
    // 0, a name ending in "idderivedattrib" falls through to the control lookup.
    if (lower.endsWith(u"idinstance")) {
        value = Source.IdInstance;
    } else if (lower.endsWith(u"idderivedattrib") && Source.Tag > 0) {
        value = Source.Tag;
    } else if (lower.endsWith(u"attribalias")) {
        value = Source.AttribAlias;
    } else if (lower.endsWith(u"derivedtype") || lower.endsWith(u"typederived")) {
        value = Source.IdBaseType;
    } else if (!Source.ControlValue) {
        if (Param.dataType() == FieldType::Unknown)
            Param.setDataType(FieldType::Integer);
        return false;
    } else {
        value = Source.ControlValue(name);
        if (Param.dataType() == FieldType::Unknown && !qv::isNullOrEmpty(value))
            Param.setDataType(qv::data::fieldTypeOfVariant(value));
    }
    const bool changed = zrQueryParamSet(Param, value);
    if (Param.dataType() == FieldType::Unknown)
        Param.setDataType(FieldType::Integer);
    return changed;
}

bool FillQueryParams(qv::data::Parameters &Params, const TZRQueryParamSource &Source)
{
    bool changed = false;
    for (int i = 0; i < Params.count(); ++i)
        changed = FillQueryParam(*Params.at(i), Source) || changed;
    return changed;
}
