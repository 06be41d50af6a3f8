#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace qv::data {
class DataSet;
class Parameter;
class Parameters;
} // namespace qv::data

// Where the parameters of a card grid control's queries take their values from.
struct TZRQueryParamSource {
    // The data set of the master control (nullptr without a master).
    const qv::data::DataSet *Master = nullptr;
    // The card's instance, the control's Tag (the linking attribute's id when above 0), its alias and
    // the linked base type.
    int IdInstance = 0;
    int Tag = 0;
    QString AttribAlias;
    int IdBaseType = 0;
    // The value of the card control bound to an alias; empty when the card gave the control no way to
    // find other controls.
    std::function<QVariant(const QString &Alias)> ControlValue;
};

// Fills one parameter before its query opens, first source that applies:
// 1. a column of the master's data set of the same name (without regard to case): its value in the
//    master's current row (Null while the master is closed); an untyped parameter takes its type;
// 2. a name ending (in lower case) in "idinstance": the card's instance; "idderivedattrib" while Tag is
//    above 0: Tag; "attribalias": the alias; "derivedtype" or "typederived": the linked base type;
// 3. any other name: the value of the card control of that alias (an untyped parameter takes the
//    value's type unless it is Null or empty); without ControlValue the parameter keeps its value;
// an untyped parameter takes the type of a value that is not Null, else it is left an integer one.
// Values are always bound, never put into the text.
// Returns whether the value changed.
bool FillQueryParam(qv::data::Parameter &Param, const TZRQueryParamSource &Source);
// Fills every parameter; true when any value changed.
bool FillQueryParams(qv::data::Parameters &Params, const TZRQueryParamSource &Source);
