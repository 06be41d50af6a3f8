// The error-report manager: exclusions, the error dialog answered offscreen, the report of a failing query
// on the test database, the sending order against local servers, the stored options, the options frame
// and proxy dialog, and the menu item of the main window.

#include "shellfixture.h"

#include "localserver.h"
#include "qvtest.h"
#include "shelldbtest.h"

#include "platform/core/codepage.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/connection/eadooleexception.h"
#include "platform/data/datasets/query.h"
#include "platform/data/connection/servererror.h"
#include "platform/net/soapcodec.h"
#include "platform/registry/registry.h"
#include "qel_common/util/scrambler.h"
#include "shell/errors/ezrexception.h"
#include "shell/main/tapplication.h"
#include "shell/errors/texceptiondlg.h"
#include "shell/errors/texceptionmanager.h"
#include "shell/errors/texceptionreport.h"
#include "shell/errors/tfrmexceptionoptions.h"
#include "shell/errors/tfrmsetproxy.h"
#include "shell/main/tmainactions.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <stdexcept>

namespace {

// The settings key under which manager options are stored. Each manager writes below a subkey
// named after itself, here ExceptionManager1.
const QString ReportOptionsKey = QStringLiteral("\\Software\\Quorvane\\2.0\\Application");

// Collects the tag names of an element's direct children in document order, so tests can compare
// the exact element sequence of a report, not just its contents.
QStringList childNames(const QDomElement &parent)
{
    QStringList names;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.tagName();
    return names;
}

// Reports are written in code page 1251, so the bytes are decoded with that code page before
// parsing. A parse error fails the test but the document is still returned.
QDomDocument parseReport(const QByteArray &bytes)
{
    QDomDocument doc;
    QString error;
    EXPECT_TRUE(doc.setContent(qv::fromCp1251(bytes), &error)) << error.toStdString();
    return doc;
}

// A manager whose windows are answered by the test: the dialog's state is kept and the dialog closed
// by the action given.
class ManagerHarness {
public:
    // Replaces the manager's windows and outside effects with functions: the error dialog, the
    // screen capture and the comments editor.
    ManagerHarness()
    {
        manager.setName(QStringLiteral("ExceptionManager1"));
        // The dialog is shown before its state is read, so the layout, and with it the label
        // height, is settled. The result starts as Rejected and changes only if the close action
        // makes the dialog finish.
        manager.ExecExceptionDialog = [this](TExceptionDlg &dialog) {
            ++dialogs;
            dialog.show();
            sendRowVisible = !dialog.SendRow->isHidden();
            details = dialog.Memo1->toPlainText();
            labelHeight = dialog.Label1->height();
            lineHeight = dialog.MessageLineHeight();
            alignment = dialog.Label1->document()->defaultTextOption().alignment();
            int result = QDialog::Rejected;
            // The finished signal is caught only to learn how the close action ended the dialog.
            QObject::connect(&dialog, &QDialog::finished, [&result](int r) { result = r; });
            close(dialog);
            dialog.hide();
            return result;
        };
        // Counts captures and returns six fixed bytes, so no real screen is grabbed and tests can
        // tell whether a capture was requested.
        manager.CaptureScreen = [this] {
            ++captures;
            return QByteArray("\xFF\xD8jpeg", 6);
        };
        // Answering false acts as a cancel: the comments stay empty in the report.
        manager.EditComments = [](QStringList &) { return false; };
    }

    TExceptionManager manager;
    // Closes the dialog; clicking "ОК" by default.
    std::function<void(TExceptionDlg &)> close = [](TExceptionDlg &d) { d.Button1->click(); };
    // The number of times the error dialog was shown across all calls made through this harness.
    int dialogs = 0;
    int captures = 0;
    // These fields are filled by the last dialog shown: the send row's visibility, the details
    // text, the message label height, one text line's height and the label's alignment.
    bool sendRowVisible = false;
    QString details;
    int labelHeight = 0;
    int lineHeight = 0;
    Qt::Alignment alignment;
};

} // namespace

TEST(ExceptionExclude, MatchesExactClassAndMessageLines)
{
    struct Case {
        const char *name;
        QStringList messages;
        QString className;
        QString message;
        bool expected;
    };
    // The class must equal the exclude's class exactly, case included. When messages are set, one
    // non-empty message must occur in the error text, case included. An empty list matches any
    // text.
    const Case cases[] = {
        {"exact class, no messages", {}, QStringLiteral("EDatabaseError"), QStringLiteral("любое"), true},
        {"descendant class is another name", {}, QStringLiteral("EOleException"), QStringLiteral("любое"), false},
        {"class names are case-sensitive", {}, QStringLiteral("edatabaseerror"), QStringLiteral("любое"), false},
        {"second text occurs",
         {QStringLiteral("первый"), QStringLiteral("второй")},
         QStringLiteral("EDatabaseError"),
         QStringLiteral("Нашёлся второй случай"),
         true},
        {"neither text occurs",
         {QStringLiteral("первый"), QStringLiteral("второй")},
         QStringLiteral("EDatabaseError"),
         QStringLiteral("ничего похожего"),
         false},
        {"texts are case-sensitive",
         {QStringLiteral("Второй")},
         QStringLiteral("EDatabaseError"),
         QStringLiteral("второй"),
         false},
        {"an empty line never matches",
         {QString()},
         QStringLiteral("EDatabaseError"),
         QStringLiteral("что угодно"),
         false},
        {"an empty line beside a matching one",
         {QString(), QStringLiteral("угодно")},
         QStringLiteral("EDatabaseError"),
         QStringLiteral("что угодно"),
         true},
    };
    // The exclude is an item of a collection. Setting its class also sets its object name, which
    // is checked once before the loop.
    qv::Collection excludes(TExceptionExclude::staticMetaObject, qv::Collection::factoryOf<TExceptionExclude>());
    auto *item = static_cast<TExceptionExclude *>(excludes.add());
    item->setExceptionClass(QStringLiteral("EDatabaseError"));
    EXPECT_EQ(item->objectName(), QStringLiteral("EDatabaseError"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same item is reused, and each row replaces its messages before matching.
        item->setMessages(c.messages);
        EXPECT_EQ(item->Matches(c.className, c.message), c.expected);
    }
}

TEST(ExceptionManager, ClassNamesOfTheSystemsExceptions)
{
    // Class names follow the system's own exception kinds: a server error reports EOleException
    // and a silent abort EAbort, while a standard exception with no mapping gives its unqualified
    // type name.
    const qv::data::ServerError server(QStringLiteral("x"), qv::data::ErrorCode::General);
    const std::pair<QString, QString> cases[] = {
        {qv::exceptionClassName(qv::data::DataError(QStringLiteral("x"))), QStringLiteral("EDatabaseError")},
        {qv::exceptionClassName(server), QStringLiteral("EOleException")},
        {qv::exceptionClassName(qv::data::EAdoOleException(server, nullptr)), QStringLiteral("EAdoOleException")},
        {qv::exceptionClassName(qv::data::SilentAbort()), QStringLiteral("EAbort")},
        {qv::exceptionClassName(qv::SoapFaultException(QStringLiteral("x"), {}, {}, {})),
         QStringLiteral("ERemotableException")},
        {qv::exceptionClassName(EZRException(QStringLiteral("x"))), QStringLiteral("EZRException")},
        {qv::exceptionClassName(qv::Exception(QStringLiteral("x"))), QStringLiteral("Exception")},
        {qv::exceptionClassName(std::runtime_error("x")), QStringLiteral("runtime_error")},
    };
    for (const auto &[actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

TEST(ExceptionManager, HandleExceptionAnsweredOffscreen)
{
    // Collects the text and kind of each standard message box instead of showing it. It lives
    // across all the blocks, so the last check sees every box shown after it was last cleared.
    BoxAnswers boxes;
    {
        SCOPED_TRACE("the silent abort shows nothing");
        ManagerHarness h;
        // A silent abort is dropped before any window: no dialog and no box.
        h.manager.HandleException(nullptr, qv::data::SilentAbort());
        EXPECT_EQ(h.dialogs, 0);
        EXPECT_TRUE(boxes.texts.isEmpty());
    }
    {
        SCOPED_TRACE("an excluded class gets the standard box");
        ManagerHarness h;
        // An exclude for EDatabaseError turns a DataError into a plain error box with just its
        // message, and the report dialog is skipped.
        h.manager.AddExclude(QStringLiteral("EDatabaseError"));
        h.manager.HandleException(nullptr, qv::data::DataError(QStringLiteral("Поле не найдено")));
        EXPECT_EQ(h.dialogs, 0);
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.kinds.at(0), MessageBoxKind::Error);
        EXPECT_EQ(boxes.texts.at(0), QStringLiteral("Поле не найдено"));
        // A descendant class is not excluded.
        h.manager.HandleException(nullptr,
                                  qv::data::ServerError(QStringLiteral("Отказ"), qv::data::ErrorCode::General));
        EXPECT_EQ(h.dialogs, 1);
        EXPECT_EQ(h.details, QStringLiteral("EOleException"));
        // Cleared so the final check of the test sees only the boxes from the blocks after this
        // one.
        boxes.texts.clear();
        boxes.kinds.clear();
    }
    {
        SCOPED_TRACE("no active destination: no screenshot, no send row, nothing sent, whatever AutoSave says");
        QTemporaryDir dir;
        // With every destination off, AutoSave has nothing to send to. The screen is not captured,
        // the send row stays hidden and the folder stays empty, even though its path is set.
        ManagerHarness h;
        h.manager.SaveToFile().Path = dir.path();
        h.manager.setAutoSave(true);
        // Return on the label closes the dialog through its default button.
        h.close = [](TExceptionDlg &d) { QTest::keyClick(d.Label1, Qt::Key_Return); };
        h.manager.HandleException(nullptr, qv::Exception(QStringLiteral("Сбой")));
        EXPECT_EQ(h.dialogs, 1);
        EXPECT_EQ(h.captures, 0);
        EXPECT_FALSE(h.sendRowVisible);
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }
    {
        SCOPED_TRACE("one destination, no AutoSave: the send row shows; ОК sends nothing, Отправить sends");
        QTemporaryDir dir;
        ManagerHarness h;
        h.manager.SaveToFile().Path = dir.path();
        // Only the file destination is active and AutoSave is off, so the user chooses. The screen
        // is captured up front and the send row is shown.
        h.manager.SaveToFile().Active = true;
        h.manager.HandleException(nullptr, qv::Exception(QStringLiteral("Сбой")));
        EXPECT_TRUE(h.sendRowVisible);
        EXPECT_EQ(h.captures, 1);
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        // Enter on the focused "ОК" still closes without sending.
        h.close = [](TExceptionDlg &d) {
            d.Button1->setFocus();
            QTest::keyClick(d.Button1, Qt::Key_Return);
        };
        h.manager.HandleException(nullptr, qv::Exception(QStringLiteral("Сбой")));
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        // Button2 opens the details and Button3 sends, so one report file appears.
        h.close = [](TExceptionDlg &d) {
            d.Button2->click();
            d.Button3->click();
        };
        h.manager.HandleException(nullptr, qv::Exception(QStringLiteral("Сбой")));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }
    // With AutoSave on, closing by ОК or by Esc both send, and the send row stays hidden since
    // there is nothing to choose.
    const std::pair<const char *, std::function<void(TExceptionDlg &)>> closers[] = {
        {"ОК", [](TExceptionDlg &d) { d.Button1->click(); }},
        {"Esc", [](TExceptionDlg &d) { QTest::keyClick(d.Label1, Qt::Key_Escape); }},
    };
    for (const auto &[name, closer] : closers) {
        SCOPED_TRACE(std::string("AutoSave with one destination sends on ") + name);
        QTemporaryDir dir;
        ManagerHarness h;
        h.manager.SaveToFile().Path = dir.path();
        h.manager.SaveToFile().Active = true;
        h.manager.setAutoSave(true);
        h.close = closer;
        h.manager.HandleException(nullptr, qv::Exception(QStringLiteral("Сбой")));
        EXPECT_FALSE(h.sendRowVisible);
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1);
        // The file destination names its report file with the .xml extension.
        EXPECT_TRUE(files.at(0).endsWith(QStringLiteral(".xml")));
    }
    {
        SCOPED_TRACE("message heights and alignment");
        ManagerHarness h;
        // Three lines give a label height of three line heights, but never less than 32 pixels.
        // Several lines are left-aligned and a single line is centered.
        h.manager.HandleException(nullptr, qv::Exception(QStringLiteral("Первая строка\nвторая\nтретья")));
        EXPECT_EQ(h.labelHeight, std::max(32, 3 * h.lineHeight));
        // Only the horizontal bits are compared, so the vertical alignment does not affect the
        // check.
        EXPECT_TRUE((h.alignment & Qt::AlignHorizontal_Mask) == Qt::Alignment(Qt::AlignLeft));
        h.manager.HandleException(nullptr, qv::Exception(QStringLiteral("Одна строка")));
        EXPECT_EQ(h.labelHeight, std::max(32, h.lineHeight));
        EXPECT_TRUE((h.alignment & Qt::AlignHorizontal_Mask) == Qt::Alignment(Qt::AlignHCenter));
    }
    // No standard box appeared in any block after the exclude block.
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
}

TEST(ExceptionManager, DialogKeysAndDetails)
{
    TExceptionDlg dialog;
    dialog.SetMessage(QStringLiteral("Текст ошибки"));
    dialog.SetSendVisible(true);
    dialog.show();
    // The dialog opens with the details collapsed. Button2 toggles them, and its caption points
    // the way with << or >>.
    EXPECT_FALSE(dialog.DetailsShown());
    const int collapsed = dialog.height();
    qvtest::saveScreenshot(&dialog, QStringLiteral("exception_dialog_collapsed"));
    dialog.Button2->click();
    EXPECT_TRUE(dialog.DetailsShown());
    EXPECT_EQ(dialog.Button2->text(), QStringLiteral("<< Подробности"));
    // Expanding adds more than 150 pixels of height for the details memo.
    EXPECT_GT(dialog.height(), collapsed + 150);
    dialog.Memo1->setPlainText(QStringLiteral("Следующий запрос привел к ошибке:\r\nSELECT 1"));
    qvtest::saveScreenshot(&dialog, QStringLiteral("exception_dialog_expanded"));
    // Ctrl+A inside the memo selects the whole details text.
    QTest::keyClick(dialog.Memo1, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(dialog.Memo1->textCursor().selectedText().size(), dialog.Memo1->toPlainText().size());
    // Ctrl+C pressed outside the memo copies the error message, not the details.
    QTest::keyClick(dialog.Button2, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Текст ошибки"));
    dialog.Button2->click();
    EXPECT_EQ(dialog.Button2->text(), QStringLiteral("Подробности >>"));
    EXPECT_FALSE(dialog.DetailsShown());
    int result = -1;
    QObject::connect(&dialog, &QDialog::finished, [&result](int r) { result = r; });
    // Return on the label accepts the dialog.
    QTest::keyClick(dialog.Label1, Qt::Key_Return);
    EXPECT_EQ(result, QDialog::Accepted);
}

namespace {

// A query on the test database whose statement fails: an unknown table, with an integer parameter.
class FailingQuery {
public:
    FailingQuery()
    {
        // The connection, the owner and the query are all named because the report records the
        // sender's name and its owner's name.
        shelltest::connect(connection);
        connection.setObjectName(QStringLiteral("TestConn"));
        owner.setObjectName(QStringLiteral("ReportTestForm"));
        query = new qv::data::Query(&owner);
        query->setObjectName(QStringLiteral("spFailing"));
        query->setConnection(&connection);
        // The table does not exist, so opening fails on the server. The parameter is typed Integer
        // so the report can give its data type and value.
        query->setSqlText(QStringLiteral("SELECT * FROM no_such_table_for_reports WHERE id = :IdItem"));
        query->parameters().paramByName(u"IdItem")->setDataType(qv::data::FieldType::Integer);
        query->parameters().paramByName(u"IdItem")->setValue(42);
    }

    // Opens the query and returns the error it raised.
    qv::data::EAdoOleException fail()
    {
        // Returns the error raised by opening. If opening does not throw, the test is failed and
        // an empty error is returned so the caller can go on with its checks.
        try {
            query->open();
        } catch (const qv::data::EAdoOleException &e) {
            return e;
        }
        ADD_FAILURE() << "the query must fail";
        return qv::data::EAdoOleException(qv::data::ServerError(QString(), 0), nullptr);
    }

    qv::data::Connection connection;
    QObject owner;
    qv::data::Query *query;
};

} // namespace

TEST(ExceptionReport, FailingQueryOnTheReferenceDatabase)
{
    FailingQuery q;
    const qv::data::EAdoOleException error = q.fail();
    // The error keeps the data set that raised it, and the connection keeps exactly one error
    // carrying the server's SQL state.
    EXPECT_EQ(error.Component(), q.query);
    ASSERT_EQ(q.connection.errors().size(), 1);
    EXPECT_EQ(q.connection.errors().at(0).sqlState, QStringLiteral("42P01"));

    ManagerHarness h;
    // Even with no sender, the data set is found from the error alone.
    EXPECT_EQ(TExceptionManager::FindErrorDataSet(error, nullptr), q.query);
    // A real screen capture, used to check that the screen element decodes back to the same bytes.
    const QByteArray jpeg = TExceptionManager::CaptureScreenJpeg();
    // The connection password must not appear anywhere in the report bytes.
    const QString password = qvtest::database().password;

    {
        SCOPED_TRACE("no sender for nil; comments empty when cancelled; the screen decodes to a JPEG");
        const QByteArray bytes = h.manager.BuildReport(nullptr, error, jpeg);
        // The report must start byte for byte with a declaration naming windows-1251, followed by
        // CRLF line ends and two-space indents.
        EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<exception>\r\n  <client>"));
        const QDomDocument doc = parseReport(bytes);
        const QDomElement root = doc.documentElement();
        // Without a sender the root holds client, application and exception, in that order.
        EXPECT_EQ(childNames(root),
                  (QStringList{QStringLiteral("client"), QStringLiteral("application"), QStringLiteral("exception")}));
        const QDomElement app = root.firstChildElement(QStringLiteral("application"));
        EXPECT_EQ(childNames(app),
                  (QStringList{QStringLiteral("title"), QStringLiteral("command"), QStringLiteral("version"),
                               QStringLiteral("modules"), QStringLiteral("forms")}));
        const QDomElement module =
            app.firstChildElement(QStringLiteral("modules")).firstChildElement(QStringLiteral("module"));
        // The module entry describes the running executable: its path, its size in bytes, and its
        // file date in DOS format, which must not be -1.
        EXPECT_EQ(module.attribute(QStringLiteral("name")), QCoreApplication::applicationFilePath());
        EXPECT_EQ(module.attribute(QStringLiteral("size")).toLongLong(),
                  QFileInfo(QCoreApplication::applicationFilePath()).size());
        EXPECT_EQ(module.attribute(QStringLiteral("date")).toInt(),
                  FileDosDateTime(QCoreApplication::applicationFilePath()));
        EXPECT_NE(module.attribute(QStringLiteral("date")).toInt(), -1);
        const QDomElement e = root.firstChildElement(QStringLiteral("exception"));
        // The order is fixed. Comments are present because prompting is on by default, and empty
        // because the comments editor answered cancel.
        EXPECT_EQ(childNames(e),
                  (QStringList{QStringLiteral("message"), QStringLiteral("class"), QStringLiteral("datetime"),
                               QStringLiteral("datetime_text"), QStringLiteral("comments"), QStringLiteral("ole"),
                               QStringLiteral("screen")}));
        EXPECT_EQ(e.firstChildElement(QStringLiteral("class")).text(), QStringLiteral("EAdoOleException"));
        EXPECT_EQ(e.firstChildElement(QStringLiteral("message")).text(), error.message());
        EXPECT_TRUE(e.firstChildElement(QStringLiteral("comments")).text().isEmpty());
        const QDomElement ole = e.firstChildElement(QStringLiteral("ole"));
        EXPECT_EQ(ole.firstChildElement(QStringLiteral("source")).text(), QStringLiteral("PostgreSQL"));
        // The error code is written as a signed 32-bit number and comes out negative.
        EXPECT_EQ(ole.firstChildElement(QStringLiteral("error_code")).text(),
                  QString::number(qint32(error.errorCode())));
        EXPECT_LT(ole.firstChildElement(QStringLiteral("error_code")).text().toLongLong(), 0);
        // The screen is sent as Base64 text in a CDATA section. Decoded, it equals the captured
        // bytes and is an image the size of the primary screen.
        const QDomNode cdata = e.firstChildElement(QStringLiteral("screen")).firstChild();
        ASSERT_TRUE(cdata.isCDATASection());
        const QByteArray decoded = QByteArray::fromBase64(cdata.nodeValue().toLatin1());
        EXPECT_EQ(decoded, jpeg);
        const QImage image = QImage::fromData(decoded, "JPEG");
        EXPECT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QGuiApplication::primaryScreen()->geometry().size());
        EXPECT_FALSE(QString::fromLatin1(bytes).contains(password));
    }
    {
        SCOPED_TRACE("a sender that is not a component: only its class");
        // A collection is an object but not a component, so the sender gives only its class. With
        // prompting off and no screen bytes, the comments and screen elements are left out, and a
        // plain exception has no ole element.
        qv::Collection collection(TExceptionExclude::staticMetaObject, qv::Collection::factoryOf<TExceptionExclude>());
        h.manager.setPromptComments(false);
        const QDomDocument doc =
            parseReport(h.manager.BuildReport(&collection, qv::Exception(QStringLiteral("x")), {}));
        const QDomElement e = doc.documentElement().firstChildElement(QStringLiteral("exception"));
        EXPECT_EQ(childNames(e),
                  (QStringList{QStringLiteral("message"), QStringLiteral("class"), QStringLiteral("datetime"),
                               QStringLiteral("datetime_text"), QStringLiteral("sender")}));
        EXPECT_EQ(childNames(e.firstChildElement(QStringLiteral("sender"))), QStringList{QStringLiteral("class")});
        EXPECT_EQ(e.firstChildElement(QStringLiteral("sender")).text(), QStringLiteral("Collection"));
    }
    {
        SCOPED_TRACE("the failing query as sender: ado with parameters, the password masked, the errors kept");
        // With prompting on and the editor answering true, its lines go into the report, each
        // ended with CRLF, the last one included.
        h.manager.setPromptComments(true);
        h.manager.EditComments = [](QStringList &lines) {
            lines = {QStringLiteral("Открыл список"), QStringLiteral("и нажал")};
            return true;
        };
        const QByteArray bytes = h.manager.BuildReport(q.query, error, {});
        EXPECT_FALSE(QString::fromLatin1(bytes).contains(password));
        const QDomDocument doc = parseReport(bytes);
        const QDomElement e = doc.documentElement().firstChildElement(QStringLiteral("exception"));
        EXPECT_EQ(e.firstChildElement(QStringLiteral("comments")).text(),
                  QStringLiteral("Открыл список\r\nи нажал\r\n"));
        const QDomElement sender = e.firstChildElement(QStringLiteral("sender"));
        // A component sender gives its class, its name, its owner's name and, for a data set, an
        // ado element.
        EXPECT_EQ(childNames(sender), (QStringList{QStringLiteral("class"), QStringLiteral("name"),
                                                   QStringLiteral("owner"), QStringLiteral("ado")}));
        EXPECT_EQ(sender.firstChildElement(QStringLiteral("class")).text(), QStringLiteral("Query"));
        EXPECT_EQ(sender.firstChildElement(QStringLiteral("name")).text(), QStringLiteral("spFailing"));
        EXPECT_EQ(sender.firstChildElement(QStringLiteral("owner")).firstChildElement(QStringLiteral("name")).text(),
                  QStringLiteral("ReportTestForm"));
        const QDomElement ado = sender.firstChildElement(QStringLiteral("ado"));
        // The ado element holds the statement, the timeout, each parameter with its name, data
        // type and value, and the connection.
        EXPECT_EQ(childNames(ado), (QStringList{QStringLiteral("command"), QStringLiteral("timeout"),
                                                QStringLiteral("parameters"), QStringLiteral("connection")}));
        EXPECT_EQ(ado.firstChildElement(QStringLiteral("command")).text(), q.query->commandText());
        EXPECT_EQ(ado.firstChildElement(QStringLiteral("timeout")).text(), QString::number(q.query->commandTimeout()));
        const QDomElement param = ado.firstChildElement(QStringLiteral("parameters")).firstChildElement();
        EXPECT_EQ(param.tagName(), QStringLiteral("parameter"));
        EXPECT_EQ(param.attribute(QStringLiteral("name")), QStringLiteral("IdItem"));
        EXPECT_EQ(param.attribute(QStringLiteral("datatype")), QStringLiteral("ftInteger"));
        EXPECT_EQ(param.text(), QStringLiteral("42"));
        const QDomElement connection = ado.firstChildElement(QStringLiteral("connection"));
        // The connection element gives the connection string and the properties with the password
        // replaced by eight asterisks, followed by the connection's errors.
        EXPECT_EQ(childNames(connection),
                  (QStringList{QStringLiteral("connection"), QStringLiteral("properties"), QStringLiteral("errors")}));
        const QString text = connection.firstChildElement(QStringLiteral("connection")).text();
        EXPECT_TRUE(text.contains(QStringLiteral("Password=********"))) << text.toStdString();
        bool maskedProperty = false;
        // The loop keeps the answer for the last Password property found.
        for (QDomElement p = connection.firstChildElement(QStringLiteral("properties")).firstChildElement();
             !p.isNull(); p = p.nextSiblingElement())
            if (p.attribute(QStringLiteral("name")) == QStringLiteral("Password"))
                maskedProperty = p.text() == QStringLiteral("********");
        EXPECT_TRUE(maskedProperty);
        // Each connection error is one element with its SQL state, source, description, number and
        // native error. The number equals the code of the raised error.
        const QDomElement err = connection.firstChildElement(QStringLiteral("errors")).firstChildElement();
        EXPECT_EQ(err.attribute(QStringLiteral("sqlstate")), QStringLiteral("42P01"));
        EXPECT_EQ(err.attribute(QStringLiteral("source")), QStringLiteral("PostgreSQL"));
        EXPECT_TRUE(err.attribute(QStringLiteral("description")).contains(QStringLiteral("no_such_table_for_reports")));
        EXPECT_EQ(err.attribute(QStringLiteral("number")), QString::number(qint32(error.errorCode())));
        EXPECT_EQ(err.attribute(QStringLiteral("native_error")), QStringLiteral("0"));
    }
    {
        SCOPED_TRACE("the dialog's details name the statement and the connection's errors");
        BoxAnswers boxes;
        ManagerHarness d;
        d.manager.HandleException(nullptr, error);
        const QStringList lines = d.details.split(u'\n');
        // Four lines: a header, the failing statement, the error count, and each error numbered
        // from 1.
        ASSERT_EQ(lines.size(), 4) << d.details.toStdString();
        EXPECT_EQ(lines.at(0), QStringLiteral("Следующий запрос привел к ошибке:"));
        EXPECT_EQ(lines.at(1), q.query->commandText());
        EXPECT_EQ(lines.at(2), QStringLiteral("Всего ошибок: 1"));
        EXPECT_TRUE(lines.at(3).startsWith(QStringLiteral("1: "))) << lines.at(3).toStdString();
    }
}

TEST(ExceptionManager, SendingOrderAgainstLocalServers)
{
    QTemporaryDir mails;
    QTemporaryDir posts;
    // Each server is a local script that stores what it receives in the given folder; a port above
    // zero means it started.
    qvtest::LocalServer smtp(QStringLiteral(QVTEST_NET_DIR "/smtp_server.py"), {mails.path()});
    qvtest::LocalServer http(QStringLiteral(QVTEST_NET_DIR "/http_server.py"), {posts.path()});
    ASSERT_GT(smtp.port, 0);
    ASSERT_GT(http.port, 0);
    QTemporaryDir dir;
    // A plain file named blocked, so a report folder below it cannot be created and the file
    // destination fails.
    QFile blocker(dir.path() + QStringLiteral("/blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    BoxAnswers boxes;
    ManagerHarness h;
    // AutoSave with prompting off sends without asking, and a failing destination does not stop
    // the web service from being called.
    h.manager.setAutoSave(true);
    h.manager.setPromptComments(false);
    h.manager.SaveToFile().Active = true;
    h.manager.SaveToFile().Path = dir.path() + QStringLiteral("/blocked/reports");
    h.manager.SaveToWeb().Active = true;
    h.manager.SaveToWeb().Address = QStringLiteral("http://127.0.0.1:%1/Posterror.asmx").arg(http.port);
    h.manager.HandleException(nullptr, qv::Exception(QStringLiteral("Сбой")));
    {
        SCOPED_TRACE("a failing folder warns and the next destination still runs");
        // One warning box appears, with the common prefix and the failing path, and the web
        // service still receives its first post.
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.kinds.at(0), MessageBoxKind::Warning);
        EXPECT_TRUE(boxes.texts.at(0).startsWith(QStringLiteral("Не удалось отправить отчет об ошибке:\n")));
        EXPECT_TRUE(boxes.texts.at(0).contains(QStringLiteral("blocked"))) << boxes.texts.at(0).toStdString();
        EXPECT_TRUE(QFile::exists(posts.path() + QStringLiteral("/post1.body")));
    }
    {
        SCOPED_TRACE("mail refused: the warning, and the web service is not called");
        boxes.texts.clear();
        // The file destination is switched off and mail is switched on. The mail server refuses
        // this address, which gives the warning, and no second post is made.
        h.manager.SaveToFile().Active = false;
        h.manager.SaveToMail().Active = true;
        h.manager.SaveToMail().Host = QStringLiteral("127.0.0.1");
        h.manager.SaveToMail().Port = smtp.port;
        h.manager.SaveToMail().Address = QStringLiteral("refuse@example.test");
        h.manager.HandleException(nullptr, qv::Exception(QStringLiteral("Сбой")));
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts.at(0).startsWith(QStringLiteral("Не удалось отправить отчет об ошибке:\n")));
        EXPECT_FALSE(QFile::exists(posts.path() + QStringLiteral("/post2.body")));
    }
    {
        SCOPED_TRACE("mail accepted: one message with the report, then the web service");
        boxes.texts.clear();
        // Two addresses separated by a comma go into one message whose data starts with the
        // report's XML declaration, and the web service is called after it.
        h.manager.SaveToMail().Address = QStringLiteral("first@example.test, second@example.test");
        h.manager.HandleException(nullptr, qv::Exception(QStringLiteral("Сбой")));
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
        QFile data(mails.path() + QStringLiteral("/msg1.data"));
        ASSERT_TRUE(data.open(QIODevice::ReadOnly));
        EXPECT_TRUE(data.readAll().startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"));
        EXPECT_TRUE(QFile::exists(posts.path() + QStringLiteral("/post2.body")));
    }
}

TEST(ExceptionManager, StoredOptionsRoundTrip)
{
    // The key is removed first so the test starts with nothing stored.
    qv::Registry().deleteKey(ReportOptionsKey + QStringLiteral("\\ExceptionManager1"));
    {
        // Options never saved: the defaults stay and the settings get no key of the manager.
        TExceptionManager fresh;
        fresh.setName(QStringLiteral("ExceptionManager1"));
        fresh.setOptionsRegKey(ReportOptionsKey);
        // Loading with nothing stored keeps PromptComments on and AutoSave off, and reading does
        // not create the manager's key.
        fresh.LoadOptions();
        EXPECT_TRUE(fresh.PromptComments());
        EXPECT_FALSE(fresh.AutoSave());
        EXPECT_FALSE(qv::Registry().keyExists(ReportOptionsKey + QStringLiteral("\\ExceptionManager1")));
    }
    TExceptionManager saved;
    saved.setName(QStringLiteral("ExceptionManager1"));
    saved.setOptionsRegKey(ReportOptionsKey);
    saved.setAutoSave(true);
    saved.setPromptComments(false);
    saved.SaveToFile().Active = true;
    saved.SaveToFile().Path = QStringLiteral("$APPDIR\\reports");
    saved.SaveToFtp().Host = QStringLiteral("ftp.example.test");
    saved.SaveToFtp().Port = 2121;
    saved.SaveToFtp().Username = QStringLiteral("reporter");
    saved.SaveToFtp().Password = QStringLiteral("Секрет;1");
    // The proxy settings are given in aggregate order, starting with the proxy type, the host and
    // the port.
    saved.SaveToFtp().ProxySettings = {8, QStringLiteral("proxy.example.test"), 3128, QStringLiteral("pu"),
                                       QStringLiteral("Прокси")};
    saved.SaveToMail().Active = true;
    saved.SaveToMail().Host = QStringLiteral("smtp.example.test");
    saved.SaveToMail().Port = 587;
    saved.SaveToMail().Address = QStringLiteral("a@example.test, b@example.test");
    saved.SaveToWeb().Address = QStringLiteral("http://127.0.0.1/Posterror.asmx");
    saved.SaveOptions();

    qv::Registry reg;
    ASSERT_TRUE(reg.openKey(ReportOptionsKey + QStringLiteral("\\ExceptionManager1"), false));
    // Flags are stored as the strings 1 and 0, and ports as decimal text.
    EXPECT_EQ(reg.readString(QStringLiteral("AutoSave")), QStringLiteral("1"));
    EXPECT_EQ(reg.readString(QStringLiteral("PromptComments")), QStringLiteral("0"));
    EXPECT_EQ(reg.readString(QStringLiteral("Mail.Port")), QStringLiteral("587"));
    // The FTP password is stored scrambled and UnscrambleText gives the original back; the proxy
    // password is not stored as typed either.
    const QString stored = reg.readString(QStringLiteral("Ftp.Password"));
    EXPECT_NE(stored, QStringLiteral("Секрет;1"));
    EXPECT_EQ(UnscrambleText(stored), QStringLiteral("Секрет;1"));
    EXPECT_NE(reg.readString(QStringLiteral("Ftp.Proxy.Password")), QStringLiteral("Прокси"));

    TExceptionManager loaded;
    loaded.setName(QStringLiteral("ExceptionManager1"));
    loaded.setOptionsRegKey(ReportOptionsKey);
    loaded.LoadOptions();
    EXPECT_TRUE(loaded.AutoSave());
    EXPECT_FALSE(loaded.PromptComments());
    EXPECT_TRUE(loaded.SaveToFile().Active);
    EXPECT_EQ(loaded.SaveToFile().Path, saved.SaveToFile().Path);
    EXPECT_EQ(loaded.SaveToFtp().Host, saved.SaveToFtp().Host);
    EXPECT_EQ(loaded.SaveToFtp().Port, 2121);
    EXPECT_EQ(loaded.SaveToFtp().Username, saved.SaveToFtp().Username);
    EXPECT_EQ(loaded.SaveToFtp().Password, QStringLiteral("Секрет;1"));
    EXPECT_TRUE(loaded.SaveToFtp().ProxySettings == saved.SaveToFtp().ProxySettings);
    EXPECT_TRUE(loaded.SaveToMail().Active);
    EXPECT_EQ(loaded.SaveToMail().Port, 587);
    EXPECT_EQ(loaded.SaveToMail().Address, saved.SaveToMail().Address);
    // The web destination was never switched on, so it loads as off while its address is kept.
    EXPECT_FALSE(loaded.SaveToWeb().Active);
    EXPECT_EQ(loaded.SaveToWeb().Address, saved.SaveToWeb().Address);

    // A port that is no number, and a missing value, leave the current value.
    reg.writeString(QStringLiteral("Mail.Port"), QStringLiteral("пятьсот"));
    // Without a stored Ftp.Host, loading leaves the host set just before it.
    reg.deleteValue(QStringLiteral("Ftp.Host"));
    reg.closeKey();
    loaded.SaveToFtp().Host = QStringLiteral("kept.example.test");
    loaded.LoadOptions();
    EXPECT_EQ(loaded.SaveToMail().Port, 587);
    EXPECT_EQ(loaded.SaveToFtp().Host, QStringLiteral("kept.example.test"));

    // Without a key nothing is read or written.
    TExceptionManager keyless;
    keyless.setName(QStringLiteral("ExceptionManager1"));
    keyless.LoadOptions();
    EXPECT_FALSE(keyless.AutoSave());
}

TEST(ExceptionManager, OptionsFrameAndProxyDialog)
{
    QObject notManager;
    try {
        // The frame accepts only a TExceptionManager as owner and throws this message for anything
        // else.
        TfrmExceptionOptions frame(&notManager);
        FAIL() << "another owner must be refused";
    } catch (const qv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Owner должен быть TExceptionManager"));
    }

    TExceptionManager manager;
    manager.setName(QStringLiteral("ExceptionManager1"));
    manager.setOptionsRegKey(ReportOptionsKey);
    manager.SaveToFtp().Active = true;
    manager.SaveToFtp().Host = QStringLiteral("ftp.example.test");
    manager.SaveToFile().Path = QStringLiteral("$APPDIR\\ERROR.LOG");
    // The frame is filled from the manager: the FTP host is copied, the mail port shows 25 as its
    // default, and the ports are limited to 0 through 65535.
    std::unique_ptr<TfrmExceptionOptions> frame(manager.CreateOptionsFrame());
    EXPECT_EQ(frame->size(), QSize(323, 234));
    EXPECT_EQ(frame->FtpHost->text(), QStringLiteral("ftp.example.test"));
    EXPECT_EQ(frame->MailPort->value(), 25);
    EXPECT_EQ(frame->FtpPort->maximum(), 65535);
    EXPECT_EQ(frame->FtpPort->minimum(), 0);

    struct Tab {
        const char *name;
        QCheckBox *use;
        QList<QWidget *> fields;
    };
    const Tab tabs[] = {
        {"Интернет", frame->aWeb, {frame->WebAddress}},
        {"Почта", frame->aMail, {frame->MailHost, frame->MailPort, frame->MailAddress}},
        {"FTP", frame->aFtp, {frame->FtpHost, frame->FtpPort, frame->FtpUser, frame->FtpPassword, frame->bProxy}},
        {"Файл", frame->aFile, {frame->FilePath, frame->FileBrowse}},
    };
    frame->show();
    // Every tab can be seen at once.
    EXPECT_LE(frame->PageControl1->tabBar()->sizeHint().width(), frame->PageControl1->width());
    for (int i = 0; i < 4; ++i) {
        const Tab &t = tabs[i];
        SCOPED_TRACE(t.name);
        EXPECT_EQ(frame->PageControl1->tabText(i), QString::fromUtf8(t.name));
        EXPECT_FALSE(frame->PageControl1->tabIcon(i).isNull());
        // Clicking flips the checkbox, and the fields must follow it. The first click gives the
        // opposite of the current state, and the second click restores it.
        for (bool on : {!t.use->isChecked(), t.use->isChecked()}) {
            t.use->click();
            for (QWidget *w : t.fields)
                EXPECT_EQ(w->isEnabled(), on) << w->objectName().toStdString();
        }
        // Shown switched on.
        if (!t.use->isChecked())
            t.use->click();
        frame->PageControl1->setCurrentIndex(i);
        qvtest::saveScreenshot(frame.get(), QStringLiteral("exception_options_tab%1").arg(i + 1));
    }

    // The proxy dialog: "Нет" disables the fields; OK copies the values back, Cancel keeps them.
    frame->ExecProxyDialog = [](TfrmSetProxy &dialog) {
        EXPECT_EQ(dialog.ProxyType->count(), 9);
        EXPECT_EQ(dialog.ProxyType->currentIndex(), 0);
        for (QWidget *w : {static_cast<QWidget *>(dialog.FtpHost), static_cast<QWidget *>(dialog.FtpPort),
                           static_cast<QWidget *>(dialog.FtpUser), static_cast<QWidget *>(dialog.FtpPassword)})
            EXPECT_FALSE(w->isEnabled());
        dialog.ProxyType->setCurrentIndex(3);
        EXPECT_TRUE(dialog.FtpHost->isEnabled());
        EXPECT_TRUE(dialog.FtpPassword->isEnabled());
        dialog.FtpHost->setText(QStringLiteral("proxy.example.test"));
        dialog.FtpPort->setValue(8021);
        dialog.show();
        qvtest::saveScreenshot(&dialog, QStringLiteral("exception_proxy_dialog"));
        // Accepting copies the dialog's type, host and port into the frame's proxy settings.
        return int(QDialog::Accepted);
    };
    frame->bProxy->click();
    EXPECT_EQ(frame->ProxySettings.ProxyType, 3);
    EXPECT_EQ(frame->ProxySettings.Host, QStringLiteral("proxy.example.test"));
    EXPECT_EQ(frame->ProxySettings.Port, 8021);
    // After a rejected dialog the frame keeps type 3, even though the dialog was switched back to
    // the first type.
    frame->ExecProxyDialog = [](TfrmSetProxy &dialog) {
        EXPECT_EQ(dialog.ProxyType->currentIndex(), 3);
        dialog.ProxyType->setCurrentIndex(0);
        EXPECT_FALSE(dialog.FtpHost->isEnabled());
        return int(QDialog::Rejected);
    };
    frame->bProxy->click();
    EXPECT_EQ(frame->ProxySettings.ProxyType, 3);

    // Apply copies everything into the manager; the proxy only through the frame's copy.
    frame->MailPort->setValue(587);
    frame->aMail->setChecked(true);
    frame->AutoSave->setChecked(true);
    // Before Apply the manager still has no proxy type, because the proxy dialog wrote only to the
    // frame's copy.
    EXPECT_EQ(manager.SaveToFtp().ProxySettings.ProxyType, 0);
    // Apply copies the mail port and switch, AutoSave and the frame's proxy settings into the
    // manager.
    frame->Apply();
    EXPECT_EQ(manager.SaveToMail().Port, 587);
    EXPECT_TRUE(manager.SaveToMail().Active);
    EXPECT_TRUE(manager.AutoSave());
    EXPECT_EQ(manager.SaveToFtp().ProxySettings.ProxyType, 3);
    EXPECT_EQ(manager.SaveToFtp().ProxySettings.Port, 8021);
}

TEST_F(ShellTest, ErrorReportsMenuOpensTheOptionsAndOkStoresThem)
{
    TMainActions &a = *form->Actions;
    // The main window's manager comes with three excludes, a file path under $APPDIR and no
    // destination switched on, and it is active.
    ASSERT_NE(form->ExceptionManager1, nullptr);
    EXPECT_TRUE(a.aErrorReports->isEnabled());
    EXPECT_EQ(form->ExceptionManager1->Excludes()->count(), 3);
    EXPECT_EQ(form->ExceptionManager1->SaveToFile().Path, QStringLiteral("$APPDIR\\ERROR.LOG"));
    EXPECT_FALSE(form->ExceptionManager1->HasActiveTarget());
    EXPECT_TRUE(form->ExceptionManager1->Active());

    // The window's own handler replaced the manager's: an unhandled error gets the standard box.
    boxes.texts.clear();
    TApplication::HandleException(qv::Exception(QStringLiteral("Необработанная ошибка")));
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Необработанная ошибка")});

    QString caption;
    // The options dialog is the frame's size plus 30 pixels of height. The function switches the
    // file destination on, sets a new path and accepts.
    form->ExceptionManager1->ExecOptionsDialog = [&caption](QDialog &dialog, TfrmExceptionOptions &frame) {
        caption = dialog.windowTitle();
        EXPECT_EQ(dialog.size(), QSize(frame.width(), frame.height() + 30));
        dialog.show();
        qvtest::saveScreenshot(&dialog, QStringLiteral("exception_options_dialog"));
        frame.aFile->click();
        frame.FilePath->setText(QStringLiteral("/tmp/qv-reports"));
        return int(QDialog::Accepted);
    };
    // Accepting applies the frame to the manager and stores the options under the manager's key.
    a.aErrorReports->trigger();
    EXPECT_EQ(caption, QStringLiteral("Отправка отчетов об ошибках"));
    EXPECT_TRUE(form->ExceptionManager1->SaveToFile().Active);
    qv::Registry reg;
    ASSERT_TRUE(reg.openKey(ReportOptionsKey + QStringLiteral("\\ExceptionManager1"), false));
    EXPECT_EQ(reg.readString(QStringLiteral("File.Active")), QStringLiteral("1"));
    EXPECT_EQ(reg.readString(QStringLiteral("File.Path")), QStringLiteral("/tmp/qv-reports"));
    reg.closeKey();

    // Cancel changes nothing.
    form->ExceptionManager1->ExecOptionsDialog = [](QDialog &, TfrmExceptionOptions &frame) {
        frame.aFile->click();
        return int(QDialog::Rejected);
    };
    a.aErrorReports->trigger();
    EXPECT_TRUE(form->ExceptionManager1->SaveToFile().Active);

    // A new window reads the stored options.
    restart();
    EXPECT_TRUE(form->ExceptionManager1->SaveToFile().Active);
    EXPECT_EQ(form->ExceptionManager1->SaveToFile().Path, QStringLiteral("/tmp/qv-reports"));
}

// The FTP password of the error reports, saved through "Отчеты об ошибках..." into a settings file that
// others may read: the file is first made its owner's only, and the user is told so, as for the
// connection password.
TEST_F(ShellTest, AnFtpPasswordSavedNarrowsASettingsFileOthersMayRead)
{
    // The settings are flushed first so the file exists on disk before its permissions are
    // changed.
    const QString file = qv::Registry::fileName();
    qv::Registry().flush();
    ASSERT_TRUE(QFileInfo::exists(file));
    // Before the options are saved, group and others may read the file.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
    form->ExceptionManager1->ExecOptionsDialog = [](QDialog &, TfrmExceptionOptions &frame) {
        // The click toggles, so it is made only while FTP is still off.
        if (!frame.aFtp->isChecked())
            frame.aFtp->click();
        frame.FtpHost->setText(QStringLiteral("127.0.0.1"));
        frame.FtpUser->setText(QStringLiteral("rep"));
        frame.FtpPassword->setText(QStringLiteral("FtpSecret9"));
        return int(QDialog::Accepted);
    };
    boxes.texts.clear();
    form->Actions->aErrorReports->trigger();

    // After saving, no group or other permission bit remains set.
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // Exactly one box is shown, and it names the file by its native path.
    ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(u'\n').toStdString();
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Файл настроек %1 был доступен другим пользователям.")
                                              .arg(QDir::toNativeSeparators(file))))
        << boxes.texts[0].toStdString();
    qv::Registry reg;
    ASSERT_TRUE(reg.openKey(ReportOptionsKey + QStringLiteral("\\ExceptionManager1"), false));
    // The stored password is the scrambled form of the one typed.
    EXPECT_EQ(UnscrambleText(reg.readString(QStringLiteral("Ftp.Password"))), QStringLiteral("FtpSecret9"));
}
