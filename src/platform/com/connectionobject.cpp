/*
 * Wraps a data-layer connection as an IAdoConnection. The QPointer member goes null when the
 * connection is destroyed, so State then reports closed and Connection returns null.
 */
#include "platform/com/connectionobject.h"

namespace qv::com {

ConnectionObject::ConnectionObject(qv::data::Connection *connection) : m_connection(connection) {}

ConnectionObject::~ConnectionObject() = default;

ComPtr<IAdoConnection> ConnectionObject::create(qv::data::Connection *connection)
{
    return ComPtr<IAdoConnection>(new ConnectionObject(connection));
}

qint32 ConnectionObject::State()
{
    return m_connection && m_connection->connected() ? adStateOpen : adStateClosed;
}

qv::data::Connection *ConnectionObject::Connection()
{
    return m_connection.data();
}

} // namespace qv::com
