#pragma once

#include "platform/com/classfactory.h"
#include "platform/com/serverlocks.h"

#include <QString>

#include <vector>

// Marks the four entry points a server library exports; everything else in it stays hidden.
#define QV_COM_EXPORT extern "C" __attribute__((visibility("default")))

namespace qv::com {

// A creatable class of a server library with what its registration writes.
struct ServerClass {
    CLSID clsid;
    QString progId;                   // "Server.Class.1"
    QString versionIndependentProgId; // "Server.Class"
    QString description;              // default value of the class's keys
    QString threadingModel;           // "Apartment"
    ClassFactory::Creator create;
};

// The type library registered with the server's classes.
struct ServerTypeLibrary {
    QUuid id;
    QString version;    // "1.0"
    QString helpString; // default value of its version key
};

// The module of an in-process server library: its classes, their class objects, the lock count that
// decides whether the library may be unloaded, and its self-registration in the class registry. A
// server library holds one of these and forwards its exported entry points to it:
//   DllGetClassObject, DllCanUnloadNow, DllRegisterServer, DllUnregisterServer.
class ServerModule {
public:
    ServerModule(QString name, ServerTypeLibrary typeLibrary, std::vector<ServerClass> classes);

    const QString &name() const { return m_name; }
    ServerLocks &locks() { return m_locks; }

    // The class object of a class of this library; CLASS_E_CLASSNOTAVAILABLE for a class it does not
    // have.
    HRESULT DllGetClassObject(const CLSID &clsid, const IID &iid, void **object);
    // S_OK when no object of the library lives and no server lock is held, else S_FALSE.
    HRESULT DllCanUnloadNow() const;
    // Writes the keys of every class and of the type library to the class registry, with the library's
    // own path; SELFREG_E_CLASS when the registry cannot be written.
    HRESULT DllRegisterServer();
    // Removes them again (the CLSID key itself stays).
    HRESULT DllUnregisterServer();

    // The full path of the library file that holds this module.
    QString modulePath() const;

private:
    QString m_name;
    ServerTypeLibrary m_typeLibrary;
    std::vector<ServerClass> m_classes;
    ServerLocks m_locks;
};

} // namespace qv::com

// Defines the four exported entry points of a server library, each handing the call to the
// ServerModule that moduleFunction (a function of the library that returns it) gives.
#define QV_COM_SERVER_ENTRY_POINTS(moduleFunction)                                                                     \
    QV_COM_EXPORT qv::com::HRESULT DllGetClassObject(const qv::com::CLSID &clsid, const qv::com::IID &iid,             \
                                                     void **object)                                                    \
    {                                                                                                                  \
        return moduleFunction().DllGetClassObject(clsid, iid, object);                                                 \
    }                                                                                                                  \
    QV_COM_EXPORT qv::com::HRESULT DllCanUnloadNow() { return moduleFunction().DllCanUnloadNow(); }                    \
    QV_COM_EXPORT qv::com::HRESULT DllRegisterServer() { return moduleFunction().DllRegisterServer(); }                \
    QV_COM_EXPORT qv::com::HRESULT DllUnregisterServer() { return moduleFunction().DllUnregisterServer(); }
