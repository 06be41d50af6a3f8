#pragma once

#include "platform/pascalscript/hostcall.h"
#include "platform/pascalscript/scripttype.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

struct QMetaObject;

namespace qv::ps {

// A class that scripts see: its name, its parent, properties and methods. The host builds them through
// ScriptHost. A class is bound either to plain C++ objects (members given as callables), or to a
// QObject meta-object (published properties and invokable methods, found without glue code), or it is
// one of the engine's own classes (the exception classes).
class ScriptClass {
public:
    enum class Binding { Native, QtObject, Engine };

    struct Property {
        QString name;
        QString typeName;                        // Pascal type name; empty when metaType below decides
        const QMetaObject *objectMeta = nullptr; // QObject-pointer properties: the class pointed to
        int metaIndex = -1;                      // index of the QMetaProperty (QtObject binding)
        const QMetaObject *holderMeta = nullptr; // the meta-object that metaIndex belongs to
        int metaTypeId = 0;                      // its QMetaType id
        HostGetter get;
        HostSetter set;
        bool readable = true;
        bool writable = false;
        // Indexed properties (obj.Strings[i]): read and written through getAt and setAt.
        bool indexed = false;
        QString indexTypeName;
        HostIndexedGetter getAt;
        HostIndexedSetter setAt;
    };

    struct Method {
        QString name;
        QString declaration;               // "function FieldByName(AName: WideString): TField", empty for meta methods
        int metaIndex = -1;                // index of the QMetaMethod (QtObject binding)
        const QMetaObject *meta = nullptr; // the meta-object that metaIndex belongs to
        HostFunction fn;
        bool constructor = false;
    };

    ScriptClass(QString name, const ScriptClass *parent, Binding binding, const QMetaObject *meta);
    ScriptClass(const ScriptClass &) = delete;
    ScriptClass &operator=(const ScriptClass &) = delete;

    const QString &name() const { return m_name; }
    const ScriptClass *parent() const { return m_parent; }
    Binding binding() const { return m_binding; }
    const QMetaObject *metaObject() const { return m_meta; }
    // The type of variables of this class.
    const ScriptType *type() const { return &m_type; }
    bool inheritsFrom(const ScriptClass *other) const;

    // A property read through get and, when set is given, written through set.
    ScriptClass &addProperty(const QString &name, const QString &typeName, HostGetter get, HostSetter set = {});
    // An indexed property obj.Name[index], written when setAt is given. The default property of a
    // class may also be reached without its name: obj[index].
    ScriptClass &addIndexedProperty(const QString &name, const QString &indexTypeName, const QString &typeName,
                                    HostIndexedGetter getAt, HostIndexedSetter setAt = {}, bool isDefault = false);
    // A method, declared as Pascal text: "procedure Open", "function FieldByName(AName: string): TField".
    ScriptClass &addMethod(const QString &declaration, HostFunction fn);
    // A constructor ("constructor Create(AOwner: TComponent)"); fn returns the new object.
    ScriptClass &addConstructor(const QString &declaration, HostFunction fn);

    // Members of this class and its ancestors, by name in any case; null when there is none.
    const Property *findProperty(const QString &name) const;
    const Method *findMethod(const QString &name) const;
    // The default indexed property of this class or its nearest ancestor that has one; null when none.
    const Property *defaultProperty() const;

    // Used by the QObject binding.
    void addMetaProperty(Property p);
    void addMetaMethod(Method m);

private:
    void indexMethod(std::unique_ptr<Method> m);

    QString m_name;
    const ScriptClass *m_parent;
    Binding m_binding;
    const QMetaObject *m_meta;
    ScriptType m_type;
    std::vector<std::unique_ptr<Property>> m_properties;
    std::vector<std::unique_ptr<Method>> m_methods;
    QHash<QString, const Property *> m_propertyIndex;
    QHash<QString, const Method *> m_methodIndex;
    const Property *m_default = nullptr;
};

} // namespace qv::ps
