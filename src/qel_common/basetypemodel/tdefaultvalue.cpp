/*
 * Builds a preset value, storing each argument in its matching field.
 */
#include "qel_common/basetypemodel/tdefaultvalue.h"

TDefaultValue::TDefaultValue(int idAttrib, const QString &attribAlias, const QVariant &value, bool isDerived)
    : IdAttrib(idAttrib), Value(value), IsDerived(isDerived), AttribAlias(attribAlias)
{
}
