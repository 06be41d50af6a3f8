// The data module hands its locks, card-metadata cache and lookups to their services.

#include "shell/datamodule/tcardinfocache.h"
#include "shell/datamodule/tdm.h"
#include "shelldbtest.h"

#include <gtest/gtest.h>

using namespace shelltest;

TEST(TdmLocksAndLookups, TheOpenInstancesAreTheDataModulesListAndDroppingCachesEmptiesTheCardCache)
{
    qv::data::Connection connection;
    connect(connection);
    Tdm data(connection);
    // The test creates its own base type, one instance of it and a card row holding 'card', so the
    // lookups below read known values.
    const int type = sqlValue(connection, QStringLiteral("insert into MD_BaseTypes (BaseTypeName, BaseTypeAlias) "
                                                         "values ('Тип модуля', 'DmWired') returning IdBaseType"))
                         .toInt();
    const int id = sqlValue(connection,
                            QStringLiteral("insert into MD_Instances (IdBaseType, InstanceName) values (:t, 'Экземпляр') "
                                           "returning IdInstance"),
                            {type})
                       .toInt();
    sqlValue(connection, QStringLiteral("insert into APP_InstanceCards (IdBaseType, CardControls) values (:t, 'card')"),
             {type});

    // Checkout with 0 adds the id, as text, to OpenInstances; checkout with 2 removes it and
    // leaves the list empty.
    ASSERT_TRUE(data.SetInstanceCheckOut(id, 0));
    EXPECT_EQ(data.OpenInstances, QStringList{QString::number(id)});
    EXPECT_TRUE(data.IsInstanceOpen(id));
    EXPECT_TRUE(data.SetInstanceCheckOut(id, 2));
    EXPECT_TRUE(data.OpenInstances.isEmpty());

    int w = 0, h = 0, style = 0;
    QString layout;
    // Reading the card layout returns the stored CardControls and leaves exactly one entry in the
    // card cache, which DropCaches then empties.
    data.GetCardLayout(TIDRec{type, QString()}, w, h, style, false, layout);
    EXPECT_EQ(layout, QStringLiteral("card"));
    EXPECT_EQ(data.CardInfos().CardInfos.size(), 1u);
    data.DropCaches();
    EXPECT_TRUE(data.CardInfos().CardInfos.empty());

    // The name lookups read back the names inserted above for this type and this instance.
    EXPECT_EQ(data.GetBaseTypeName(type), QStringLiteral("Тип модуля"));
    EXPECT_EQ(data.GetInstanceName(id), QStringLiteral("Экземпляр"));
}
