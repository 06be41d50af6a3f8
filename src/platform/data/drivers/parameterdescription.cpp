#include "platform/data/drivers/parameterdescription.h"

#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/servererror.h"
#include "platform/data/connection/sqltext.h"

namespace qv::data {

void DescribeParameterTypes(Command &command)
{
    Connection *connection = command.connection();
    if (!connection || command.commandType() != CommandType::Text || command.parameters().count() == 0)
        return;
    connection->ensureOpen();
    const QStringList parts = SqlText::splitStatements(command.commandText());
    const std::vector<SqlStatement> statements = command.statements();
    if (statements.size() != std::size_t(parts.size()))
        return;
    for (std::size_t s = 0; s < statements.size(); ++s) {
        // The statement's values stand for its parameters in the order they first appear in it.
        const QStringList names = SqlText::parameterNames(parts[qsizetype(s)]);
        QList<FieldType> types;
        try {
            types = connection->describeParameters(statements[s]);
        } catch (const ServerError &e) {
            if (e.errorCode() == ErrorCode::ConnectionFailed)
                throw;
            continue;
        }
        for (qsizetype i = 0; i < types.size() && i < names.size(); ++i) {
            Parameter *p = command.parameters().findParam(names[i]);
            // Texts stay untyped, as they are sent: the server reads them where they stand.
            if (p && types[i] != FieldType::Unknown && !isTextType(types[i]) &&
                (p->dataType() == FieldType::Unknown || p->dataType() == FieldType::Variant))
                p->setDataType(types[i]);
        }
    }
}

} // namespace qv::data
