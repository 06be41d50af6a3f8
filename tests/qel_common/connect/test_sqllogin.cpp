// The login form and the connect dialog: the most-used group, the selection, failed tries, and real
// logins to the reference database as a role made for the test.

#include "boxanswers.h"

#include "platform/data/connection/connection.h"
#include "platform/registry/registry.h"
#include "qel_common/connect/connectionconfigs.h"
#include "qel_common/connect/tfmsqllogin.h"
#include "qel_common/connect/tfmsqlsetup.h"
#include "qel_common/connect/tqelconnectdialog.h"

#include "qvtest.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using qv::data::ServerKind;

// The running test's name, used to give each test its own settings key.
QString testName()
{
    return QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name());
}

// Each test stores under its own key, ending in a backslash, so the configurations of one test
// never show in another.
QString rootKey()
{
    return QStringLiteral("Software\\QvLoginTest\\%1\\").arg(testName());
}

// Stores configurations "C0", "C1"... with the given use counts.
void storeCounts(const QList<int> &quantities, int lastConfig)
{
    // Names are C0, C1... in list order, so a line's text tells which stored entry it came from.
    TConnectConfigList list;
    for (int i = 0; i < quantities.size(); ++i) {
        auto info = TConnectInfo::CreateNew();
        info->Quantity = quantities[i];
        list.Add(QStringLiteral("C%1").arg(i), std::move(info));
    }
    SaveConnectionConfigs(rootKey(), list, lastConfig);
}

// The combo's lines as text, in display order.
QStringList lines(const TfmSQLLogin &form)
{
    QStringList out;
    for (int i = 0; i < form.cbConfig->count(); ++i)
        out << form.cbConfig->itemText(i);
    return out;
}

TEST(SqlLogin, TheMostUsedConfigurationsHeadTheList)
{
    struct Case {
        const char *name;
        QList<int> quantities;
        int lastConfig;
        QStringList lines;
        int topCount;
        int selected;
    };
    const Case cases[] = {
        {"none used", {0, 0, 0}, 1, {"C0", "C1", "C2"}, 0, 1},
        {"all used: only the group, by use", {1, 3, 2}, 0, {"C1", "C2", "C0"}, 3, 2},
        {"some used: the group, then all", {0, 2, 0, 5}, 1, {"C3", "C1", "C0", "C1", "C2", "C3"}, 2, 1},
        {"last config outside the lines", {0, 2, 0, 5}, 9, {"C3", "C1", "C0", "C1", "C2", "C3"}, 2, 2},
        {"negative last config", {4, 0}, -3, {"C0", "C0", "C1"}, 1, 0},
        {"seven used: five head the list",
         {1, 2, 3, 4, 5, 6, 7},
         0,
         {"C6", "C5", "C4", "C3", "C2", "C0", "C1", "C2", "C3", "C4", "C5", "C6"},
         5,
         5},
        {"equal counts keep the stored order", {2, 2, 0}, 0, {"C0", "C1", "C0", "C1", "C2"}, 2, 0},
        {"nothing stored", {}, 0, {}, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case saves under the same key; the empty last case expecting no lines shows that a
        // save replaces the earlier list.
        storeCounts(c.quantities, c.lastConfig);
        TfmSQLLogin form;
        form.SetRegistryKey(rootKey());
        form.FillConfigList();
        EXPECT_EQ(lines(form), c.lines);
        EXPECT_EQ(form.TopCount, c.topCount);
        EXPECT_EQ(form.cbConfig->currentIndex(), c.selected);
        // OK is enabled exactly when a line is selected.
        EXPECT_EQ(form.btnOK->isEnabled(), c.selected >= 0);
        // Filling again (after the editor) gives the same lines.
        form.FillConfigList();
        EXPECT_EQ(lines(form), c.lines);
    }
}

TEST(SqlLogin, TheSelectionDecidesTheUserPanel)
{
    TConnectConfigList list;
    // A new configuration uses a Windows login by default, so its user is kept but the user panel
    // stays hidden.
    auto nt = TConnectInfo::CreateNew();
    nt->User = QStringLiteral("kept");
    list.Add(QStringLiteral("Windows"), std::move(nt));
    auto saved = TConnectInfo::CreateNew();
    saved->UseNT = false;
    saved->User = QStringLiteral("ivanov");
    saved->Password = QStringLiteral("secret");
    saved->SavePassword = true;
    list.Add(QStringLiteral("Saved"), std::move(saved));
    auto unsaved = TConnectInfo::CreateNew();
    unsaved->UseNT = false;
    unsaved->User = QStringLiteral("petrov");
    unsaved->Password = QStringLiteral("in memory only");
    list.Add(QStringLiteral("Unsaved"), std::move(unsaved));
    SaveConnectionConfigs(rootKey(), list, 0);

    TfmSQLLogin form;
    form.SetRegistryKey(rootKey());
    form.FillConfigList();
    // Shown so that isVisible reflects the panel's own state.
    form.show();
    EXPECT_FALSE(form.pnUser->isVisible());
    EXPECT_EQ(form.edUser->text(), QStringLiteral("kept"));
    form.cbConfig->setCurrentIndex(1);
    EXPECT_TRUE(form.pnUser->isVisible());
    EXPECT_EQ(form.edUser->text(), QStringLiteral("ivanov"));
    EXPECT_EQ(form.edPassword->text(), QStringLiteral("secret"));
    form.cbConfig->setCurrentIndex(2);
    EXPECT_EQ(form.edUser->text(), QStringLiteral("petrov"));
    // The password of a configuration without password saving is not shown, though it was set in
    // memory before the save.
    EXPECT_EQ(form.edPassword->text(), QString());
    // No selection: the panel hides, OK is disabled and Login throws.
    form.cbConfig->setCurrentIndex(-1);
    EXPECT_FALSE(form.pnUser->isVisible());
    EXPECT_FALSE(form.btnOK->isEnabled());
    EXPECT_THROW(form.Login(), qv::Exception);  // "Выберите конфигурацию"
}

TEST(SqlLogin, ARememberedUserPutsTheCaretInThePasswordField)
{
    struct Case {
        const char *name;
        bool useNT;
        const char *user;
        bool passwordFocused;
    };
    const Case cases[] = {
        {"remembered user", false, "ivanov", true},
        {"no user yet", false, "", false},
        {"Windows login: no user panel", true, "kept", false},
    };
    for (const Case &c : cases) {
        TConnectConfigList list;
        auto info = TConnectInfo::CreateNew();
        info->UseNT = c.useNT;
        info->User = QString::fromUtf8(c.user);
        list.Add(QStringLiteral("C0"), std::move(info));
        SaveConnectionConfigs(rootKey(), list, 0);

        TfmSQLLogin form;
        form.SetRegistryKey(rootKey());
        form.FillConfigList();
        form.show();
        // Activating the window and processing events lets the form's initial focus take effect
        // before it is checked.
        form.activateWindow();
        QApplication::processEvents();
        EXPECT_EQ(form.focusWidget() == form.edPassword, c.passwordFocused) << c.name;
    }
}

TEST(SqlLogin, TheMostUsedLinesAreDrawnOnSkyBlueAboveASeparator)
{
    storeCounts({0, 3, 1}, 0);
    TfmSQLLogin form;
    form.SetRegistryKey(rootKey());
    form.FillConfigList();
    ASSERT_EQ(form.TopCount, 2);
    QAbstractItemView *view = form.cbConfig->view();
    // Renders one line with the combo's own delegate onto a 120 by 20 image filled black. x 100
    // lies past any text, y 10 is mid-line and y 19 is the bottom row, where a separator would be.
    auto picture = [&](int line, bool selected) {
        QImage image(120, 20, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = image.rect();
        option.state = selected ? QStyle::State_Selected | QStyle::State_Enabled : QStyle::State_Enabled;
        form.cbConfig->itemDelegate()->paint(&painter, option, form.cbConfig->model()->index(line, 0));
        return image;
    };
    const QColor base = view->palette().color(QPalette::Base);
    EXPECT_EQ(picture(0, false).pixelColor(100, 10), TfmSQLLogin::TopGroupColor());
    EXPECT_EQ(picture(0, true).pixelColor(100, 10), view->palette().color(QPalette::Highlight));
    EXPECT_EQ(picture(2, false).pixelColor(100, 10), base);
    // The separator: under the group's last line, not under its first.
    const QColor text = view->palette().color(QPalette::WindowText);
    EXPECT_EQ(picture(1, false).pixelColor(100, 19), text);
    EXPECT_NE(picture(0, false).pixelColor(100, 19), text);
}

// A login role of the reference database made for these tests, and configurations that reach it.
class RealLogin : public testing::Test {
public:
    // Creates the login role once for the whole suite through a function of the reference
    // database; TearDownTestSuite drops it.
    static void SetUpTestSuite()
    {
        qv::data::Connection admin;
        admin.setConnectionString(qvtest::database().connectionString());
        admin.execute(QStringLiteral("select qv_create_user('%1', '%2')").arg(login(), password()));
    }
    static void TearDownTestSuite()
    {
        qv::data::Connection admin;
        admin.setConnectionString(qvtest::database().connectionString());
        admin.execute(QStringLiteral("select qv_drop_user('%1')").arg(login()));
    }
    // The process id keeps the roles of test programs running at the same time apart.
    static QString login() { return QStringLiteral("qvt_%1_login").arg(::getpid()); }
    static QString password() { return QStringLiteral("s3cret"); }

protected:
    // Two configurations: the first points at a server the tests never reach, the second at the
    // reference database as the test role. LastConfig 1 preselects the second, so OK connects
    // there without touching the combo.
    void SetUp() override
    {
        const qvtest::DatabaseInfo &db = qvtest::database();
        TConnectConfigList list;
        auto other = TConnectInfo::CreateNew();
        other->Server = QStringLiteral("elsewhere");
        list.Add(QStringLiteral("Другая"), std::move(other));
        auto info = TConnectInfo::CreateNew();
        info->ServerKind = ServerKind::PostgreSQL;
        info->Server = db.host + u',' + QString::number(db.port);
        info->Database = db.name;
        info->UseNT = false;
        info->User = login();
        // The two timeouts differ, so the test can tell which setting reached which connection
        // property.
        info->ConnectTimeout = 10;
        info->CommandTimeout = 77;
        list.Add(QStringLiteral("Справочная база"), std::move(info));
        SaveConnectionConfigs(rootKey(), list, 1);

        dialog.setConnection(&connection);
        dialog.setRegistryKey(rootKey());
    }

    // Reads back from the settings, so it sees the counter the dialog stored rather than an
    // in-memory copy.
    int quantity(int n)
    {
        TConnectConfigList list;
        LoadConnectionConfigs(rootKey(), list);
        return list.Info(n)->Quantity;
    }

    // Runs the dialog; on the form, types the password and presses OK `tries` times.
    bool execute(const QString &typedPassword, int tries, TfmSQLLogin **seen = nullptr)
    {
        // Runs when the form shows modally. It types the password and clicks OK up to tries times
        // while the form stays open, then cancels if it is still open, so Execute returns.
        qvtest::whenModalShown([typedPassword, tries, seen](QWidget *modal) {
            auto *form = qobject_cast<TfmSQLLogin *>(modal);
            ASSERT_NE(form, nullptr);
            if (seen != nullptr)
                *seen = form;
            form->edPassword->setText(typedPassword);
            for (int i = 0; i < tries && form->isVisible(); ++i)
                form->btnOK->click();
            if (form->isVisible())
                form->btnCancel->click();
        });
        return dialog.Execute();
    }

    qv::data::Connection connection;
    TQELConnectDialog dialog;
};

TEST_F(RealLogin, ARoleOfTheReferenceDatabaseLogsIn)
{
    BoxAnswers boxes;
    // A good login shows no message, counts one use and leaves no login form behind.
    EXPECT_TRUE(execute(password(), 1));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(" | ").toStdString();
    ASSERT_TRUE(connection.connected());
    EXPECT_EQ(connection.userName(), login());
    EXPECT_EQ(connection.defaultDatabase(), qvtest::database().name);
    EXPECT_EQ(connection.commandTimeout(), 77);
    EXPECT_EQ(connection.connectionTimeout(), 10);
    EXPECT_EQ(dialog.GetConfigName(), QStringLiteral("Справочная база"));
    EXPECT_FALSE(dialog.GetUseNT());
    EXPECT_EQ(dialog.GetUserName(), login());
    EXPECT_EQ(quantity(1), 1);
    EXPECT_EQ(dialog.LoginForm(), nullptr);
}

TEST_F(RealLogin, AWrongPasswordIsSaidSoAndTheFormStays)
{
    BoxAnswers boxes;
    TfmSQLLogin *form = nullptr;
    // One wrong try, then the right password on the still open form.
    qvtest::whenModalShown([&](QWidget *modal) {
        form = qobject_cast<TfmSQLLogin *>(modal);
        ASSERT_NE(form, nullptr);
        form->edPassword->setText(password() + QStringLiteral("x"));
        form->btnOK->click();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->TryNumber, 1);
        form->edPassword->setText(password());
        form->btnOK->click();
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Неверное имя пользователя или пароль")});
    EXPECT_EQ(boxes.kinds.value(0), MessageBoxKind::Error);
    EXPECT_TRUE(connection.connected());
    EXPECT_EQ(quantity(1), 1);
}

TEST_F(RealLogin, ThreeFailedTriesCloseTheForm)
{
    BoxAnswers boxes;
    TfmSQLLogin *form = nullptr;
    qvtest::whenModalShown([&](QWidget *modal) {
        form = qobject_cast<TfmSQLLogin *>(modal);
        ASSERT_NE(form, nullptr);
        form->edPassword->setText(QStringLiteral("wrong"));
        // The dialog allows three tries by default, so the third failure closes the form.
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(form->isVisible()) << i;
            form->btnOK->click();
        }
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->TryNumber, 3);
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(boxes.texts.size(), 3);
    EXPECT_EQ(boxes.texts.value(2), QStringLiteral("Неверное имя пользователя или пароль"));
    EXPECT_FALSE(connection.connected());
    // Failed tries do not count as uses.
    EXPECT_EQ(quantity(1), 0);
    EXPECT_EQ(dialog.GetUserName(), login());  // recorded at the attempt
}

TEST_F(RealLogin, OtherConnectErrorsAreShownAsTheyAreAndCountAsTries)
{
    TConnectConfigList list;
    const int last = LoadConnectionConfigs(rootKey(), list);
    // Port 1 on the same host: the connect fails for a reason other than the password.
    list.Info(1)->Server = qvtest::database().host + QStringLiteral(",1");  // nobody listens there
    SaveConnectionConfigs(rootKey(), list, last);
    // With two tries allowed, five OK clicks are offered, but the form closes after the second
    // failure, so two messages appear.
    dialog.setTryCount(2);
    BoxAnswers boxes;
    EXPECT_FALSE(execute(password(), 5));
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_NE(boxes.texts.value(0), QStringLiteral("Неверное имя пользователя или пароль"));
    EXPECT_FALSE(connection.connected());
}

TEST_F(RealLogin, AFailureAfterTheConnectIsReportedAsItselfAndClosesTheConnection)
{
    int disconnects = 0;
    // A throwing AfterConnect is reported with its own text, and the connection it opened is
    // closed again, which AfterDisconnect counts.
    connection.AfterConnect = [](qv::data::Connection *) { throw qv::Exception(QStringLiteral("Меню не построено")); };
    connection.AfterDisconnect = [&](qv::data::Connection *) { ++disconnects; };
    BoxAnswers boxes;
    TfmSQLLogin *form = nullptr;
    EXPECT_FALSE(execute(password(), 1, &form));
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Меню не построено")});
    EXPECT_FALSE(connection.connected());
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(quantity(1), 0);  // not a successful login either

    // The work after the connect hides the form first and succeeds: the login counts.
    connection.AfterConnect = [this](qv::data::Connection *) {
        dialog.HideLoginForm();
        EXPECT_FALSE(dialog.LoginForm()->isVisible());
    };
    EXPECT_TRUE(execute(password(), 1));
    EXPECT_TRUE(connection.connected());
    EXPECT_EQ(quantity(1), 1);
}

TEST(SqlLoginSetup, TheLinkOpensTheEditorAndTheListIsReadAgain)
{
    TQELConnectDialog dialog;
    dialog.setRegistryKey(QStringLiteral("Software\\QvLoginTest\\Link"));
    // A trailing backslash is added to a key without one; an empty key stays empty.
    EXPECT_EQ(dialog.registryKey(), QStringLiteral("Software\\QvLoginTest\\Link\\"));
    dialog.setRegistryKey(QString());
    EXPECT_EQ(dialog.registryKey(), QString());
    dialog.setRegistryKey(rootKey());
    EXPECT_EQ(dialog.tryCount(), 3);

    QStringList editorLines;
    QStringList formLines;
    // Nested handlers: the editor's handler is registered inside the form's, before btnSetup opens
    // the editor modally from the form.
    qvtest::whenModalShown([&](QWidget *modal) {
        auto *form = qobject_cast<TfmSQLLogin *>(modal);
        ASSERT_NE(form, nullptr);
        // Nothing is stored under this test's key yet, so the form starts empty.
        EXPECT_EQ(form->cbConfig->count(), 0);
        qvtest::whenModalShown([&](QWidget *editor) {
            auto *setup = qobject_cast<TfmSQLSetup *>(editor);
            ASSERT_NE(setup, nullptr);
            for (int i = 0; i < setup->lbConfigs->count(); ++i)
                editorLines << setup->lbConfigs->item(i)->text();
            setup->btnOK->click();
        });
        form->btnSetup->click();
        formLines = lines(*form);
        form->btnCancel->click();
    });
    EXPECT_FALSE(dialog.Execute());
    // The editor starts with one unnamed configuration; its OK stores it, and the form reads the
    // list again after the editor closes.
    EXPECT_EQ(editorLines, QStringList{QStringLiteral("Без имени")});
    EXPECT_EQ(formLines, QStringList{QStringLiteral("Без имени")});
}

TEST(SqlLoginSetup, ASavedPasswordMakesASettingsFileOthersMayReadPrivateAndSaysSoOnce)
{
    // A settings file left readable by others, as earlier versions made it.
    storeCounts({1}, 0);
    // The settings file that SaveConnectionConfigs wrote through.
    const QString file = qv::Registry::fileName();
    ASSERT_TRUE(QFile::exists(file));
    // Readable by group and by others before the first save of a password.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
    TQELConnectDialog dialog;
    dialog.setRegistryKey(rootKey());
    BoxAnswers boxes;
    // The login form's "настройка" link, a user with a saved password, OK; then the same once more.
    const auto savePassword = [&](const QString &password) {
        qvtest::whenModalShown([&](QWidget *modal) {
            auto *form = qobject_cast<TfmSQLLogin *>(modal);
            ASSERT_NE(form, nullptr);
            qvtest::whenModalShown([&](QWidget *editor) {
                auto *setup = qobject_cast<TfmSQLSetup *>(editor);
                ASSERT_NE(setup, nullptr);
                setup->rbUser->setChecked(true);
                setup->edUser->setText(QStringLiteral("qv_demo"));
                setup->edPassword->setText(password);
                setup->chSavePassword->setChecked(true);
                setup->btnOK->click();
            });
            form->btnSetup->click();
            form->btnCancel->click();
        });
        EXPECT_FALSE(dialog.Execute());
    };
    savePassword(QStringLiteral("секрет-1"));
    // The user bits are masked out because, when the running user owns the file, they repeat the
    // owner bits; what remains must be the owner's read and write only.
    EXPECT_EQ(QFileInfo(file).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Exactly one warning, naming the file with native separators.
    ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(u'\n').toStdString();
    EXPECT_EQ(boxes.kinds.value(0), MessageBoxKind::Warning);
    EXPECT_TRUE(boxes.texts.value(0).contains(QDir::toNativeSeparators(file)));
    EXPECT_TRUE(boxes.texts.value(0).contains(QStringLiteral("теперь он доступен только владельцу")));
    TConnectConfigList read;
    LoadConnectionConfigs(rootKey(), read);
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(read.Info(0)->Password, QStringLiteral("секрет-1"));

    // Opened up again, the file is narrowed again, without a second word.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    savePassword(QStringLiteral("секрет-2"));
    EXPECT_FALSE(QFileInfo(file).permissions() & QFileDevice::ReadOther);
    EXPECT_EQ(boxes.texts.size(), 1) << boxes.texts.join(u'\n').toStdString();
}

TEST(SqlLoginPicture, TheLoginForm)
{
    TConnectConfigList list;
    const QString names[] = {"Рабочая база", "Тестовая база", "Архив 2019", "Сервер отчетов"};
    // Two used configurations head the list, so the picture shows the coloured group and its
    // separator.
    const int counts[] = {12, 3, 0, 0};
    for (int i = 0; i < 4; ++i) {
        auto info = TConnectInfo::CreateNew();
        info->UseNT = false;
        info->User = QStringLiteral("editor");
        info->Quantity = counts[i];
        list.Add(names[i], std::move(info));
    }
    SaveConnectionConfigs(rootKey(), list, 0);
    TfmSQLLogin form;
    form.SetRegistryKey(rootKey());
    form.FillConfigList();
    form.edPassword->setText(QStringLiteral("secret"));
    form.show();
    qvtest::saveScreenshot(&form, QStringLiteral("sqllogin_form"));

    // The open list, drawn by the form.
    form.cbConfig->showPopup();
    QWidget *popup = form.cbConfig->view()->window();
    ASSERT_TRUE(popup->isVisible());
    qvtest::saveScreenshot(popup, QStringLiteral("sqllogin_list"));
    form.cbConfig->hidePopup();
}

} // namespace
