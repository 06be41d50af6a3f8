#pragma once

// The network module (libqvnet.so) holds the program's use of Qt Network; the program loads it at its
// first HTTP exchange, so that starting it does not load Qt Network and the libraries behind it.

#include "platform/net/module/httpexchange.h"

#include <QString>

namespace qv {

// Where the module is looked for: next to the program, else where the build put it.
QString NetModulePath();

// Loads the module at Path (it stays loaded) and answers its entry. Raises qv::Exception naming the file
// and the reason when it does not load or is not the network module of this build.
netmodule::HttpExchangeFunction LoadNetModule(const QString &path);

// Makes the exchange through the module at NetModulePath(), loaded at the first call. Raises qv::Exception
// when the module cannot be loaded or failed inside; every other outcome is in the result.
netmodule::HttpExchangeResult RunHttpExchange(const netmodule::HttpExchangeRequest &request);

} // namespace qv
