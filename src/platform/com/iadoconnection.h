#pragma once

#include "platform/com/iunknown.h"

namespace qv::data {
class Connection;
}

namespace qv::com {

// Object states of a connection, as bits.
enum ObjectState : qint32 {
    adStateClosed = 0,
    adStateOpen = 1,
    adStateConnecting = 2,
    adStateExecuting = 4,
    adStateFetching = 8,
};

// A database connection of the data layer handed to a server object as an interface, so that the server
// works on the client's own connection (its session, temporary tables and open transaction).
class IAdoConnection : public IUnknown {
public:
    static constexpr IID Iid{0x3B1E6C2A, 0x8F4D, 0x4B7E, 0x9A, 0x61, 0x2C, 0x5D, 0x0E, 0x7F, 0x41, 0x93};

    // adStateOpen while the connection is open, adStateClosed otherwise.
    virtual qint32 State() = 0;
    // The connection; null when it no longer exists.
    virtual qv::data::Connection *Connection() = 0;
};

} // namespace qv::com
