#pragma once

#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv {

class Component;

// The process-wide registry of component classes by the name that form text uses for them ("TButton").
// Reading form text creates components through it; libraries register their classes at start-up.
// Names compare without regard to case. Safe to use from several threads.
class ClassRegistry {
public:
    using Factory = std::function<Component *(Component *owner)>;

    // Registers class T (a Component descendant whose constructor takes the owner) under name.
    template <class T>
    static void registerClass(const QString &name)
    {
        registerClass(name, T::staticMetaObject, [](Component *owner) -> Component * { return new T(owner); });
    }
    // Registering the same class again under its name changes nothing; another class under a name
    // already taken throws qv::Exception.
    static void registerClass(const QString &name, const QMetaObject &metaObject, Factory factory);
    static void unregisterClass(const QString &name);

    static bool isRegistered(const QString &name);
    // The registered class of that name, nullptr when none.
    static const QMetaObject *getClass(const QString &name);
    // The registered class of that name; throws EClassNotFound when none.
    static const QMetaObject &findClass(const QString &name);
    // A new component of the registered class, owned by owner; throws EClassNotFound.
    static Component *createComponent(const QString &name, Component *owner);
    // The name form text uses for the class: its registered name, else the C++ class name without namespace.
    static QString className(const QMetaObject &metaObject);
    static QStringList classNames();
};

} // namespace qv
