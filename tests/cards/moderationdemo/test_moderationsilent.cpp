// The demo's forum moderation card ("Форум читателей") opened in a program of its own, its components
// pointed at a server that never answers: the first open of the card in the program reads the card's
// layout with that server's address.

#include "cards/framework/cardslibrary.h"
#include "cards/card/tfminstancecard.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/moderation/tfrmzrxmlbasetree.h"
#include "cards/moderation/tzrxmlrpccontrol.h"
#include "cards/standard/zrctrls.h"
#include "cards/moderation/zrpagetree.h"
#include "cards/scripting/zrscript.h"
#include "platform/com/comruntime.h"
#include "platform/controls/panel.h"
#include "platform/controls/registercontrols.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/editors/dbedit.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/datasetactions/trefreshdataset.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"
#include "shell/ui/httpwaitprogress.h"

#include "demologin.h"
#include "localserver.h"
#include "qvtest.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ModerationDemo : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registry = new QTemporaryDir;
        qputenv("QV_CLASS_REGISTRY_FILE", registry->filePath(QStringLiteral("classes.reg")).toLocal8Bit());
        qv::com::RegisterServerLibrary(QStringLiteral(QV_PELLION2_LIBRARY));
        qv::registerControlClasses();
        RegisterCardsLibrary();
        RegisterStandardControls();
        RegisterPascalScript();
        form = new TMainForm;
        data = new Tdm(*form->MainConn);
        form->resize(1280, 800);
        form->show();
        LogInToDemo(*form);
    }
    static void TearDownTestSuite()
    {
        delete data;
        delete form;
        delete registry;
    }
    void SetUp() override
    {
        ASSERT_TRUE(form->MainConn->connected());
        SetMessageBoxHandler([this](MessageBoxKind, const QString &text, const QString &) {
            boxes << text;
            return int(mrNo);
        });
    }
    void TearDown() override { SetMessageBoxHandler({}); }

    static TMainForm *form;
    static Tdm *data;
    static QTemporaryDir *registry;
    QStringList boxes;
};

TMainForm *ModerationDemo::form = nullptr;
Tdm *ModerationDemo::data = nullptr;
QTemporaryDir *ModerationDemo::registry = nullptr;

// A forum server that takes the connection and never answers: opening the forum card waits for it once,
// with a box that says so and can be cancelled; after the cancel no other call is tried, and the main
// window's close request made during the wait is answered afterwards (here with Нет).
TEST_F(ModerationDemo, ASilentServerIsWaitedForOnceWithACancelAndACloseRequestIsAnswered)
{
    // The card opens afresh (an open one would only be brought to the front).
    for (QWidget *w : QApplication::allWidgets()) {
        if (auto *open = qobject_cast<TfrmInstanceCard *>(w)) {
            open->Modified = false;
            if (open->HostWindow())
                open->HostWindow()->close();
        }
    }
    for (QMdiSubWindow *w : form->MdiArea->subWindowList())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget *w : QApplication::allWidgets())
        ASSERT_EQ(qobject_cast<TfrmInstanceCard *>(w), nullptr) << "a card of an earlier test is still open";
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    int connections = 0;
    QList<QTcpSocket *> held;
    QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        while (QTcpSocket *s = silent.nextPendingConnection()) {
            ++connections;
            held << s;
        }
    });
    qv::data::Connection &db = *form->MainConn;
    DemoValue(db, QStringLiteral("update APP_InstanceCards set CardControls = regexp_replace(CardControls, "
                                 "'http://127\\.0\\.0\\.1:[0-9]+/xmlrpc', :u, 'g') "
                                 "where CardControls like '%127.0.0.1:%/xmlrpc%' returning IdBaseType"),
              {QStringLiteral("http://127.0.0.1:%1/xmlrpc").arg(silent.serverPort())});
    const int type = DemoValue(db, QStringLiteral("select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'ForumModeration'")).toInt();
    const int id = DemoValue(db, QStringLiteral("select IdInstance from MD_Instances where InstanceName = 'Форум читателей'")).toInt();
    ASSERT_GT(id, 0);

    // While the box shows: the window manager's close button of the main window, then "Отмена".
    QString waitText;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        QProgressDialog *box = HttpWaitProgress::Current();
        if (!box || !waitText.isEmpty())
            return;
        waitText = box->labelText();
        qvtest::saveScreenshot(box, QStringLiteral("moderationdemo-silent-server-wait"));
        QCoreApplication::postEvent(form, new QCloseEvent);
        QTimer::singleShot(200, box, [box] {
            for (QPushButton *button : box->findChildren<QPushButton *>())
                if (button->text() == QStringLiteral("Отмена"))
                    QTest::mouseClick(button, Qt::LeftButton);
        });
    });
    watch.start();
    QElapsedTimer clock;
    clock.start();
    TfrmInstanceCard *card = nullptr;
    try {
        OpenInstanceCard(id, type, false, [](bool, bool) { return true; }, nullptr, &card);
    } catch (const std::exception &) {
        // The cancelled load may end the opening; what counts is below.
    }
    watch.stop();
    const qint64 waited = clock.elapsed();

    EXPECT_EQ(waitText, QStringLiteral("Ожидание ответа от http://127.0.0.1:%1/xmlrpc...").arg(silent.serverPort()));
    EXPECT_LT(waited, 20000) << "the wait was not cut short by the cancel";
    EXPECT_EQ(connections, 1) << "another call was tried after the first failed: " << boxes.join(u'|').toStdString();
    EXPECT_EQ(HttpWaitProgress::Current(), nullptr);
    // The close request is answered once the wait is over.
    QTest::qWait(500);
    EXPECT_TRUE(boxes.contains(QStringLiteral("Вы действительно хотите завершить работу с программой?")))
        << boxes.join(u'|').toStdString();
    EXPECT_TRUE(form->isVisible());
    if (card) {
        card->Modified = false;
        card->CanClose();
    }
}

} // namespace
