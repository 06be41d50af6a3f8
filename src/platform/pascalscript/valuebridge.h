#pragma once

#include "platform/pascalscript/node.h"

#include <QVariant>

namespace qv::ps {

class Runtime;

// Conversion between script values and the QVariants of the host interface. Unassigned is an invalid
// QVariant and Null a QVariant holding nullptr; QObjects travel as QObject*, other objects as ObjectRef;
// TDateTime goes out as a Double and comes in from QDateTime, QDate and QTime as well.
class ValueBridge {
public:
    // type: the declared type of the value (a Variant gives the value's own kind).
    static QVariant toVariant(const Value &v, const ScriptType *type);
    // A host value as a value of type; throws a script error when it cannot be one.
    static void fromVariant(const QVariant &q, const ScriptType *type, const Runtime &rt, Value &out, Pos pos);
    // A typed value converted to type (Variant rules for Variant sources).
    static void convert(const Value &v, const ScriptType *type, const Runtime &rt, Value &out, Pos pos);
};

} // namespace qv::ps
