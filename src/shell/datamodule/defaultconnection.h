#pragma once

namespace qv::data {
class Connection;
}

// The connection that card controls and card scripts run their own queries on: the main window's
// connection while it is connected, nullptr otherwise. Only the main window writes it.
extern qv::data::Connection *DefaultConnection;
