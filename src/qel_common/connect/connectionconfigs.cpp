/*
 * Loads, saves and updates the connection configurations in the settings tree through
 * qv::Registry, and checks the stored count. Loading reads ConfigCount and LastConfig, then builds
 * one TConnectInfo per number from defaults overridden by what that configuration's key holds.
 * Saving first turns every list entry into name/value pairs, then rewrites Config0 to ConfigN-1,
 * deletes other subkeys and writes the count. A saved password is scrambled on write and
 * unscrambled on read.
 */
#include "qel_common/connect/connectionconfigs.h"

#include "platform/registry/registry.h"
#include "qel_common/connect/tconnectconfiglist.h"
#include "qel_common/util/scrambler.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <utility>
#include <vector>

namespace {

using qv::data::ServerKind;

// Absolute key paths below the root.
QString connectionKey(const QString &rootKey)
{
    // The leading backslash makes the path absolute, and rootKey must end with a backslash:
    // "Software\X\" gives "\Software\X\Connection".
    return u'\\' + rootKey + QStringLiteral("Connection");
}

QString configsKey(const QString &rootKey)
{
    return connectionKey(rootKey) + QStringLiteral("\\Configs");
}

QString configKeyName(int n)
{
    // For example, configKeyName(3) gives "Config3".
    return QStringLiteral("Config") + QString::number(n);
}

QString boolText(bool value)
{
    // Booleans are stored as the strings "1" and "0", because every value is written with
    // writeString or writeSecret.
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// The database a stored configuration without one opens: the program file's name.
QString defaultDatabase()
{
    // completeBaseName drops only the last suffix, so "app.exe" gives "app".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

using Values = std::vector<std::pair<QString, QString>>;

// Builds the pairs in write order, with ServerKind stored as its integer. Password is present only
// when SavePassword is set, so together with the key deletion in the save, unticking it removes
// the stored password.
Values storedValues(const QString &name, const TConnectInfo &info)
{
    Values v{
        {QStringLiteral("ConfName"), name},
        {QStringLiteral("ServerKind"), QString::number(int(info.ServerKind))},
        {QStringLiteral("Server"), info.Server},
        {QStringLiteral("ConnectTimeout"), QString::number(info.ConnectTimeout)},
        {QStringLiteral("CommandTimeout"), QString::number(info.CommandTimeout)},
        {QStringLiteral("UseNT"), boolText(info.UseNT)},
        {QStringLiteral("User"), info.User},
    };
    if (info.SavePassword)
        v.emplace_back(QStringLiteral("Password"), ScrambleText(info.Password));
    v.emplace_back(QStringLiteral("SavePassword"), boolText(info.SavePassword));
    v.emplace_back(QStringLiteral("Database"), info.Database);
    v.emplace_back(QStringLiteral("HttpServer"), info.HttpServer);
    v.emplace_back(QStringLiteral("Quantity"), QString::number(info.Quantity));
    return v;
}

} // namespace

QString DefaultConfigName()
{
    return QCoreApplication::translate("connectionconfigs", "Без имени");
}

void ClearConfigList(TConnectConfigList &list)
{
    list.Clear();
}

int LoadConnectionConfigs(const QString &rootKey, TConnectConfigList &list)
{
    // The list is emptied first, so nothing old is left even on the early return below.
    ClearConfigList(list);
    qv::Registry reg;
    int count = 0;
    int lastConfig = 0;
    if (reg.openKeyReadOnly(connectionKey(rootKey))) {
        count = reg.readInteger(QStringLiteral("ConfigCount"), 0);
        lastConfig = reg.readInteger(QStringLiteral("LastConfig"), 0);
    }
    // A negative or oversized count loads nothing; ConnectionConfigsProblem reports the same
    // condition as text.
    if (count < 0 || count > MaxConnectionConfigs)
        count = 0;
    // Without a Configs key the list stays empty even when ConfigCount is positive, but LastConfig
    // is still returned.
    if (!reg.keyExists(configsKey(rootKey)))
        return lastConfig;
    for (int n = 0; n < count; ++n) {
        auto info = std::make_unique<TConnectInfo>();
        info->Index = n;
        QString name = DefaultConfigName();
        // Defaults are set before reading, so a missing configuration key still yields an entry
        // with server "(local)" and the program's name as database.
        info->Server = QStringLiteral("(local)");
        info->Database = defaultDatabase();
        // A configuration key that is missing reads with every default.
        if (reg.openKeyReadOnly(configsKey(rootKey) + u'\\' + configKeyName(n))) {
            name = reg.readString(QStringLiteral("ConfName"), name);
            // Only the stored PostgreSQL number selects PostgreSQL; any other number, including
            // the default 0, gives SqlServer.
            info->ServerKind = reg.readInteger(QStringLiteral("ServerKind"), 0) == int(ServerKind::PostgreSQL)
                                   ? ServerKind::PostgreSQL
                                   : ServerKind::SqlServer;
            info->Server = reg.readString(QStringLiteral("Server"), info->Server);
            info->ConnectTimeout = reg.readInteger(QStringLiteral("ConnectTimeout"), 30);
            info->CommandTimeout = reg.readInteger(QStringLiteral("CommandTimeout"), 30);
            info->UseNT = reg.readBool(QStringLiteral("UseNT"), true);
            info->User = reg.readString(QStringLiteral("User"));
            info->Password = UnscrambleText(reg.readString(QStringLiteral("Password")));
            info->SavePassword = reg.readBool(QStringLiteral("SavePassword"), false);
            info->Database = reg.readString(QStringLiteral("Database"), info->Database);
            info->HttpServer = reg.readString(QStringLiteral("HttpServer"), QStringLiteral("http://"));
            info->Quantity = reg.readInteger(QStringLiteral("Quantity"), 0);
        }
        // One entry is added for each n, so the list holds exactly count entries, in number order.
        list.Add(name, std::move(info));
    }
    return lastConfig;
}

QString ConnectionConfigsProblem(const QString &rootKey)
{
    qv::Registry reg;
    // A missing Connection key or ConfigCount reports no problem.
    if (!reg.openKeyReadOnly(connectionKey(rootKey)) || !reg.valueExists(QStringLiteral("ConfigCount")))
        return QString();
    // The raw text is kept so the message shows exactly what is stored; a value that cannot be
    // read as an integer takes the -1 default and counts as out of range.
    const QString stored = reg.readString(QStringLiteral("ConfigCount"));
    const int count = reg.readInteger(QStringLiteral("ConfigCount"), -1);
    if (count >= 0 && count <= MaxConnectionConfigs)
        return QString();
    return QCoreApplication::translate("ConnectionConfigs",
                                       "Число конфигураций подключения в файле настроек (ConfigCount = %1) вне "
                                       "допустимых пределов (0..%2): конфигурации не загружены.")
        .arg(stored)
        .arg(MaxConnectionConfigs);
}

void SaveConnectionConfigs(const QString &rootKey, TConnectConfigList &list, int lastConfig)
{
    // Everything that could fail is done before the first write, so that the stored set is never left
    // half replaced.
    std::vector<Values> configs;
    configs.reserve(size_t(list.Count()));
    for (int i = 0; i < list.Count(); ++i)
        configs.push_back(storedValues(list.Name(i), *list.Info(i)));

    qv::Registry reg;
    const QString base = configsKey(rootKey);
    // Entry i of the list becomes Config + i.
    for (int n = 0; n < int(configs.size()); ++n) {
        const QString key = base + u'\\' + configKeyName(n);
        // Values of the previous configuration N that the new one does not have (a password no longer
        // saved) must not survive.
        reg.deleteKey(key);
        reg.openKey(key, true);
        for (const auto &[name, value] : configs[size_t(n)]) {
            // The password, already scrambled by storedValues, goes through writeSecret; every
            // other value, numbers included, is written as a string.
            if (name == QLatin1String("Password"))
                reg.writeSecret(name, value);
            else
                reg.writeString(name, value);
        }
    }
    // Keys the new list no longer uses go last.
    reg.openKey(base, true);
    // Any subkey not named Config0 to ConfigN-1 (ignoring case) is deleted. With two
    // configurations saved, leftover Config2 and Config5 are removed.
    for (const QString &sub : reg.getKeyNames()) {
        bool keep = false;
        for (int n = 0; n < int(configs.size()) && !keep; ++n)
            keep = sub.compare(configKeyName(n), Qt::CaseInsensitive) == 0;
        if (!keep)
            reg.deleteKey(sub);
    }
    reg.openKey(connectionKey(rootKey), true);
    // The count and LastConfig are written only after the configurations and the clean-up.
    reg.writeString(QStringLiteral("ConfigCount"), QString::number(configs.size()));
    reg.writeString(QStringLiteral("LastConfig"), QString::number(lastConfig));
    reg.flush();
    // Index follows the new list positions only after the flush.
    for (int i = 0; i < list.Count(); ++i)
        list.Info(i)->Index = i;
}

void CountConfigUse(const QString &rootKey, int n)
{
    qv::Registry reg;
    // LastConfig is written even when configuration n has no key.
    reg.openKey(connectionKey(rootKey), true);
    reg.writeString(QStringLiteral("LastConfig"), QString::number(n));
    const QString key = configsKey(rootKey) + u'\\' + configKeyName(n);
    // Quantity grows only when configuration n's key exists, with a missing value read as 0: a
    // stored 4 becomes "5".
    if (reg.keyExists(configsKey(rootKey)) && reg.openKeyReadOnly(key))
        reg.writeString(QStringLiteral("Quantity"), QString::number(reg.readInteger(QStringLiteral("Quantity"), 0) + 1));
    reg.flush();
}
