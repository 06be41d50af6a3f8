/*
 * Creates configurations with the editor's defaults and tells a remote data server from a direct
 * connection.
 */
#include "qel_common/connect/tconnectinfo.h"

std::unique_ptr<TConnectInfo> TConnectInfo::CreateNew()
{
    auto info = std::make_unique<TConnectInfo>();
    info->ConnectTimeout = 300;
    info->CommandTimeout = 300;
    return info;
}

bool TConnectInfo::IsRemoteHttpServer(const QString &httpServer)
{
    return !httpServer.isEmpty() && httpServer != QLatin1String("http://");
}
