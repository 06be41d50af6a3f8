#pragma once

#include "platform/com/comobject.h"
#include "platform/com/comptr.h"
#include "platform/com/iadoconnection.h"
#include "platform/data/connection/connection.h"

#include <QPointer>

namespace qv::com {

// The interface face of a data-layer connection. It does not own the connection; when the connection
// is destroyed first, the object reports itself closed and hands out no connection.
class ConnectionObject final : public ComObject<IAdoConnection> {
public:
    static ComPtr<IAdoConnection> create(qv::data::Connection *connection);

    qint32 State() override;
    qv::data::Connection *Connection() override;

private:
    explicit ConnectionObject(qv::data::Connection *connection);
    ~ConnectionObject() override;

    QPointer<qv::data::Connection> m_connection;
};

} // namespace qv::com
