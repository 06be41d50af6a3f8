#pragma once

#include <QList>
#include <QMetaObject>

// The separate list of the data-aware card controls, in the rows of the registration table. Unlike
// the card control registry it does not register the classes with the component class registry.
namespace zrobj {

// Adds the class when it is not in the list yet (a class keeps its earliest row).
void RegisterDBControl(const QMetaObject &Class, int Row);
// The list, created on first use.
QList<const QMetaObject *> GetDBControlClasses();
// Drops the list (tests).
void ClearDBControlClasses();

} // namespace zrobj
