#pragma once

#include "platform/com/comptr.h"
#include "platform/com/iunknown.h"

#include <QString>
#include <QStringList>

// Creating objects of registered in-process server libraries. The class registry (ClassRegistry) names
// the library of a class; the library is loaded with dlopen on first use and stays loaded until
// CoFreeUnusedLibraries finds it unused. A class that is not registered, a library that is missing or
// does not load, and a library that does not have the class all give REGDB_E_CLASSNOTREG; LastClassFailure
// then says which it was. A library path in the registry that is not absolute is refused, never looked up
// in the current folder. A registry file or a library that a user other than the program's user (or the
// superuser) owns or may change is refused too (qv::UntrustedFileReason), and not read or loaded.
namespace qv::com {

// Why the last CoGetClassObject, CoCreateInstance or CLSIDFromProgID of this thread failed with
// REGDB_E_CLASSNOTREG: the registry file or library and the reason (in Russian); empty after a success.
QString LastClassFailure();

// The class object of a registered class, asked for iid.
HRESULT CoGetClassObject(const CLSID &clsid, const IID &iid, void **object);
// A new object of a registered class, asked for iid (no aggregation).
HRESULT CoCreateInstance(const CLSID &clsid, IUnknown *outer, const IID &iid, void **object);
// The class id of a registered ProgID (versioned or version-independent).
HRESULT CLSIDFromProgID(const QString &progId, CLSID *clsid);
// Unloads the loaded server libraries whose DllCanUnloadNow says they may go.
void CoFreeUnusedLibraries();
// The server libraries loaded now, in name order: the paths that were checked and loaded, links followed.
QStringList LoadedServerLibraries();

// Loads a server library and calls its DllRegisterServer / DllUnregisterServer, as an installer does.
// REGDB_E_CLASSNOTREG when the library cannot be loaded or lacks the entry point.
HRESULT RegisterServerLibrary(const QString &path);
HRESULT UnregisterServerLibrary(const QString &path);

// A new object of the class named by a ProgID or by a class id in braces, held as the interface T.
template <class T> HRESULT CreateObject(const QString &progIdOrClsid, ComPtr<T> &object)
{
    CLSID clsid = QUuid::fromString(progIdOrClsid);
    if (clsid.isNull()) {
        const HRESULT hr = CLSIDFromProgID(progIdOrClsid, &clsid);
        if (failed(hr)) {
            object.reset();
            return hr;
        }
    }
    return CoCreateInstance(clsid, nullptr, T::Iid, object.put());
}

} // namespace qv::com
