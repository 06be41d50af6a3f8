#include "platform/com/comruntime.h"

#include "platform/com/classregistry.h"
#include "platform/com/iclassfactory.h"

#include <QFile>
#include <QFileInfo>

#include <map>
#include <mutex>

#include <dlfcn.h>

namespace qv::com {

namespace {

using GetClassObjectFn = HRESULT (*)(const CLSID &, const IID &, void **);
using CanUnloadNowFn = HRESULT (*)();
using RegisterFn = HRESULT (*)();

// The server libraries loaded so far, by absolute path.
class LoadedLibraries {
public:
    static LoadedLibraries &instance()
    {
        static LoadedLibraries libraries;
        return libraries;
    }

    // The loaded library; nullptr when it cannot be loaded.
    void *load(const QString &path)
    {
        const QString key = QFileInfo(path).absoluteFilePath();
        std::lock_guard guard(m_mutex);
        const auto it = m_handles.find(key);
        if (it != m_handles.end())
            return it->second;
        void *handle = dlopen(QFile::encodeName(key).constData(), RTLD_NOW | RTLD_LOCAL);
        if (handle)
            m_handles.emplace(key, handle);
        return handle;
    }

    void freeUnused()
    {
        std::lock_guard guard(m_mutex);
        for (auto it = m_handles.begin(); it != m_handles.end();) {
            auto canUnload = reinterpret_cast<CanUnloadNowFn>(dlsym(it->second, "DllCanUnloadNow"));
            if (canUnload && canUnload() == S_OK) {
                dlclose(it->second);
                it = m_handles.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    std::mutex m_mutex;
    std::map<QString, void *> m_handles;
};

HRESULT callRegistration(const QString &path, const char *entry)
{
    void *handle = LoadedLibraries::instance().load(path);
    if (!handle)
        return REGDB_E_CLASSNOTREG;
    auto fn = reinterpret_cast<RegisterFn>(dlsym(handle, entry));
    return fn ? fn() : REGDB_E_CLASSNOTREG;
}

} // namespace

HRESULT CoGetClassObject(const CLSID &clsid, const IID &iid, void **object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    const QString path = ClassRegistry().serverLibrary(clsid);
    if (path.isEmpty())
        return REGDB_E_CLASSNOTREG;
    void *handle = LoadedLibraries::instance().load(path);
    if (!handle)
        return REGDB_E_CLASSNOTREG;
    auto getClassObject = reinterpret_cast<GetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
    if (!getClassObject)
        return REGDB_E_CLASSNOTREG;
    const HRESULT hr = getClassObject(clsid, iid, object);
    return hr == CLASS_E_CLASSNOTAVAILABLE ? REGDB_E_CLASSNOTREG : hr;
}

HRESULT CoCreateInstance(const CLSID &clsid, IUnknown *outer, const IID &iid, void **object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    ComPtr<IClassFactory> factory;
    const HRESULT hr = CoGetClassObject(clsid, IClassFactory::Iid, factory.put());
    if (failed(hr))
        return hr;
    return factory->CreateInstance(outer, iid, object);
}

HRESULT CLSIDFromProgID(const QString &progId, CLSID *clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = ClassRegistry().classIdOf(progId);
    return clsid->isNull() ? REGDB_E_CLASSNOTREG : S_OK;
}

void CoFreeUnusedLibraries()
{
    LoadedLibraries::instance().freeUnused();
}

HRESULT RegisterServerLibrary(const QString &path)
{
    return callRegistration(path, "DllRegisterServer");
}

HRESULT UnregisterServerLibrary(const QString &path)
{
    return callRegistration(path, "DllUnregisterServer");
}

} // namespace qv::com
