// The connection editor driven offscreen: enabling, the modified state, the save question, deleting,
// moving with "LastConfig" following its configuration, and the connection test against the reference
// database.

#include "boxanswers.h"

#include "platform/registry/registry.h"
#include "qel_common/connect/connectionconfigs.h"
#include "qel_common/connect/tdropdowncombobox.h"
#include "qel_common/connect/tfmsqlsetup.h"

#include "qvtest.h"
#include "typetext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

using qv::data::ServerKind;

// Fixture for the connection editor; each test stores its configurations under its own key.
class SqlSetup : public testing::Test {
protected:
    // The key is named after the running test and ends in a backslash.
    QString root() const
    {
        return QStringLiteral("Software\\QvSetupTest\\%1\\")
            .arg(QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name()));
    }

    // Stores configurations named after their servers; the second has a user login, the third a
    // database and a remote server.
    void store(const QStringList &names, int lastConfig)
    {
        TConnectConfigList list;
        for (int i = 0; i < names.size(); ++i) {
            auto info = TConnectInfo::CreateNew();
            info->Server = names[i] + QStringLiteral("-server");
            // Counters 1, 2, 3... let a configuration be recognised after it moves.
            info->Quantity = i + 1;
            if (i == 1) {
                info->UseNT = false;
                info->User = QStringLiteral("u1");
                info->Password = QStringLiteral("p1");
                info->SavePassword = true;
            }
            if (i == 2) {
                info->Database = QStringLiteral("db2");
                info->HttpServer = QStringLiteral("http://gate/");
            }
            list.Add(names[i], std::move(info));
        }
        SaveConnectionConfigs(root(), list, lastConfig);
    }

    // Reads LastConfig straight from the Connection subkey; -1 means no value is stored.
    int storedLastConfig()
    {
        qv::Registry reg;
        reg.openKeyReadOnly(u'\\' + root() + QStringLiteral("Connection"));
        return reg.readInteger(QStringLiteral("LastConfig"), -1);
    }

    static QStringList lines(const TfmSQLSetup &form)
    {
        QStringList out;
        for (int i = 0; i < form.lbConfigs->count(); ++i)
            out << form.lbConfigs->item(i)->text();
        return out;
    }
};

TEST_F(SqlSetup, AnEmptyListStartsWithOneNewConfiguration)
{
    // With nothing stored the editor starts with one new configuration, already modified, so Apply
    // is on.
    TfmSQLSetup form(root());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Настройка подключения"));
    EXPECT_EQ(lines(form), QStringList{QStringLiteral("Без имени")});
    EXPECT_EQ(form.lbConfigs->currentRow(), 0);
    EXPECT_TRUE(form.IsModified());
    EXPECT_TRUE(form.btnApply->isEnabled());
    EXPECT_EQ(form.edName->text(), QStringLiteral("Без имени"));
    EXPECT_EQ(form.seConnectTimeout->value(), 300);
    EXPECT_EQ(form.seCommandTimeout->value(), 300);
    EXPECT_TRUE(form.rbNT->isChecked());
    EXPECT_FALSE(form.edUser->isEnabled());
    EXPECT_FALSE(form.chDatabase->isChecked());
    EXPECT_FALSE(form.cbDatabase->isEnabled());
    EXPECT_FALSE(form.chRemote->isChecked());
    // The HTTP field holds the prefix even while remote connection is off.
    EXPECT_EQ(form.edHttpServer->text(), QStringLiteral("http://"));
    EXPECT_FALSE(form.btnUp->isEnabled());
    EXPECT_FALSE(form.btnDown->isEnabled());

    // OK writes it; unchecked remote connection is stored as an empty HTTP server.
    form.btnOK->click();
    TConnectConfigList read;
    LoadConnectionConfigs(root(), read);
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(read.Info(0)->HttpServer, QString());
    EXPECT_EQ(read.Info(0)->ConnectTimeout, 300);
}

// A password typed with a character that code page 1251 lacks is saved with a warning that says so, and
// only when it is saved; a password the page holds saves without a word.
TEST_F(SqlSetup, ASavedPasswordOutsideCodePage1251IsWarnedOfWhenSaved)
{
    // The first password has characters outside code page 1251 and the second has none. The third
    // is like the first but not saved, so it brings no warning.
    const struct {
        const char *password;
        bool save;
        bool warned;
    } cases[] = {
        {"Grüße-1", true, true},
        {"пароль-№1", true, false},
        {"Grüße-2", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.password);
        TfmSQLSetup form(root());
        form.show();
        form.edName->setText(QStringLiteral("Сервер"));
        form.rbUser->click();
        form.edUser->setText(QStringLiteral("u1"));
        form.edPassword->clear();
        // Typed key by key rather than set, so the field receives the characters as keyboard
        // input.
        qvtest::typeText(form.edPassword, QString::fromUtf8(c.password));
        ASSERT_EQ(form.edPassword->text(), QString::fromUtf8(c.password));
        form.chSavePassword->setChecked(c.save);
        BoxAnswers boxes;
        // A mouse click through QTest rather than click(), so OK goes the way of user input.
        QTest::mouseClick(form.btnOK, Qt::LeftButton);
        ASSERT_EQ(boxes.texts.size(), c.warned ? 1 : 0) << boxes.texts.join(u'|').toStdString();
        if (c.warned) {
            EXPECT_EQ(boxes.kinds.first(), MessageBoxKind::Warning);
            EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("\"Сервер\"")));
            EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("Windows-1251")));
        }
        TConnectConfigList read;
        LoadConnectionConfigs(root(), read);
        ASSERT_EQ(read.Count(), 1);
        // A saved password has each character missing from the code page replaced by '?'; without
        // password saving the stored password is empty.
        EXPECT_EQ(read.Info(0)->Password,
                  c.save ? QString::fromUtf8(c.password).replace(u'ü', u'?').replace(u'ß', u'?') : QString());
    }
}

TEST_F(SqlSetup, ControlsFollowTheShownConfiguration)
{
    store({"A", "B", "C"}, 1);
    // store was given LastConfig 1, so B is current.
    TfmSQLSetup form(root());
    // LastConfig is shown first, unmodified.
    EXPECT_EQ(form.lbConfigs->currentRow(), 1);
    EXPECT_FALSE(form.IsModified());
    EXPECT_FALSE(form.btnApply->isEnabled());

    struct Case {
        int row;
        bool userLogin, database, remote, up, down;
        QString user, password, databaseText, http;
    };
    // Row 0 (A): Windows login, no database, no remote, only Down enabled. Row 1 (B): saved user
    // and password, both arrows. Row 2 (C): database db2 and a gateway, only Up enabled.
    const Case cases[] = {
        {0, false, false, false, false, true, "", "", "", "http://"},
        {1, true, false, false, true, true, "u1", "p1", "", "http://"},
        {2, false, true, true, true, false, "", "", "db2", "http://gate/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        // Switching without edits asks nothing and leaves the editor unmodified.
        form.lbConfigs->setCurrentRow(c.row);
        EXPECT_FALSE(form.IsModified());
        EXPECT_EQ(form.rbUser->isChecked(), c.userLogin);
        EXPECT_EQ(form.rbNT->isChecked(), !c.userLogin);
        for (QWidget *w : std::initializer_list<QWidget *>{form.edUser, form.edPassword, form.chSavePassword})
            EXPECT_EQ(w->isEnabled(), c.userLogin);
        EXPECT_EQ(form.chDatabase->isChecked(), c.database);
        EXPECT_EQ(form.cbDatabase->isEnabled(), c.database);
        EXPECT_EQ(form.chRemote->isChecked(), c.remote);
        EXPECT_EQ(form.edHttpServer->isEnabled(), c.remote);
        EXPECT_EQ(form.btnUp->isEnabled(), c.up);
        EXPECT_EQ(form.btnDown->isEnabled(), c.down);
        EXPECT_EQ(form.edUser->text(), c.user);
        EXPECT_EQ(form.edPassword->text(), c.password);
        EXPECT_EQ(form.cbDatabase->currentText(), c.databaseText);
        EXPECT_EQ(form.edHttpServer->text(), c.http);
        EXPECT_TRUE(form.btnDelete->isEnabled());
        EXPECT_TRUE(form.edName->isEnabled());
    }

    // The check boxes: unchecking empties the database and resets the HTTP server.
    form.chDatabase->setChecked(false);
    EXPECT_EQ(form.cbDatabase->currentText(), QString());
    EXPECT_FALSE(form.cbDatabase->isEnabled());
    EXPECT_TRUE(form.IsModified());
    form.chRemote->setChecked(false);
    EXPECT_EQ(form.edHttpServer->text(), QStringLiteral("http://"));
    // Apply stores and turns itself off again; the stored C then has an empty database and HTTP
    // server.
    form.btnApply->click();
    EXPECT_FALSE(form.btnApply->isEnabled());
    TConnectConfigList read;
    LoadConnectionConfigs(root(), read);
    EXPECT_EQ(read.Info(2)->Database, QString());
    EXPECT_EQ(read.Info(2)->HttpServer, QString());

    // A radio click marks the editor modified and opens the user controls.
    form.rbUser->click();
    EXPECT_TRUE(form.IsModified());
    EXPECT_TRUE(form.edUser->isEnabled());
}

TEST_F(SqlSetup, EveryEditMarksTheEditorModified)
{
    store({"A"}, 0);
    TfmSQLSetup form(root());
    // One entry per editable control; each edit alone must mark the editor modified.
    const std::pair<const char *, std::function<void()>> edits[] = {
        {"name", [&] { form.edName->setText("X"); }},
        {"kind", [&] { form.cbServerKind->setCurrentIndex(1); }},
        {"server", [&] { form.cbServer->setEditText("other"); }},
        {"connect timeout", [&] { form.seConnectTimeout->setValue(5); }},
        {"command timeout", [&] { form.seCommandTimeout->setValue(5); }},
        {"windows radio", [&] { form.rbNT->click(); }},
        {"user", [&] { form.edUser->setText("x"); }},
        {"password", [&] { form.edPassword->setText("x"); }},
        {"password saving", [&] { form.chSavePassword->setChecked(!form.chSavePassword->isChecked()); }},
        {"database", [&] { form.cbDatabase->setEditText("x"); }},
        {"http server", [&] { form.edHttpServer->setText("http://x/"); }},
    };
    // Every question in this test gets the No answer.
    BoxAnswers boxes({}, mrNo);
    for (const auto &[name, edit] : edits) {
        SCOPED_TRACE(name);
        // Row -1 with a change pending asks, the No drops it, and row 0 is then shown fresh and
        // unmodified for the next edit.
        form.lbConfigs->setCurrentRow(-1);  // drops the changes (answer No) and shows nothing
        form.lbConfigs->setCurrentRow(0);
        ASSERT_FALSE(form.IsModified());
        edit();
        EXPECT_TRUE(form.IsModified());
        EXPECT_TRUE(form.btnApply->isEnabled());
    }
}

TEST_F(SqlSetup, SwitchingWithChangesAsksWhetherToKeepThem)
{
    store({"A", "B"}, 0);
    TfmSQLSetup form(root());
    BoxAnswers boxes;

    // Cancel: stays on A with the change pending.
    form.edName->setText(QStringLiteral("A2"));
    // Cancel keeps row 0 and the typed name.
    boxes.answer({mrCancel});
    form.lbConfigs->setCurrentRow(1);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Сохранить изменения?")});
    EXPECT_EQ(boxes.kinds.value(0), MessageBoxKind::YesNoCancel);
    EXPECT_EQ(form.lbConfigs->currentRow(), 0);
    EXPECT_EQ(form.edName->text(), QStringLiteral("A2"));
    EXPECT_TRUE(form.IsModified());

    // No: the change is dropped.
    boxes.answer({mrNo});
    form.lbConfigs->setCurrentRow(1);
    EXPECT_EQ(form.lbConfigs->currentRow(), 1);
    EXPECT_EQ(lines(form), (QStringList{"A", "B"}));
    EXPECT_EQ(form.edName->text(), QStringLiteral("B"));
    EXPECT_FALSE(form.IsModified());

    // Yes: stored into the configuration that was edited; the new one is shown as stored.
    form.edName->setText(QStringLiteral("B2"));
    form.cbServer->setEditText(QStringLiteral("b2-server"));
    // Yes stores both edits into B, the configuration being left, and A is then shown as stored.
    boxes.answer({mrYes});
    form.lbConfigs->setCurrentRow(0);
    EXPECT_EQ(lines(form), (QStringList{"A", "B2"}));
    // Configs() is the editor's working list, which already holds B's new server.
    EXPECT_EQ(form.Configs().Info(1)->Server, QStringLiteral("b2-server"));
    EXPECT_EQ(form.edName->text(), QStringLiteral("A"));
    EXPECT_EQ(form.cbServer->currentText(), QStringLiteral("A-server"));
    EXPECT_FALSE(form.IsModified());
    // One question per switch: Cancel, No, Yes.
    EXPECT_EQ(boxes.texts.size(), 3);

    // "Добавить" with changes asks the same question; Cancel adds nothing.
    form.edName->setText(QStringLiteral("A3"));
    // Add with changes asks the same question; Cancel leaves two configurations.
    boxes.answer({mrCancel});
    form.btnAdd->click();
    EXPECT_EQ(form.lbConfigs->count(), 2);
    boxes.answer({mrYes});
    // Yes stores A3, then appends a new unnamed configuration, which is selected and modified.
    form.btnAdd->click();
    EXPECT_EQ(lines(form), (QStringList{"A3", "B2", "Без имени"}));
    EXPECT_EQ(form.lbConfigs->currentRow(), 2);
    EXPECT_TRUE(form.IsModified());
}

TEST_F(SqlSetup, DeletingAndMovingKeepLastConfigOnItsConfiguration)
{
    store({"A", "B", "C", "D"}, 2);  // C was used last
    TfmSQLSetup form(root());
    // Answers in turn: No for the first delete, then Yes for each delete after it.
    BoxAnswers boxes({mrNo, mrYes, mrYes, mrYes, mrYes, mrYes});
    ASSERT_EQ(form.lbConfigs->currentRow(), 2);

    form.btnDelete->click();  // No
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Удалить выбранную конфигурацию?"));
    EXPECT_EQ(form.lbConfigs->count(), 4);

    form.lbConfigs->setCurrentRow(0);
    form.edName->setText(QStringLiteral("pending"));
    // The pending name change on A is not stored; B takes row 0.
    form.btnDelete->click();  // Yes: A goes without its pending change being stored
    EXPECT_EQ(lines(form), (QStringList{"B", "C", "D"}));
    EXPECT_EQ(form.lbConfigs->currentRow(), 0);
    EXPECT_EQ(form.edName->text(), QStringLiteral("B"));
    EXPECT_FALSE(form.IsModified());

    form.lbConfigs->setCurrentRow(1);  // C
    // C moves below D, and the selection moves with it to row 2.
    form.btnDown->click();
    EXPECT_EQ(lines(form), (QStringList{"B", "D", "C"}));
    EXPECT_EQ(form.lbConfigs->currentRow(), 2);
    EXPECT_EQ(form.edName->text(), QStringLiteral("C"));
    form.SaveAll();
    // LastConfig followed C: index 1 after the delete, index 2 after the move.
    EXPECT_EQ(storedLastConfig(), 2);
    TConnectConfigList read;
    LoadConnectionConfigs(root(), read);
    EXPECT_EQ(read.Names(), (QStringList{"B", "D", "C"}));
    // Counter 3 is the one store gave C, so the whole entry moved with the name.
    EXPECT_EQ(read.Info(2)->Quantity, 3);  // C's counter moved with it
    EXPECT_EQ(read.Info(2)->Server, QStringLiteral("C-server"));

    // Two moves up bring C to the top, which disables Up; LastConfig becomes 0.
    form.btnUp->click();
    form.btnUp->click();
    EXPECT_EQ(lines(form), (QStringList{"C", "B", "D"}));
    EXPECT_FALSE(form.btnUp->isEnabled());
    form.SaveAll();
    EXPECT_EQ(storedLastConfig(), 0);

    // The last-used configuration deleted: the first one is named.
    form.btnDelete->click();
    form.SaveAll();
    EXPECT_EQ(storedLastConfig(), 0);

    // Deleting every configuration leaves the editor empty and disabled.
    form.btnDelete->click();
    form.btnDelete->click();
    EXPECT_EQ(form.lbConfigs->count(), 0);
    EXPECT_EQ(form.lbConfigs->currentRow(), -1);
    for (QWidget *w : std::initializer_list<QWidget *>{form.edName, form.cbServer, form.btnRefresh, form.seConnectTimeout,
                                                      form.rbNT, form.rbUser, form.edUser, form.chDatabase,
                                                      form.cbDatabase, form.chRemote, form.edHttpServer, form.btnTest,
                                                      form.btnDelete, form.btnUp, form.btnDown})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    form.SaveAll();
    LoadConnectionConfigs(root(), read);
    EXPECT_EQ(read.Count(), 0);
}

TEST_F(SqlSetup, TheServerListOffersTheSavedServersOfTheKind)
{
    store({"A", "B"}, 0);
    TfmSQLSetup form(root());
    // Saved servers of the current kind are offered, the typed server text is kept, and filling
    // does not mark the editor modified.
    form.FillServers();
    EXPECT_GE(form.cbServer->findText(QStringLiteral("A-server")), 0);
    EXPECT_GE(form.cbServer->findText(QStringLiteral("B-server")), 0);
    EXPECT_EQ(form.cbServer->currentText(), QStringLiteral("A-server"));  // filling keeps the text
    EXPECT_FALSE(form.IsModified());
    form.cbServerKind->setCurrentIndex(form.cbServerKind->findData(int(ServerKind::PostgreSQL)));
    // Changing the kind empties the list; a fill for PostgreSQL does not offer A's SQL Server
    // entry.
    EXPECT_EQ(form.cbServer->count(), 0);  // the list of the other kind fills on the next drop-down
    form.FillServers();
    EXPECT_LT(form.cbServer->findText(QStringLiteral("A-server")), 0);
}

TEST_F(SqlSetup, TestsTheConnectionAndListsTheDatabasesOfTheReferenceServer)
{
    const qvtest::DatabaseInfo &db = qvtest::database();
    store({"A"}, 0);
    TfmSQLSetup form(root());
    BoxAnswers boxes;
    form.edName->setText(QStringLiteral("Справочная база"));
    form.cbServerKind->setCurrentIndex(form.cbServerKind->findData(int(ServerKind::PostgreSQL)));
    form.cbServer->setEditText(db.host + u',' + QString::number(db.port));
    form.rbUser->click();
    form.edUser->setText(db.user);
    // A wrong password first: the check reports the wrong-password message as an error.
    form.edPassword->setText(db.password + QStringLiteral("-wrong"));
    form.seConnectTimeout->setValue(10);

    form.btnTest->click();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Неверное имя пользователя или пароль")});
    EXPECT_EQ(boxes.kinds.value(0), MessageBoxKind::Error);

    form.edPassword->setText(db.password);
    // With the right password the reference server's databases are listed.
    form.FillDatabases();
    EXPECT_GE(form.cbDatabase->findText(db.name), 0);

    form.chDatabase->setChecked(true);
    form.cbDatabase->setEditText(db.name);
    // Success shows an information box, and the chosen database text stays.
    form.btnTest->click();
    EXPECT_EQ(boxes.texts.value(1), QStringLiteral("Проверка подключения выполнена."));
    EXPECT_EQ(boxes.kinds.value(1), MessageBoxKind::Information);
    EXPECT_EQ(form.cbDatabase->currentText(), db.name);

    // An unreachable server is that failure, not a wrong password.
    form.cbServer->setEditText(db.host + QStringLiteral(",1"));
    form.btnTest->click();
    ASSERT_EQ(boxes.texts.size(), 3);
    EXPECT_NE(boxes.texts.value(2), QStringLiteral("Неверное имя пользователя или пароль"));
    EXPECT_EQ(boxes.kinds.value(2), MessageBoxKind::Error);

    form.cbServer->setEditText(db.host + u',' + QString::number(db.port));
    // The password field is masked in the screenshot whatever it holds.
    form.edPassword->setText(QStringLiteral("************"));  // masked in the picture either way
    form.lbConfigs->item(0)->setText(QStringLiteral("Справочная база"));
    form.show();
    qvtest::saveScreenshot(&form, QStringLiteral("sqlsetup_editor"));
}

} // namespace
