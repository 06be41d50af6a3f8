/*
 * Builds and caches, per class, the list of published properties that form text writes and reads.
 * of() creates each table once under a mutex and keeps it for the life of the program. The
 * constructor walks the meta-object's properties, drops the hidden ones and attaches declared
 * defaults. It records each name twice, so find() can try the exact spelling before the lower-case
 * one.
 */
#include "platform/component/propertytable.h"

#include <QMutex>
#include <QtDebug>

#include <memory>
#include <unordered_map>

namespace qv {

const PropertyTable &PropertyTable::of(const QMetaObject &metaObject)
{
    static QMutex mutex;
    static std::unordered_map<const QMetaObject *, std::unique_ptr<PropertyTable>> tables;
    QMutexLocker lock(&mutex);
    // The tables sit behind unique_ptr, so the returned reference stays valid when the map
    // rehashes; nothing is ever removed.
    auto &slot = tables[&metaObject];
    if (!slot)
        slot.reset(new PropertyTable(metaObject));
    return *slot;
}

PropertyTable::PropertyTable(const QMetaObject &metaObject)
{
    // Starting past QObject's own properties leaves out objectName.
    const int first = QObject::staticMetaObject.propertyCount();
    m_entries.reserve(size_t(qMax(0, metaObject.propertyCount() - first)));
    for (int i = first; i < metaObject.propertyCount(); ++i) {
        PropertyEntry entry(metaObject.property(i));
        // A class can keep an ancestor's property from being published: Q_CLASSINFO("Unpublished:Font",
        // "True"); a descendant publishes it again with "False". The nearest declaration holds.
        const QByteArray hiddenKey = QByteArrayLiteral("Unpublished:") + entry.name();
        const int hidden = metaObject.indexOfClassInfo(hiddenKey.constData());
        // Any value other than exactly "False" hides the property, "True" or anything else.
        if (hidden >= 0 && qstrcmp(metaObject.classInfo(hidden).value(), "False") != 0)
            continue;
        const QByteArray key = QByteArrayLiteral("Default:") + entry.name();
        const int info = metaObject.indexOfClassInfo(key.constData());
        if (info >= 0) {
            const QString text = QString::fromUtf8(metaObject.classInfo(info).value());
            if (!entry.setDefault(text))
                qWarning("%s: the default \"%s\" of %s does not fit the property", metaObject.className(),
                         qPrintable(text), entry.name());
        }
        // A descendant that publishes a property again replaces the ancestor's in its place.
        const QString name = QString::fromLatin1(entry.name());
        const auto known = m_exact.constFind(name);
        if (known != m_exact.constEnd()) {
            // The descendant's entry takes the ancestor's slot, so the ancestor's position in the
            // order is kept; m_lower needs no change since the name is the same.
            m_entries[size_t(*known)] = std::move(entry);
            continue;
        }
        const int index = int(m_entries.size());
        m_exact.insert(name, index);
        m_lower.insert(name.toLower(), index);
        m_entries.push_back(std::move(entry));
    }
}

const PropertyEntry *PropertyTable::find(const QString &name) const
{
    auto it = m_exact.constFind(name);
    if (it == m_exact.constEnd()) {
        // When two names differ only in case, the lower-case map keeps the one inserted last; the
        // exact map still tells them apart.
        it = m_lower.constFind(name.toLower());
        if (it == m_lower.constEnd())
            return nullptr;
    }
    return &m_entries[size_t(*it)];
}

} // namespace qv
