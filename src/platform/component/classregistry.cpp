/*
 * Keeps the process-wide table of component classes behind one mutex. byName maps lower-cased
 * names to entries, and nameOf maps each meta-object to one of its registered names. Registration
 * and removal keep the two tables in step. className falls back to the C++ class name when nameOf
 * has no entry.
 */
#include "platform/component/classregistry.h"

#include "platform/component/component.h"
#include "platform/component/eclassnotfound.h"

#include <QHash>
#include <QMutex>
#include <QCoreApplication>

namespace qv {

namespace {

struct Entry {
    QString name;
    const QMetaObject *metaObject = nullptr;
    ClassRegistry::Factory factory;
};

struct Registry {
    QMutex mutex;
    QHash<QString, Entry> byName;                 // lower-case name
    QHash<const QMetaObject *, QString> nameOf;   // first name a class was registered under
};

Registry &registry()
{
    // Built on the first call, so the table exists whenever a library registers at start-up.
    static Registry r;
    return r;
}

} // namespace

void ClassRegistry::registerClass(const QString &name, const QMetaObject &metaObject, Factory factory)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    const QString key = name.toLower();
    const auto it = r.byName.constFind(key);
    if (it != r.byName.constEnd()) {
        // Registering the same meta-object under the same name, for example TButton twice, returns
        // without change, while a different class under that name throws.
        if (it->metaObject == &metaObject)
            return;
        throw Exception(QCoreApplication::translate("classregistry", "Класс с именем %1 уже существует").arg(name));
    }
    // The entry keeps the name as given, so classNames shows the original case even though lookup
    // keys are lower-case.
    r.byName.insert(key, Entry{name, &metaObject, std::move(factory)});
    if (!r.nameOf.contains(&metaObject))
        r.nameOf.insert(&metaObject, name);
}

void ClassRegistry::unregisterClass(const QString &name)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    const auto it = r.byName.find(name.toLower());
    if (it == r.byName.end())
        return;
    const QMetaObject *meta = it->metaObject;
    r.byName.erase(it);
    // If the removed name was the class's name in nameOf, another remaining name of the same
    // class, if any, takes its place, and hash order decides which one.
    if (r.nameOf.value(meta).compare(name, Qt::CaseInsensitive) == 0) {
        r.nameOf.remove(meta);
        for (const Entry &e : std::as_const(r.byName)) {
            if (e.metaObject == meta) {
                r.nameOf.insert(meta, e.name);
                break;
            }
        }
    }
}

bool ClassRegistry::isRegistered(const QString &name)
{
    return getClass(name) != nullptr;
}

const QMetaObject *ClassRegistry::getClass(const QString &name)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    const auto it = r.byName.constFind(name.toLower());
    return it == r.byName.constEnd() ? nullptr : it->metaObject;
}

const QMetaObject &ClassRegistry::findClass(const QString &name)
{
    const QMetaObject *meta = getClass(name);
    if (!meta)
        throw EClassNotFound(name);
    return *meta;
}

Component *ClassRegistry::createComponent(const QString &name, Component *owner)
{
    Factory factory;
    {
        Registry &r = registry();
        QMutexLocker lock(&r.mutex);
        const auto it = r.byName.constFind(name.toLower());
        if (it == r.byName.constEnd())
            throw EClassNotFound(name);
        // The factory is copied out and called after the lock is released, so a constructor that
        // looks up or registers classes does not block on this non-recursive mutex.
        factory = it->factory;
    }
    return factory(owner);
}

QString ClassRegistry::className(const QMetaObject &metaObject)
{
    {
        Registry &r = registry();
        QMutexLocker lock(&r.mutex);
        const auto it = r.nameOf.constFind(&metaObject);
        if (it != r.nameOf.constEnd())
            return *it;
    }
    // With no registered name, the part after the last colon is kept: qv::TButton gives TButton.
    const QString full = QString::fromLatin1(metaObject.className());
    const qsizetype colon = full.lastIndexOf(u':');
    return colon < 0 ? full : full.mid(colon + 1);
}

QStringList ClassRegistry::classNames()
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    QStringList names;
    names.reserve(r.byName.size());
    for (const Entry &e : std::as_const(r.byName))
        names.append(e.name);
    // Sorted without regard to case, because hash iteration order is arbitrary.
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace qv
