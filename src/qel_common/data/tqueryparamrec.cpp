/*
 * Builds an unassigned dialog item whose value starts as Null, with the given name, texts and
 * editor kind.
 */
#include "qel_common/data/tqueryparamrec.h"

#include "platform/core/variant.h"

TQueryParamRec::TQueryParamRec(const QString &name, const QString &caption, const QString &hint, const QString &extra,
                               int kind)
    : Value(qv::nullVariant()), Name(name), Caption(caption), Hint(hint), Extra(extra), Kind(kind)
{
}
