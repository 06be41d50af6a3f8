// Connection configurations in the settings tree: defaults, round trip, renumbering, the password rule
// and the use counter.

#include "platform/registry/registry.h"
#include "qel_common/connect/connectionconfigs.h"
#include "qel_common/connect/tconnectconfiglist.h"
#include "qel_common/util/scrambler.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using qv::data::ServerKind;

// Each test keeps its configurations below a root key of its own.
class ConnectionConfigs : public testing::Test {
protected:
    // The root key is built from the running test's name, so each test reads and writes only its
    // own subtree and leftovers from one test cannot satisfy another's expectations.
    QString root() const
    {
        return QStringLiteral("Software\\QvTest\\%1\\").arg(QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name()));
    }
    // Helper paths get a leading backslash added in front of root(), while the code under test is
    // handed root() without it. For a test named Foo, key("Connection") gives
    // "\Software\QvTest\Foo\Connection".
    QString key(const QString &below) const { return u'\\' + root() + below; }

    // ASSERT_TRUE inside a void helper ends only this helper on failure, not the calling test.
    // Each value is stored as a string, which is how the code under test stores numbers and flags
    // too.
    void writeValues(const QString &below, const QList<std::pair<QString, QString>> &values)
    {
        qv::Registry reg;
        ASSERT_TRUE(reg.openKey(key(below), true));
        for (const auto &[name, value] : values)
            reg.writeString(name, value);
    }
    // An unopenable key yields an empty list, so a "has no Password value" check also passes when
    // the key itself is absent.
    QStringList valueNames(const QString &below)
    {
        qv::Registry reg;
        return reg.openKeyReadOnly(key(below)) ? reg.getValueNames() : QStringList();
    }
    // A missing key reads as the marker "<no key>", so an absent key cannot be mistaken for a
    // stored empty string.
    QString value(const QString &below, const QString &name)
    {
        qv::Registry reg;
        return reg.openKeyReadOnly(key(below)) ? reg.readString(name) : QStringLiteral("<no key>");
    }
    bool keyExists(const QString &below)
    {
        qv::Registry reg;
        return reg.keyExists(key(below));
    }

    // Starts from CreateNew's defaults and sets only the server and the use counter, so every
    // other field keeps its editor default.
    static std::unique_ptr<TConnectInfo> config(const QString &server, int quantity)
    {
        auto info = TConnectInfo::CreateNew();
        info->Server = server;
        info->Quantity = quantity;
        return info;
    }
};

TEST_F(ConnectionConfigs, MissingValuesReadAsTheirDefaults)
{
    TConnectConfigList list;
    // The return value is LastConfig. With nothing stored, both it and the count are 0.
    EXPECT_EQ(LoadConnectionConfigs(root(), list), 0);
    EXPECT_EQ(list.Count(), 0);

    // Without the Configs key the count is not believed.
    writeValues(QStringLiteral("Connection"), {{"ConfigCount", "2"}, {"LastConfig", "1"}});
    // LastConfig is returned even though the list stays empty.
    EXPECT_EQ(LoadConnectionConfigs(root(), list), 1);
    EXPECT_EQ(list.Count(), 0);

    // Once a Configs key exists, ConfigCount 2 is honoured. Config0 supplies only its name, and
    // everything else for both entries comes from the load defaults.
    writeValues(QStringLiteral("Connection\\Configs\\Config0"), {{"ConfName", "Только имя"}});
    EXPECT_EQ(LoadConnectionConfigs(root(), list), 1);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Name(0), QStringLiteral("Только имя"));
    EXPECT_EQ(list.Name(1), QStringLiteral("Без имени"));  // Config1 is missing altogether
    for (int i = 0; i < 2; ++i) {
        const TConnectInfo &c = *list.Info(i);
        EXPECT_EQ(c.Index, i);
        EXPECT_EQ(c.ServerKind, ServerKind::SqlServer);
        EXPECT_EQ(c.Server, QStringLiteral("(local)"));
        EXPECT_EQ(c.ConnectTimeout, 30);
        EXPECT_EQ(c.CommandTimeout, 30);
        EXPECT_TRUE(c.UseNT);
        EXPECT_EQ(c.User, QString());
        EXPECT_EQ(c.Password, QString());
        EXPECT_FALSE(c.SavePassword);
        // The default database is the base name of the running executable, so this expectation
        // follows whatever the test binary is called.
        EXPECT_EQ(c.Database, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
        EXPECT_EQ(c.HttpServer, QStringLiteral("http://"));
        EXPECT_EQ(c.Quantity, 0);
        EXPECT_FALSE(c.IsRemote());
    }
}

TEST_F(ConnectionConfigs, ANewConfigurationHasTheEditorsDefaults)
{
    const auto c = TConnectInfo::CreateNew();
    EXPECT_EQ(c->Index, 0);
    EXPECT_EQ(c->Server, QString());
    EXPECT_EQ(c->ConnectTimeout, 300);
    EXPECT_EQ(c->CommandTimeout, 300);
    EXPECT_TRUE(c->UseNT);
    EXPECT_FALSE(c->SavePassword);
    EXPECT_EQ(c->Database, QString());
    EXPECT_EQ(c->HttpServer, QStringLiteral("http://"));
    EXPECT_EQ(c->Quantity, 0);
    EXPECT_EQ(c->ServerKind, ServerKind::SqlServer);
}

TEST_F(ConnectionConfigs, EveryFieldSurvivesARoundTrip)
{
    TConnectConfigList list;
    auto pg = config(QStringLiteral("db.example,5433"), 7);
    pg->ServerKind = ServerKind::PostgreSQL;
    pg->ConnectTimeout = 12;
    pg->CommandTimeout = 345;
    pg->UseNT = false;
    pg->User = QStringLiteral("редактор");
    // The semicolon, equals sign and both quote characters check that punctuation survives
    // scrambling and storage unchanged.
    pg->Password = QStringLiteral("Пароль;=\"1'");
    pg->SavePassword = true;
    pg->Database = QStringLiteral("space");
    list.Add(QStringLiteral("Постгрес"), std::move(pg));
    auto remote = config(QStringLiteral("SQL1"), 0);
    remote->UseNT = false;
    remote->User = QStringLiteral("sa");
    remote->Password = QStringLiteral("not kept");
    remote->HttpServer = QStringLiteral("http://gate.example/");
    list.Add(QStringLiteral("Удалённая"), std::move(remote));
    // The 1 passed here is stored as LastConfig and comes back as Load's return value.
    SaveConnectionConfigs(root(), list, 1);

    TConnectConfigList read;
    EXPECT_EQ(LoadConnectionConfigs(root(), read), 1);
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.Names(), (QStringList{QStringLiteral("Постгрес"), QStringLiteral("Удалённая")}));
    const TConnectInfo &a = *read.Info(0);
    EXPECT_EQ(a.ServerKind, ServerKind::PostgreSQL);
    EXPECT_EQ(a.Server, QStringLiteral("db.example,5433"));
    EXPECT_EQ(a.ConnectTimeout, 12);
    EXPECT_EQ(a.CommandTimeout, 345);
    EXPECT_FALSE(a.UseNT);
    EXPECT_EQ(a.User, QStringLiteral("редактор"));
    EXPECT_EQ(a.Password, QStringLiteral("Пароль;=\"1'"));
    EXPECT_TRUE(a.SavePassword);
    EXPECT_EQ(a.Database, QStringLiteral("space"));
    EXPECT_EQ(a.Quantity, 7);
    const TConnectInfo &b = *read.Info(1);
    EXPECT_EQ(b.ServerKind, ServerKind::SqlServer);
    EXPECT_EQ(b.Password, QString());  // not saved
    EXPECT_FALSE(b.SavePassword);
    EXPECT_TRUE(b.IsRemote());

    // As stored: strings, "1"/"0" flags, the password scrambled and only where it may be kept.
    EXPECT_EQ(value(QStringLiteral("Connection"), QStringLiteral("ConfigCount")), QStringLiteral("2"));
    EXPECT_EQ(value(QStringLiteral("Connection\\Configs\\Config0"), QStringLiteral("UseNT")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("Connection\\Configs\\Config0"), QStringLiteral("SavePassword")), QStringLiteral("1"));
    // Comparing against ScrambleText's own output keeps the test independent of the scrambled
    // form. The next check makes sure it is not the plain text.
    EXPECT_EQ(value(QStringLiteral("Connection\\Configs\\Config0"), QStringLiteral("Password")),
              ScrambleText(QStringLiteral("Пароль;=\"1'")));
    EXPECT_NE(value(QStringLiteral("Connection\\Configs\\Config0"), QStringLiteral("Password")),
              QStringLiteral("Пароль;=\"1'"));
    // The case-insensitive match means a Password value stored under any casing still fails the
    // check.
    EXPECT_FALSE(valueNames(QStringLiteral("Connection\\Configs\\Config1")).contains(QStringLiteral("Password"),
                                                                                   Qt::CaseInsensitive));
}

TEST_F(ConnectionConfigs, SavingRenumbersInListOrderAndDropsWhatIsGone)
{
    TConnectConfigList list;
    for (int i = 0; i < 4; ++i) {
        auto c = config(QStringLiteral("S%1").arg(i), i * 10);
        c->UseNT = false;
        c->Password = QStringLiteral("p%1").arg(i);
        c->SavePassword = true;
        list.Add(QStringLiteral("N%1").arg(i), std::move(c));
    }
    // Writes Config0 to Config3 with quantities 0, 10, 20 and 30, all keeping their passwords.
    SaveConnectionConfigs(root(), list, 3);

    TConnectConfigList read;
    ASSERT_EQ(LoadConnectionConfigs(root(), read), 3);
    // Move then Delete exercise renumbering: Index must follow the new list position on save, not
    // the position each entry was loaded from.
    read.Move(3, 0);                        // N3 N0 N1 N2
    read.Delete(2);                         // N3 N0 N2
    read.Info(1)->SavePassword = false;     // N0 no longer keeps its password
    // Saving rewrites each Index to match list position, for example N3 becomes 0 and N2 becomes
    // 2.
    SaveConnectionConfigs(root(), read, 0);
    EXPECT_EQ(read.Info(0)->Index, 0);
    EXPECT_EQ(read.Info(2)->Index, 2);

    TConnectConfigList again;
    EXPECT_EQ(LoadConnectionConfigs(root(), again), 0);
    EXPECT_EQ(again.Names(), (QStringList{"N3", "N0", "N2"}));
    // The quantities are traced from the first save: N3 had 30, N0 had 0 and N2 had 20. N0's
    // password is empty because SavePassword was cleared.
    const int quantities[] = {30, 0, 20};
    const QString passwords[] = {"p3", "", "p2"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(again.Info(i)->Quantity, quantities[i]) << i;  // the counter moves with its configuration
        EXPECT_EQ(again.Info(i)->Password, passwords[i]) << i;
    }
    // Config1 now holds N0, whose password was stored before. Saving without SavePassword has to
    // remove the old value, not just skip writing a new one.
    EXPECT_FALSE(valueNames(QStringLiteral("Connection\\Configs\\Config1")).contains(QStringLiteral("Password"),
                                                                                   Qt::CaseInsensitive));
    // Config3 was written by the first save. With three configurations left, the second save must
    // delete it.
    EXPECT_FALSE(keyExists(QStringLiteral("Connection\\Configs\\Config3")));

    // An empty list leaves the count 0 and an empty Configs key.
    TConnectConfigList none;
    // Saving an empty list still writes ConfigCount and keeps Configs, but no ConfigN key.
    SaveConnectionConfigs(root(), none, 0);
    EXPECT_EQ(value(QStringLiteral("Connection"), QStringLiteral("ConfigCount")), QStringLiteral("0"));
    EXPECT_TRUE(keyExists(QStringLiteral("Connection\\Configs")));
    EXPECT_FALSE(keyExists(QStringLiteral("Connection\\Configs\\Config0")));
}

TEST_F(ConnectionConfigs, AUseIsCountedForItsConfiguration)
{
    // With no Configs key, only LastConfig is recorded and no configuration key is created.
    CountConfigUse(root(), 4);  // nothing stored yet: only LastConfig
    EXPECT_EQ(value(QStringLiteral("Connection"), QStringLiteral("LastConfig")), QStringLiteral("4"));
    EXPECT_FALSE(keyExists(QStringLiteral("Connection\\Configs")));

    TConnectConfigList list;
    list.Add(QStringLiteral("A"), config(QStringLiteral("a"), 2));
    list.Add(QStringLiteral("B"), config(QStringLiteral("b"), 0));
    SaveConnectionConfigs(root(), list, 0);
    // A starts at 2 and gains one use, giving 3. B starts at 0 and gains two, giving 2.
    CountConfigUse(root(), 1);
    CountConfigUse(root(), 1);
    CountConfigUse(root(), 0);
    // The list already holds A and B in memory with quantity 2 for A. Reading 3 at position 0
    // shows the loaded values replaced those entries.
    EXPECT_EQ(LoadConnectionConfigs(root(), list), 0);
    EXPECT_EQ(list.Info(0)->Quantity, 3);
    EXPECT_EQ(list.Info(1)->Quantity, 2);
    // An index past the stored count must neither fail nor create a Config5 key.
    CountConfigUse(root(), 5);  // no such configuration: no key made for it
    EXPECT_FALSE(keyExists(QStringLiteral("Connection\\Configs\\Config5")));
}

} // namespace
