#pragma once

#include "platform/pascalscript/value.h"

#include <QString>

#include <exception>

namespace qv::ps {

class ScriptClass;

// The object behind a script's exception variable (on E: Exception do ...): its message and, when it
// stands for an exception that came from outside the script (a host routine, an engine error), that
// exception, so that re-raising it sends the original on unchanged.
struct ExceptionObject : HeapObject {
    const ScriptClass *cls = nullptr;
    QString message;
    std::exception_ptr original;
};

} // namespace qv::ps
