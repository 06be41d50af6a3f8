/*
 * Provides the test window classes, the test database content and the ShellTest fixture.
 * RegisterTestForms and StoreTestMenu run once per program behind static flags. They put the forms
 * in the form registry and the menu rows, icons and application title in the database, using one
 * shared administrator connection. SetUp then clears the program's registry key, stores a
 * connection configuration and builds a new main window and data module. The modal helpers
 * register their handlers before the call that opens the dialog.
 */
#include "shellfixture.h"

#include "platform/data/connection/command.h"
#include "platform/data/datasets/recordset.h"
#include "platform/registry/registry.h"
#include "qel_common/connect/connectionconfigs.h"
#include "qel_common/connect/tconnectconfiglist.h"
#include "qel_common/connect/tfmsqllogin.h"
#include "qel_common/sqleditor/tqelsqleditor.h"
#include "qel_common/ui/tfminputdlg.h"
#include "shell/main/formregistry.h"
#include "shell/main/shelltexts.h"

#include "qvtest.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QTest>

TfmTestList::TfmTestList(QWidget *parent) : TfmMDIOwner(parent) {}

void TfmTestList::InitFromMenu(int ClassFormParam, int BTforBrowse, const QString &Caption, int ImageIndex,
                               const QString &ExtFilter)
{
    // Records the menu's arguments before the base handles them, so a test can check what an entry
    // passed, e.g. entry 1011 is stored with ClassFormParam 7 and BTforBrowse 903.
    ++InitCalls;
    LastClassFormParam = ClassFormParam;
    LastBTforBrowse = BTforBrowse;
    LastImageIndex = ImageIndex;
    TfmMDIOwner::InitFromMenu(ClassFormParam, BTforBrowse, Caption, ImageIndex, ExtFilter);
}

TfmTestOther::TfmTestOther(QWidget *parent) : TfmMDIOwner(parent) {}

int TfmTestDialog::Alive = 0;

TfmTestDialog::TfmTestDialog(QWidget *parent) : QDialog(parent)
{
    // Alive counts living instances, so a test can tell whether a closed dialog was destroyed.
    ++Alive;
}

TfmTestDialog::~TfmTestDialog()
{
    --Alive;
}

QStringList texts(const QList<QAction *> &actions)
{
    QStringList out;
    // A separator has no text, so "|" stands for it, e.g. Open, separator, Exit give "Open", "|",
    // "Exit".
    for (QAction *a : actions)
        out << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return out;
}

void RegisterTestForms()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterForm<TfmTestList>(QStringLiteral("Тестовый список"));
    RegisterForm<TfmTestOther>(QStringLiteral("Другое окно"));
    RegisterForm<TfmTestDialog>(QStringLiteral("Тестовый диалог"));
}

namespace {

qv::data::Connection &adminConnection()
{
    // Shared for the whole program, and reopened whenever it is found disconnected.
    static qv::data::Connection connection;
    if (!connection.connected()) {
        connection.setConnectionString(qvtest::database().connectionString());
        connection.open();
    }
    return connection;
}

} // namespace

QVariant AdminScalar(const QString &sql)
{
    qv::data::Command cmd;
    cmd.setConnection(&adminConnection());
    cmd.setParamCheck(false);
    cmd.setCommandText(sql);
    qv::data::Recordset rows = cmd.open();
    return rows.count() > 0 ? rows.valueAt(0, 0) : QVariant();
}

void AdminExec(const QString &sql)
{
    adminConnection().execute(sql);
}

QByteArray TestBitmap(QRgb fill, QRgb border)
{
    // The border takes the outer 4 pixels on each side, and the fill takes the 24 x 24 square from
    // 4 to 27.
    QImage image(32, 32, QImage::Format_RGB888);
    image.fill(border);
    for (int y = 4; y < 28; ++y)
        for (int x = 4; x < 28; ++x)
            image.setPixel(x, y, fill);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

void StoreTestMenu()
{
    static bool done = false;
    if (done)
        return;
    // The flag is set before the inserts, so a failed insert is not retried later in the same
    // program.
    done = true;
    AdminExec(QStringLiteral("insert into MD_BaseTypes (IdBaseType, BaseTypeName, BaseTypeAlias) "
                             "values (903, 'Тестовый тип', 'ShellTestType')"));
    qv::data::Command icons;
    icons.setConnection(&adminConnection());
    icons.setCommandText(QStringLiteral("insert into APP_Icons (IdIcon, IconValue) values "
                                        "(101, :a), (102, :b), (103, :c), (104, null)"));
    // 101 and 102 are bitmaps of different colours, 103 holds bytes that are no picture and 104 is
    // null, so tests meet both unreadable and missing icons.
    icons.parameters().paramByName(u"a")->setValue(TestBitmap(qRgb(0x20, 0x60, 0xc0), qRgb(255, 255, 255)));
    icons.parameters().paramByName(u"b")->setValue(TestBitmap(qRgb(0x20, 0xa0, 0x40), qRgb(255, 255, 255)));
    icons.parameters().paramByName(u"c")->setValue(QByteArray("this is no picture at all"));
    icons.executeNoRecords();
    // Ordinals out of the ids' order; a nested level; an unregistered class; a hidden toolbar button; two
    // entries that start automatically.
    AdminExec(QStringLiteral(
        "insert into APP_MenuEntry (IdMenuEntry, IdMenuParent, MenuEntryName, ClassFormName, ClassFormParam, "
        "IconIndex, BTforBrowse, Ordinal, hide_icon, auto_start, ShortCut, ExtFilter) values "
        "(1001, null, 'Тест: объекты', null, null, 102, null, 2, false, false, 0, null),"
        "(1011, 1001, 'Список', 'TfmTestList', 7, 101, 903, 2, false, true, 16433, 'x > 1'),"
        "(1012, 1001, 'Диалог', 'TfmTestDialog', null, 103, null, 1, false, false, 0, null),"
        "(1013, 1001, 'Скрытый', 'TfmTestOther', null, 101, null, 3, true, false, 0, null),"
        "(1014, 1001, 'Вложенное', null, null, null, null, 4, false, false, 0, null),"
        "(1141, 1014, 'Глубокий', 'TfmTestList', 9, 102, null, 1, false, true, 0, null),"
        "(1002, null, 'Неизвестное окно', 'TfmNotRegistered', null, 101, null, 1, false, false, 0, null),"
        "(1003, null, 'Отчёты', 'TfmTestOther', null, 104, null, 3, false, false, 112, null)"));
    // Updates the title where the parameter exists. It inserts the parameter under the Publisher
    // component only when the count finds none.
    AdminExec(QStringLiteral("update CFG_Parameters set DefaultValue = 'Тестовое пространство' "
                             "where ParamName = 'Application_Title'"));
    if (AdminScalar(QStringLiteral("select count(*) from CFG_Parameters where ParamName = 'Application_Title'"))
            .toInt() == 0)
        AdminExec(QStringLiteral(
            "insert into CFG_Parameters (IdComponent, ParamName, DefaultValue) "
            "select IdComponent, 'Application_Title', 'Тестовое пространство' from CFG_SystemComponents "
            "where ComponentAlias = 'Publisher'"));
}

void StoreTestConfig(const QString &name, int port)
{
    const auto &db = qvtest::database();
    TConnectConfigList list;
    auto info = TConnectInfo::CreateNew();
    info->ServerKind = qv::data::ServerKind::PostgreSQL;
    // The server is the host and port joined by a comma, and port 0 keeps the database's own, e.g.
    // host db with port 0 and database port 5432 gives "db,5432".
    info->Server = QStringLiteral("%1,%2").arg(db.host).arg(port != 0 ? port : db.port);
    info->Database = db.name;
    info->UseNT = false;
    info->User = db.user;
    info->ConnectTimeout = 15;
    info->CommandTimeout = 30;
    list.Add(name, std::move(info));
    SaveConnectionConfigs(ShellText::RegistryRoot(), list, 0);
}

void ShellTest::SetUp()
{
    RegisterTestForms();
    StoreTestMenu();
    qv::Registry registry;
    // Clearing the key before the configuration is stored means each test starts with only that
    // configuration.
    registry.deleteKey(QStringLiteral("\\Software\\Quorvane"));
    StoreTestConfig();
    restart();
}

void ShellTest::restart()
{
    // The data module goes first because it was built on the form's MainConn. Flushing before the
    // new window is made lets the old one be deleted first.
    data.reset();
    form.reset();
    flush();
    form = std::make_unique<TMainForm>();
    form->resize(1000, 700);
    form->show();
    data = std::make_unique<Tdm>(*form->MainConn);
}

void ShellTest::TearDown()
{
    data.reset();
    form.reset();
    flush();
}

void ShellTest::flush()
{
    // Running events can post further deferred deletions, hence the second pass.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ShellTest::inConsole(const std::function<void(QDialog &console, TQELSQLEditor &sql)> &work)
{
    form->activateWindow();
    // Fails the test if the main window is not active within qvtest::HangLimitMs.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), qvtest::HangLimitMs));
    bool opened = false;
    // The handlers are set before the key press because the prompt and then the console open
    // modally. The console handler is registered only once the prompt is being answered.
    qvtest::whenModalShown([&](QWidget *prompt) {
        auto *input = qobject_cast<TfmInputDlg *>(prompt);
        ASSERT_NE(input, nullptr);
        input->EditPass->setText(QStringLiteral("MARGOLEX"));
        qvtest::whenModalShown([&](QWidget *console) {
            auto *dialog = qobject_cast<QDialog *>(console);
            auto *sql = console->findChild<TQELSQLEditor *>();
            // If the modal is not a QDialog holding an SQL editor, work is skipped and the
            // expectation below fails.
            opened = dialog != nullptr && sql != nullptr;
            if (opened)
                work(*dialog, *sql);
            console->close();
        });
        qvtest::clickButton(prompt, QStringLiteral("OK"));
    });
    QTest::keyClick(form.get(), Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_TRUE(opened) << "no console";
}

void ShellTest::login(const QString &user, const QString &password)
{
    // Empty arguments fall back to the test database's user and password.
    const QString u = user.isEmpty() ? qvtest::database().user : user;
    const QString p = password.isEmpty() ? qvtest::database().password : password;
    qvtest::whenModalShown([u, p](QWidget *modal) {
        auto *login = qobject_cast<TfmSQLLogin *>(modal);
        ASSERT_NE(login, nullptr) << modal->metaObject()->className();
        login->edUser->setText(u);
        login->edPassword->setText(p);
        qvtest::clickButton(login, QStringLiteral("OK"));
    });
    // Reconnect shows the login form modally, and the handler above fills it in and presses OK.
    form->Reconnect();
}
