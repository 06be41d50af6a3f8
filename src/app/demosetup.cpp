// qvdemo-setup: prepares the settings that the demo run of qvclient needs. It adds (or updates) a
// connection configuration for the reference database, made the last used one so the login form offers
// it, and registers the base-type controller library in the class registry.
//
//   qvdemo-setup --config NAME --server HOST,PORT --database DB --user USER [--register-library PATH]...
//               [--reports-folder PATH]
//
// The password is not stored: the user types it at the login.

#include "platform/com/comruntime.h"
#include "platform/registry/registry.h"
#include "qel_common/connect/connectionconfigs.h"
#include "qel_common/connect/tconnectconfiglist.h"
#include "shell/main/shelltexts.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prepares the settings of the demo run of qvclient."));
    parser.addHelpOption();
    const QCommandLineOption config(QStringLiteral("config"), QStringLiteral("Name of the configuration."),
                                    QStringLiteral("name"));
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("Server as host,port."),
                                    QStringLiteral("server"));
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("Database."), QStringLiteral("db"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Login."), QStringLiteral("user"));
    const QCommandLineOption library(QStringLiteral("register-library"),
                                     QStringLiteral("Server library to register in the class registry."),
                                     QStringLiteral("path"));
    const QCommandLineOption reports(QStringLiteral("reports-folder"),
                                     QStringLiteral("Folder of the report files (setting ReportsFolder)."),
                                     QStringLiteral("path"));
    parser.addOptions({config, server, database, user, library, reports});
    parser.process(app);

    if (parser.isSet(config)) {
        const QString root = ShellText::RegistryRoot();
        TConnectConfigList list;
        LoadConnectionConfigs(root, list);
        const QString name = parser.value(config);
        int line = list.Names().indexOf(name);
        if (line < 0)
            line = list.Add(name, TConnectInfo::CreateNew());
        TConnectInfo *info = list.Info(line);
        info->ServerKind = qv::data::ServerKind::PostgreSQL;
        info->Server = parser.value(server);
        info->Database = parser.value(database);
        info->UseNT = false;
        info->User = parser.value(user);
        info->SavePassword = false;
        info->Password.clear();
        info->ConnectTimeout = 15;
        info->CommandTimeout = 30;
        SaveConnectionConfigs(root, list, line);
    }
    if (parser.isSet(reports)) {
        qv::Registry registry;
        if (registry.openKey(u'\\' + ShellText::RegistryRoot() + QStringLiteral("Application"), true))
            registry.writeString(QStringLiteral("ReportsFolder"), QFileInfo(parser.value(reports)).absoluteFilePath());
        registry.closeKey();
    }
    // The option may be given once per library.
    for (const QString &value : parser.values(library)) {
        const QString path = QFileInfo(value).absoluteFilePath();
        const qv::com::HRESULT hr = qv::com::RegisterServerLibrary(path);
        if (hr != qv::com::S_OK) {
            std::fprintf(stderr, "qvdemo-setup: %s could not be registered (0x%08x)\n", qPrintable(path),
                         unsigned(hr));
            return 1;
        }
    }
    return 0;
}
