/*
 * Implements the per-library server module. DllGetClassObject finds a class by id and wraps its
 * creator in a new class factory that is given the module's lock count. DllCanUnloadNow reads that
 * same count. Registration writes or removes the ProgID, CLSID and type-library keys inside one
 * ClassRegistry::update call. The library path written there comes from dladdr on the module
 * object, so the module must live inside the loaded library.
 */
#include "platform/com/servermodule.h"

#include "platform/com/classregistry.h"
#include "platform/com/comptr.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace qv::com {

ServerModule::ServerModule(QString name, ServerTypeLibrary typeLibrary, std::vector<ServerClass> classes)
    : m_name(std::move(name)), m_typeLibrary(std::move(typeLibrary)), m_classes(std::move(classes))
{
}

HRESULT ServerModule::DllGetClassObject(const CLSID &clsid, const IID &iid, void **object)
{
    // A null out-parameter gives E_POINTER. Otherwise *object is cleared first, so the not-found
    // and out-of-memory results leave it null.
    if (!object)
        return E_POINTER;
    *object = nullptr;
    for (const ServerClass &c : m_classes) {
        if (c.clsid != clsid)
            continue;
        try {
            // A new factory is made on each call, and it receives m_locks, the count that
            // DllCanUnloadNow reads.
            ComPtr<ClassFactory> factory(new ClassFactory(c.create, &m_locks));
            return factory->QueryInterface(iid, object);
        } catch (const std::bad_alloc &) {
            return E_OUTOFMEMORY;
        }
    }
    // Reached when no listed class has this id, which includes an empty class list.
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ServerModule::DllCanUnloadNow() const
{
    return m_locks.count() == 0 ? S_OK : S_FALSE;
}

QString ServerModule::modulePath() const
{
    Dl_info info{};
    // dladdr maps this object's address to the shared object that contains it. A failure or a
    // missing file name gives an empty string, which DllRegisterServer turns into SELFREG_E_CLASS.
    if (dladdr(this, &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

HRESULT ServerModule::DllRegisterServer()
{
    const QString path = modulePath();
    if (path.isEmpty())
        return SELFREG_E_CLASS;
    const QString libId = ClassRegistry::guidText(m_typeLibrary.id);
    try {
        // The keys of every class are written inside one update callback, and any std::exception
        // thrown there becomes SELFREG_E_CLASS.
        ClassRegistry::update([&](ClassRegistry &r) {
            for (const ServerClass &c : m_classes) {
                const QString clsid = ClassRegistry::guidText(c.clsid);
                // For progId Server.Class.1 this writes Server.Class.1 and its CLSID subkey, then
                // Server.Class with a CurVer pointing back to Server.Class.1, then CLSID\{id} with
                // ProgID, VersionIndependentProgID and an InprocServer32 holding the path and its
                // ThreadingModel.
                r.setValue(c.progId, QString(), c.description);
                r.setValue(c.progId + QStringLiteral("\\CLSID"), QString(), clsid);
                r.setValue(c.versionIndependentProgId, QString(), c.description);
                r.setValue(c.versionIndependentProgId + QStringLiteral("\\CLSID"), QString(), clsid);
                r.setValue(c.versionIndependentProgId + QStringLiteral("\\CurVer"), QString(), c.progId);
                const QString key = QStringLiteral("CLSID\\") + clsid;
                r.setValue(key, QString(), c.description);
                r.setValue(key + QStringLiteral("\\ProgID"), QString(), c.progId);
                r.setValue(key + QStringLiteral("\\VersionIndependentProgID"), QString(), c.versionIndependentProgId);
                r.setValue(key + QStringLiteral("\\InprocServer32"), QString(), path);
                r.setValue(key + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel"),
                           c.threadingModel);
                // The TypeLib link is written only when the module's type library id is not null.
                if (!m_typeLibrary.id.isNull())
                    r.setValue(key + QStringLiteral("\\TypeLib"), QString(), libId);
            }
            if (!m_typeLibrary.id.isNull()) {
                // The key is TypeLib\{lib id}\version, for example version 1.0, and HELPDIR gets
                // the folder of the library file.
                const QString key = QStringLiteral("TypeLib\\") + libId + u'\\' + m_typeLibrary.version;
                r.setValue(key, QString(), m_typeLibrary.helpString);
                r.setValue(key + QStringLiteral("\\0\\linux"), QString(), path);
                r.setValue(key + QStringLiteral("\\FLAGS"), QString(), QStringLiteral("0"));
                r.setValue(key + QStringLiteral("\\HELPDIR"), QString(), QFileInfo(path).absolutePath());
            }
        });
    } catch (const std::exception &) {
        return SELFREG_E_CLASS;
    }
    return S_OK;
}

HRESULT ServerModule::DllUnregisterServer()
{
    try {
        ClassRegistry::update([&](ClassRegistry &r) {
            for (const ServerClass &c : m_classes) {
                r.deleteKey(c.progId);
                r.deleteKey(c.versionIndependentProgId);
                r.deleteKey(QStringLiteral("CLSID\\") + ClassRegistry::guidText(c.clsid));
            }
            if (!m_typeLibrary.id.isNull()) {
                const QString lib = QStringLiteral("TypeLib\\") + ClassRegistry::guidText(m_typeLibrary.id);
                r.deleteKey(lib + u'\\' + m_typeLibrary.version);
                // The type library's own key goes only when no version subkey is left under it.
                if (r.subKeys(lib).isEmpty())
                    r.deleteKey(lib);
            }
        });
    } catch (const std::exception &) {
        return SELFREG_E_CLASS;
    }
    return S_OK;
}

} // namespace qv::com
