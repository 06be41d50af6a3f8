/*
 * Allocates types and routine records as owned unique pointers, so each returned raw pointer stays
 * valid as long as the Program does.
 */
#include "platform/pascalscript/program.h"

namespace qv::ps {

Program::Program() = default;
Program::~Program() = default;

ScriptType *Program::makeType(TypeKind kind, const QString &name)
{
    m_types.push_back(std::make_unique<ScriptType>(kind, name));
    return m_types.back().get();
}

RoutineInfo *Program::makeRoutine()
{
    m_routines.push_back(std::make_unique<RoutineInfo>());
    return m_routines.back().get();
}

} // namespace qv::ps
