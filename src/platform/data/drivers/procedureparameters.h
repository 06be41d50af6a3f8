#pragma once

namespace qv::data {

class Command;

// The parameter list of a stored procedure as the server declares it, for a command of type StoredProc
// whose text names the procedure: first "@RETURN_VALUE" (ReturnValue), then the procedure's parameters
// in declaration order, each named with a leading "@" and with its direction (input, input/output or
// output) and data type. Callers then set the parameters by position.
class ProcedureParameters {
public:
    // Replaces the command's parameters by the procedure's. Raises DataError when the procedure does
    // not exist (or its name is ambiguous), ServerError when the server refuses the question.
    static void refresh(Command &command);
};

} // namespace qv::data
