#pragma once

#include <QMetaType>
#include <QObject>
#include <QVariant>
#include <QVariantList>

#include <functional>

namespace qv::ps {

class ScriptClass;

// One call of a host routine, method or constructor. args holds the arguments in declaration order,
// converted to the declared parameter types (Variant parameters: Unassigned is an invalid QVariant,
// Null a QVariant holding nullptr; objects: QObject* or ObjectRef). The callable may change the
// entries of var and out parameters; the script's variables receive them after the call.
class HostCall {
public:
    void *self = nullptr; // the object of a method call
    QVariantList args;

    QObject *qobject() const { return static_cast<QObject *>(self); }
};

// A routine, method or constructor of the host. Its result is converted to the declared result type
// (ignored for procedures; constructors return the new object).
using HostFunction = std::function<QVariant(HostCall &call)>;
// Reads a property of self.
using HostGetter = std::function<QVariant(void *self)>;
// Writes a property of self.
using HostSetter = std::function<void(void *self, const QVariant &value)>;
// Reads and writes an indexed property of self (Strings[i]).
using HostIndexedGetter = std::function<QVariant(void *self, const QVariant &index)>;
using HostIndexedSetter = std::function<void(void *self, const QVariant &index, const QVariant &value)>;

// An object of a class that is not a QObject, as it travels in a QVariant between host and script.
// (A QObject* may also be given for a class registered with ScriptHost::addClass: the script then sees
// it as an object of that class, and notices when it is destroyed.)
struct ObjectRef {
    const ScriptClass *cls = nullptr;
    void *ptr = nullptr;
};

} // namespace qv::ps

Q_DECLARE_METATYPE(qv::ps::ObjectRef)
