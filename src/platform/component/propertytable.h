#pragma once

#include "platform/component/propertyentry.h"

#include <QHash>
#include <QString>

#include <vector>

namespace qv {

// The published properties of one class (its own and its ancestors', QObject's objectName left out)
// in declaration order, ancestors first, with their declared defaults. Built once per class.
// Properties that the class declares unpublished (Q_CLASSINFO("Unpublished:<name>", "True")) are left out.
class PropertyTable {
public:
    static const PropertyTable &of(const QMetaObject &metaObject);

    const std::vector<PropertyEntry> &entries() const { return m_entries; }
    // The property of that name (case-insensitive), nullptr when the class has none.
    const PropertyEntry *find(const QString &name) const;

private:
    explicit PropertyTable(const QMetaObject &metaObject);

    std::vector<PropertyEntry> m_entries;
    QHash<QString, int> m_exact; // name as declared
    QHash<QString, int> m_lower; // lower-case name
};

} // namespace qv
