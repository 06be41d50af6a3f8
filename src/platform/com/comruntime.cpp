#include "platform/com/comruntime.h"

#include "platform/com/classregistry.h"
#include "platform/com/iclassfactory.h"
#include "platform/core/trustedfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <memory>
#include <mutex>

#include <dlfcn.h>
#include <sys/stat.h>

namespace qv::com {

namespace {

using GetClassObjectFn = HRESULT (*)(const CLSID &, const IID &, void **);
using CanUnloadNowFn = HRESULT (*)();
using RegisterFn = HRESULT (*)();

QString loaderError()
{
    const char *text = dlerror();
    return text ? QString::fromLocal8Bit(text) : QString();
}

// The server libraries loaded so far, by the path they were checked under (links followed).
class LoadedLibraries {
public:
    static LoadedLibraries &instance()
    {
        static LoadedLibraries libraries;
        return libraries;
    }

    // The loaded library; nullptr when it cannot be loaded.
    // The loaded library; nullptr when it cannot be loaded, with the loader's reason in error.
    void *load(const QString &path, QString *error = nullptr)
    {
        const QString key = QFileInfo(path).absoluteFilePath();
        std::lock_guard guard(m_mutex);
        const auto it = m_handles.find(key);
        if (it != m_handles.end())
            return it->second;
        void *handle = dlopen(QFile::encodeName(key).constData(), RTLD_NOW | RTLD_LOCAL);
        if (handle)
            m_handles.emplace(key, handle);
        else if (error)
            *error = loaderError();
        return handle;
    }

    QStringList paths()
    {
        std::lock_guard guard(m_mutex);
        QStringList list;
        for (const auto &entry : m_handles)
            list.append(entry.first);
        return list;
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

thread_local QString lastClassFailure;

HRESULT classFailure(const QString &reason)
{
    lastClassFailure = reason;
    return REGDB_E_CLASSNOTREG;
}

HRESULT callRegistration(const QString &path, const char *entry)
{
    QString checked;
    if (!qv::UntrustedFileReason(path, &checked).isEmpty() || checked.isEmpty())
        return REGDB_E_CLASSNOTREG;
    void *handle = LoadedLibraries::instance().load(checked);
    if (!handle)
        return REGDB_E_CLASSNOTREG;
    auto fn = reinterpret_cast<RegisterFn>(dlsym(handle, entry));
    return fn ? fn() : REGDB_E_CLASSNOTREG;
}

} // namespace

QString LastClassFailure()
{
    return lastClassFailure;
}

namespace {

// The class registry as last read, kept while its file stays the same (the same name, file, size and
// times of change): the program creates an object for each call it makes to a controller, and reading
// the whole file again each time cost more than many of the calls.
std::shared_ptr<const ClassRegistry> currentRegistry()
{
    static std::mutex lock;
    static std::shared_ptr<const ClassRegistry> cached;
    static QByteArray cachedStamp;
    const QString name = ClassRegistry::fileName();
    QByteArray stamp = QFile::encodeName(name);
    struct stat st = {};
    if (::stat(stamp.constData(), &st) == 0) {
        const qint64 fields[] = {qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec),
                                 qint64(st.st_mtim.tv_nsec), qint64(st.st_ctim.tv_sec), qint64(st.st_ctim.tv_nsec)};
        stamp += '\0';
        stamp.append(reinterpret_cast<const char *>(fields), sizeof fields);
    }
    std::lock_guard<std::mutex> guard(lock);
    if (!cached || stamp != cachedStamp) {
        cached = std::make_shared<const ClassRegistry>(name);
        cachedStamp = stamp;
    }
    return cached;
}

// The failure for a registry file that others could have written; S_OK when it may be read.
HRESULT checkRegistryFile(const QString &file)
{
    const QString reason = qv::UntrustedFileReason(file);
    if (reason.isEmpty())
        return S_OK;
    return classFailure(QCoreApplication::translate("qv::com", "Реестр классов \"%1\" не используется: %2")
                            .arg(QDir::toNativeSeparators(file), reason));
}

} // namespace

HRESULT CoGetClassObject(const CLSID &clsid, const IID &iid, void **object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    lastClassFailure.clear();
    // The registry and the libraries it names choose code the program runs: only files that no one but
    // the user and the superuser can change are used.
    if (const HRESULT refused = checkRegistryFile(ClassRegistry::fileName()); failed(refused))
        return refused;
    const std::shared_ptr<const ClassRegistry> current = currentRegistry();
    const ClassRegistry &registry = *current;
    const QString key = QStringLiteral("CLSID\\") + ClassRegistry::guidText(clsid) + QStringLiteral("\\InprocServer32");
    const QString path = registry.serverLibrary(clsid);
    if (path.isEmpty())
        return classFailure(QCoreApplication::translate("qv::com", "В реестре классов \"%1\" нет ключа %2")
                                .arg(QDir::toNativeSeparators(registry.file()), key));
    if (QFileInfo(path).isRelative())
        return classFailure(QCoreApplication::translate("qv::com", "Путь к библиотеке \"%1\" в реестре классов \"%2\" "
                                                                   "не полный; такие пути не допускаются")
                                .arg(path, QDir::toNativeSeparators(registry.file())));
    const QFileInfo library(path);
    if (!library.exists())
        return classFailure(QCoreApplication::translate("qv::com", "Библиотека \"%1\" не найдена").arg(path));
    if (!library.isFile() || !library.isReadable())
        return classFailure(QCoreApplication::translate("qv::com", "Библиотека \"%1\" не читается").arg(path));
    // The file that was checked is the one loaded: a link on the way, changed after the check, leads
    // nowhere else.
    QString checked;
    if (const QString reason = qv::UntrustedFileReason(path, &checked); !reason.isEmpty())
        return classFailure(
            QCoreApplication::translate("qv::com", "Библиотека \"%1\" не загружена: %2").arg(path, reason));
    if (checked.isEmpty())
        return classFailure(QCoreApplication::translate("qv::com", "Библиотека \"%1\" не найдена").arg(path));
    QString error;
    void *handle = LoadedLibraries::instance().load(checked, &error);
    if (!handle)
        return classFailure(QCoreApplication::translate("qv::com", "Библиотека \"%1\" не загружена: %2").arg(path, error));
    auto getClassObject = reinterpret_cast<GetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
    if (!getClassObject)
        return classFailure(
            QCoreApplication::translate("qv::com", "В библиотеке \"%1\" нет функции DllGetClassObject").arg(path));
    const HRESULT hr = getClassObject(clsid, iid, object);
    if (hr == CLASS_E_CLASSNOTAVAILABLE)
        return classFailure(QCoreApplication::translate("qv::com", "Библиотека \"%1\" не содержит класса %2")
                                .arg(path, ClassRegistry::guidText(clsid)));
    return hr;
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
    lastClassFailure.clear();
    if (const HRESULT refused = checkRegistryFile(ClassRegistry::fileName()); failed(refused))
        return refused;
    const ClassRegistry registry;
    *clsid = registry.classIdOf(progId);
    if (clsid->isNull())
        return classFailure(QCoreApplication::translate("qv::com", "В реестре классов \"%1\" нет класса %2")
                                .arg(QDir::toNativeSeparators(registry.file()), progId));
    return S_OK;
}

QStringList LoadedServerLibraries()
{
    return LoadedLibraries::instance().paths();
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
