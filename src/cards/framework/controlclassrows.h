#pragma once

#include "cards/framework/tzrcontrolclasses.h"

#include <type_traits>

class TZRComponent;

// The fixed registration table of the card component classes: one row per registration, in the order
// the registrations run. A class's rows decide the lists it stands in and its place there, so the
// lists come out the same whatever order the libraries that build the classes start in.
enum class TZRRowCall {
    AttributeControl, // under the row's codes, in the code order given
    DerivedControl,   // under the kind its IsMultiple gives
    ScriptClass,
    CardControl,
    ClassOnly,        // the component class registry only: layouts may hold it, no list offers it
    DBControl,        // the separate list of data-aware card controls (no class registry)
};

struct TZRClassRow {
    int Row;
    const char *ClassName;
    TZRRowCall Call;
    QList<TBaseType> Codes;
};

// The 66 rows.
const QList<TZRClassRow> &ControlClassRows();

namespace zrobj {

// Registers the class in every row of the table that names it (by its class name); raises ECardError
// "Класс \"<name>\" не предусмотрен таблицей регистрации элементов карточки" when none does.
void RegisterControlClass(const QMetaObject &Class, const Factory &Create);

template <class T>
void RegisterControlClass()
{
    if constexpr (std::is_base_of_v<TZRComponent, T>)
        RegisterControlClass(T::staticMetaObject, CardFactory<T>());
    else
        RegisterControlClass(T::staticMetaObject, [](qv::Component *owner) -> qv::Component * { return new T(owner); });
}

// The component class registry only (and the common library's lookup of card classes by name).
void RegisterClassOnly(const QMetaObject &Class, const Factory &Create);

} // namespace zrobj
