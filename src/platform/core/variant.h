#pragma once

#include <QVariant>

// Null and Unassigned are different values throughout the system: an invalid QVariant is
// Unassigned (Empty), a QVariant holding nullptr is Null.
namespace qv {

inline QVariant nullVariant() { return QVariant::fromValue(nullptr); }

inline bool isUnassigned(const QVariant &v) { return !v.isValid(); }

inline bool isNull(const QVariant &v) { return v.isValid() && v.metaType().id() == QMetaType::Nullptr; }

inline bool isNullOrEmpty(const QVariant &v) { return !v.isValid() || v.metaType().id() == QMetaType::Nullptr; }

} // namespace qv
