// Code that stored settings would choose is never loaded on the demo's cards, opened as the instance lists
// open them: the remote data control's connection string naming its ODBC driver by a file, and a class
// registry that others may change when an instance is opened. Each failure names what chose the file, the
// file and the reason.

#include "cards/card/tfminstancecard.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/extra/tzrremotedatacontrol.h"
#include "cards/framework/cardcontrolgroups.h"
#include "platform/com/classregistry.h"
#include "platform/data/connection/connection.h"
#include "platform/odbc/odbcdriver.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tapplication.h"
#include "shell/main/tmainform.h"

#include "cardvariable.h"
#include "democards.h"
#include "demologin.h"
#include "loadedlibraries.h"
#include "markerlibrary.h"
#include "qvtest.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The demo logged in on a main window, its card classes registered in a registry file of the test's own.
class OutsideCodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PrepareDemoCards(registryDir));
        RegisterCardControlGroups();
        AnswerMessageBoxesYes(boxes);
        form.resize(900, 600);
        form.show();
        LogInToDemo(form);
        ASSERT_TRUE(form.MainConn->connected());
    }
    void TearDown() override { SetMessageBoxHandler(nullptr); }

    QTemporaryDir registryDir;
    QStringList boxes;
    TMainForm form;
    Tdm data{*form.MainConn};
};

// The control's own connection names its driver by a library file: the load is refused before a driver
// manager is loaded, with the control's caption and the file in the box, and the value stays empty. Run
// alone in a fresh process, so that nothing loaded the driver manager before.
TEST_F(OutsideCodeTest, TheRemoteDataControlRefusesADriverNamedByAFile)
{
    if (!qvtest::inFreshProcess()) {
        boxes.clear();
        qvtest::runAloneInFreshProcess();
        return;
    }
    qv::odbc::OdbcDriver::registerWithDataLayer();
    QTemporaryDir dir;
    const QString driver = dir.filePath(QStringLiteral("libsnapshotdriver.so"));
    ASSERT_TRUE(qvtest::copyMarkerLibrary(driver, 0755));
    qv::data::Connection &db = *form.MainConn;
    const int id =
        DemoValue(db, QStringLiteral("select IdInstance from MD_Instances where InstanceName = 'Рубрики сайта'"))
            .toInt();
    const int type =
        DemoValue(db, QStringLiteral("select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'CardRemote'")).toInt();
    ASSERT_GT(id, 0);
    TfrmInstanceCard *card = nullptr;
    const qvtest::CardVariableScope cardScope(card);
    ASSERT_EQ(OpenInstanceCard(
                  id, type, false, [](bool, bool) { return true; }, nullptr, &card),
              id);
    auto *remote =
        qobject_cast<TZRRemoteDataControl *>(card->FindAttribControl(QStringLiteral("CardRemote.Snapshot"), false));
    ASSERT_NE(remote, nullptr);
    remote->SetConnectionString(QStringLiteral("Provider=PostgreSQL;ODBC Driver={%1};").arg(driver) +
                                qvtest::database().connectionString());

    try {
        remote->ButtonClick(TZRRemoteDataControl::rbLoad);
    } catch (const std::exception &e) {
        // What the program's event loop does with an error that leaves the button's click.
        TApplication::ShowException(e);
    }
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(boxes[0].startsWith(remote->GetCaption() + QStringLiteral(": Драйвер ODBC \"") + driver +
                                    QStringLiteral("\" указан файлом;")))
        << boxes[0].toStdString();
    EXPECT_TRUE(remote->IsNull());
    EXPECT_FALSE(qvtest::markerLibraryLoaded());
    EXPECT_FALSE(qvtest::libraryLoaded("libodbc.so"));
}

// A class registry that others may write, or an instance controller library that others may write, is
// not used when an instance is opened: the error that reaches the list says which file and why, below
// "Класс не зарегистрирован", and no card opens.
TEST_F(OutsideCodeTest, AnInstanceOpenedWithARegistryOrAControllerOthersMayWriteNamesTheFileAndTheReason)
{
    qv::data::Connection &db = *form.MainConn;
    const int type =
        DemoValue(db, QStringLiteral("select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'Author'")).toInt();
    const int id =
        DemoValue(db, QStringLiteral("select min(IdInstance) from MD_Instances where IdBaseType = %1").arg(type))
            .toInt();
    ASSERT_GT(id, 0);
    const QString registry = qv::com::ClassRegistry::fileName();
    const QByteArray registry8 = QFile::encodeName(registry);
    QString controllerKey;
    {
        const qv::com::ClassRegistry r;
        for (const QString &clsid : r.subKeys(QStringLiteral("CLSID"))) {
            const QString key = QStringLiteral("CLSID\\") + clsid + QStringLiteral("\\InprocServer32");
            if (r.value(key) == QStringLiteral(QV_PELLION2_LIBRARY))
                controllerKey = key;
        }
    }
    ASSERT_FALSE(controllerKey.isEmpty());
    QTemporaryDir dir;
    const QString writable = dir.filePath(QStringLiteral("libpellion2.so"));
    ASSERT_TRUE(qvtest::copyMarkerLibrary(writable, 0666));

    const auto opening = [&]() -> QString {
        boxes.clear();
        TfrmInstanceCard *card = nullptr;
        const qvtest::CardVariableScope cardScope(card);
        try {
            OpenInstanceCard(id, type, false, {}, nullptr, &card);
        } catch (const std::exception &e) {
            // What the program's event loop does with an error that leaves the list's double click.
            TApplication::ShowException(e);
        }
        EXPECT_EQ(card, nullptr);
        EXPECT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
        return boxes.value(0);
    };

    ASSERT_EQ(::chmod(registry8.constData(), 0666), 0);
    EXPECT_EQ(opening(),
              QStringLiteral("Класс не зарегистрирован\n\nРеестр классов \"%1\" не используется: другие пользователи "
                             "могут изменять файл (права 0666)")
                  .arg(QDir::toNativeSeparators(registry)));
    ASSERT_EQ(::chmod(registry8.constData(), 0644), 0);

    qv::com::ClassRegistry::update([&](qv::com::ClassRegistry &r) { r.setValue(controllerKey, QString(), writable); });
    EXPECT_EQ(opening(),
              QStringLiteral("Класс не зарегистрирован\n\nБиблиотека \"%1\" не загружена: другие пользователи могут "
                             "изменять файл (права 0666)")
                  .arg(writable));
    EXPECT_FALSE(qvtest::markerLibraryLoaded());
}

} // namespace
