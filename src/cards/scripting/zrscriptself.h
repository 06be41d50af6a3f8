#pragma once

#include "platform/pascalscript/scripterror.h"

#include <QCoreApplication>
#include <QObject>

// The object a script member of a card control class is called on, as that class; a script error
// "Объект не того класса" when it is of another class.
template <class T>
T &ZRScriptSelf(void *Self)
{
    T *object = qobject_cast<T *>(static_cast<QObject *>(Self));
    if (!object)
        throw qv::ps::ScriptError(QStringLiteral("EInvalidCast"),
                                  QCoreApplication::translate("zrscriptimports", "Объект не того класса"));
    return *object;
}
