/*
 * Turns unhandled exceptions into the error dialog and, when any destination is switched on, into
 * an XML report handed to the file, FTP, mail and web destinations. setActive installs a small
 * hook holding this manager as the application's handler. Each exception it forwards goes through
 * HandleException, which checks the exclusions, takes a screenshot, fills the dialog's details
 * and, on send or AutoSave, calls BuildAndSendReport, which gets the document from BuildReport.
 * The four std::function members stand between the manager and every modal window or screen grab.
 * LoadOptions and SaveOptions share one table of option names and member pointers from
 * storedOptions.
 */
#include "shell/errors/texceptionmanager.h"

#include "platform/core/exception.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/connection/eadooleexception.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/servererror.h"
#include "platform/data/datasets/sqldataset.h"
#include "platform/net/soapcodec.h"
#include "platform/registry/registry.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/ui/uihelpers.h"
#include "qel_common/util/scrambler.h"
#include "qel_common/util/utils.h"
#include "shell/main/tapplication.h"
#include "shell/errors/texceptiondlg.h"
#include "shell/errors/texceptionreport.h"
#include "shell/errors/tfrmexceptionoptions.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

// ---- TExceptionExclude ----------------------------------------------------------------------------------

TExceptionExclude::TExceptionExclude(qv::Collection *collection) : qv::CollectionItem(collection) {}

TExceptionExclude::~TExceptionExclude() = default;

void TExceptionExclude::setMessages(const QStringList &lines)
{
    m_messages = lines;
    changed();
}

void TExceptionExclude::setExceptionClass(const QString &name)
{
    m_class = name;
    setObjectName(name);
    changed();
}

// Only an exact class name can match. An empty list matches every message of that class, but a
// list of only empty lines matches none, since empty lines are skipped. For messages {"",
// "timeout"}, "Connection timeout" matches and "Access denied" does not. The test is a plain
// substring search, not a pattern.
bool TExceptionExclude::Matches(const QString &ClassName, const QString &Message) const
{
    if (m_class != ClassName)
        return false;
    if (m_messages.isEmpty())
        return true;
    for (const QString &line : m_messages)
        if (!line.isEmpty() && Message.contains(line, Qt::CaseSensitive))
            return true;
    return false;
}

// ---- TExceptionManager ----------------------------------------------------------------------------------

namespace {

// The application's exception handler while the manager is active; recognisable, so that only the
// manager's own handler is taken away again.
struct TExceptionManagerHook {
    // The manager the handler forwards to; setActive compares it with this to recognise its own
    // hook.
    TExceptionManager *manager;
    // The application's handler gives no sender, so reports made through it carry no sender
    // element.
    void operator()(const std::exception &e) const { manager->HandleException(nullptr, e); }
};

QString exceptionManagerText(const std::exception &e)
{
    return qv::exceptionText(e);
}

} // namespace

// Each hook gets its working default here; a caller that replaces one, as tests do, takes over
// what the manager shows or captures. An emptied EditComments makes AskReportComments return an
// empty text, but the other three are called without a check, so they must not be left empty.
TExceptionManager::TExceptionManager(qv::Component *owner)
    : qv::Component(owner), m_excludes(new qv::Collection(TExceptionExclude::staticMetaObject,
                                                          qv::Collection::factoryOf<TExceptionExclude>(), this))
{
    ExecExceptionDialog = [](TExceptionDlg &dialog) { return dialog.exec(); };
    ExecOptionsDialog = [](QDialog &dialog, TfrmExceptionOptions &) { return dialog.exec(); };
    EditComments = [](QStringList &lines) {
        return EditTextDialog(
            QCoreApplication::translate("TExceptionManager", "Введите комментарии к отчету об ошибке"), lines, false,
            0);
    };
    CaptureScreen = [] { return CaptureScreenJpeg(); };
}

TExceptionManager::~TExceptionManager()
{
    // The installed hook holds a raw pointer to this manager, so it is taken away before the
    // manager is gone.
    setActive(false);
}

void TExceptionManager::setActive(bool on)
{
    // While designing only the flag changes. Turning on installs a new hook each time, replacing
    // whatever handler was there; turning off touches the handler only when the manager was
    // active.
    if (!isDesigning()) {
        if (on) {
            TApplication::SetExceptionHandler(TExceptionManagerHook{this});
        } else if (m_active) {
            // The current handler is taken out and inspected. If it is this manager's hook it
            // stays removed; otherwise, as when another component installed its own handler later,
            // it is put back unchanged.
            TApplication::ExceptionHandler previous = TApplication::SetExceptionHandler({});
            const auto *hook = previous.target<TExceptionManagerHook>();
            if (hook == nullptr || hook->manager != this)
                TApplication::SetExceptionHandler(std::move(previous));
        }
    }
    m_active = on;
}

TExceptionExclude *TExceptionManager::AddExclude(const QString &exceptionClass, const QStringList &messages)
{
    // add creates the item through the collection's TExceptionExclude factory, which is what makes
    // this cast hold; the class is set before the messages.
    auto *item = static_cast<TExceptionExclude *>(m_excludes->add());
    item->setExceptionClass(exceptionClass);
    item->setMessages(messages);
    return item;
}

bool TExceptionManager::HasActiveTarget() const
{
    return m_file.Active || m_ftp.Active || m_web.Active || m_mail.Active;
}

void TExceptionManager::HandleException(QObject *Sender, const std::exception &E)
{
    // The silent abort is an intended interruption and shows nothing at all.
    if (dynamic_cast<const qv::data::SilentAbort *>(&E) != nullptr)
        return;
    const QString className = qv::exceptionClassName(E);
    const QString message = exceptionManagerText(E);
    // Exclusions are tried in collection order. The first match sends the exception to the
    // application's standard box, and no dialog, screenshot or report follows.
    for (qv::CollectionItem *item : m_excludes->items()) {
        if (static_cast<TExceptionExclude *>(item)->Matches(className, message)) {
            TApplication::ShowException(E);
            return;
        }
    }
    // For a SOAP fault the last request is stored as the failed one before anything reads it: the
    // details box below and the report's last_request element both take it from FailedSoapRequest.
    const auto *fault = dynamic_cast<const qv::SoapFaultException *>(&E);
    if (fault != nullptr)
        qv::SetFailedSoapRequest(qv::LastSoapRequest());

    QByteArray screenshot;
    // The screenshot is taken before the error dialog opens, so it shows the windows as they were
    // when the error came, and only when a report could be sent. A failed capture only leaves the
    // screenshot empty, which keeps the screen element out of the report.
    if (HasActiveTarget()) {
        try {
            screenshot = CaptureScreen();
        } catch (...) {
            screenshot.clear();
        }
    }

    // The dialog is parented to the active window if there is one; the unique_ptr frees it on
    // every path.
    auto dialog = std::make_unique<TExceptionDlg>(qobject_cast<QWidget *>(QApplication::activeWindow()));
    dialog->SetMessage(message);
    const QString failedRequest = QCoreApplication::translate("TExceptionManager", "Следующий запрос привел к ошибке:");
    // The details box gets the first of these that applies. For a SOAP fault it is the failed
    // request. For a server error whose data set can be found, it is the command text plus the
    // connection's errors numbered from 1: two errors give a line with the total 2, then lines
    // starting "1: " and "2: ". Otherwise it is just the exception class name. Lines are joined
    // with CR LF.
    if (fault != nullptr) {
        dialog->Memo1->setPlainText(failedRequest + QStringLiteral("\r\n") + qv::FailedSoapRequest());
    } else if (qv::data::SqlDataSet *dataSet =
                   dynamic_cast<const qv::data::ServerError *>(&E) != nullptr ? FindErrorDataSet(E, Sender) : nullptr) {
        QStringList lines{failedRequest, dataSet->commandText()};
        if (qv::data::Connection *c = dataSet->connection(); c != nullptr && !c->errors().isEmpty()) {
            lines.append(QCoreApplication::translate("TExceptionManager", "Всего ошибок: ") +
                         QString::number(c->errors().size()));
            for (int i = 0; i < c->errors().size(); ++i)
                lines.append(QString::number(i + 1) + QStringLiteral(": ") + c->errors().at(i).description);
        }
        dialog->Memo1->setPlainText(lines.join(QStringLiteral("\r\n")));
    } else {
        dialog->Memo1->setPlainText(className);
    }
    // With AutoSave the report is sent whatever button closes the dialog, so the send button is
    // hidden; without an active destination there is nothing to send to.
    dialog->SetSendVisible(HasActiveTarget() && !m_autoSave);

    const int result = ExecExceptionDialog(*dialog);
    // The dialog is freed before the report is built, so the comments editor opened by BuildReport
    // does not appear over it.
    dialog.reset();
    // The report is sent when the user chose send or AutoSave is on, and only while a destination
    // is active. A failure that is a std::exception becomes a warning, so the handler itself does
    // not throw; the original error has already been shown.
    if ((result == QDialog::Accepted || m_autoSave) && HasActiveTarget()) {
        try {
            BuildAndSendReport(Sender, E, screenshot);
        } catch (const std::exception &e) {
            ShowWarning(QCoreApplication::translate("TExceptionManager", "Не удалось отправить отчет об ошибке:") +
                        u'\n' + exceptionManagerText(e));
        }
    }
}

QByteArray TExceptionManager::BuildReport(QObject *Sender, const std::exception &E, const QByteArray &Screenshot)
{
    // Moment is not set here, so the report's time is whatever TExceptionReportInput starts with.
    TExceptionReportInput input;
    input.Sender = Sender;
    input.DataSet = FindErrorDataSet(E, Sender);
    input.WithComments = m_promptComments;
    // The comments element is written whenever PromptComments is on, and is empty when the user
    // cancels the editor.
    if (m_promptComments)
        input.Comments = AskReportComments();
    input.Screenshot = Screenshot;
    return WriteExceptionReport(E, input);
}

void TExceptionManager::BuildAndSendReport(QObject *Sender, const std::exception &E, const QByteArray &Screenshot)
{
    // The report is built once, and the same bytes go to every destination.
    const QByteArray report = BuildReport(Sender, E, Screenshot);
    // A report file that cannot be written must not keep the report from the other destinations; its
    // failure is shown once they have run.
    std::unique_ptr<qv::ReportFileException> fileFailure;
    // Only a ReportFileException from the file destination is deferred; any other exception from
    // it leaves the method at once.
    if (m_file.Active) {
        try {
            m_file.Send(report);
        } catch (const qv::ReportFileException &e) {
            fileFailure = std::make_unique<qv::ReportFileException>(e);
        }
    }
    // FTP, mail and web follow in this fixed order. An exception from any of them propagates at
    // once and skips the rest, and a stored file failure is then not raised.
    for (qv::TExceptionSendKind *destination :
         {static_cast<qv::TExceptionSendKind *>(&m_ftp), static_cast<qv::TExceptionSendKind *>(&m_mail),
          static_cast<qv::TExceptionSendKind *>(&m_web)})
        if (destination->Active)
            destination->Send(report);
    // The stored copy is raised once the others have run, so HandleException shows it as a send
    // warning.
    if (fileFailure)
        throw qv::ReportFileException(*fileFailure);
}

// The canvas has the primary screen's size and starts black. Each visible top-level window of this
// program, except desktop and tooltip windows, is grabbed and painted at its position relative to
// the screen's origin. With the screen at (1920, 0), a window at (2000, 100) lands at (80, 100);
// windows on other screens fall partly or wholly outside the canvas. Windows of other programs
// never appear in the picture.
QByteArray TExceptionManager::CaptureScreenJpeg()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        throw qv::Exception(QCoreApplication::translate("TExceptionManager", "Нет экрана для снимка"));
    const QRect area = screen->geometry();
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        // The painter is scoped so it has finished with the image before the image is saved.
        QPainter painter(&image);
        for (QWidget *w : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = w->windowType();
            if (!w->isVisible() || type == Qt::Desktop || type == Qt::ToolTip)
                continue;
            painter.drawPixmap(w->geometry().topLeft() - area.topLeft(), w->grab());
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed encoding throws, which HandleException turns into an empty screenshot.
    if (!image.save(&buffer, "JPEG", 90))
        throw qv::Exception(
            QCoreApplication::translate("TExceptionManager", "Не удалось записать снимок экрана в JPEG"));
    return bytes;
}

QString TExceptionManager::AskReportComments()
{
    QStringList lines;
    // No editor, or a cancelled one, gives an empty text. Each line ends with CR LF, the last one
    // included: {"a", "b"} gives "a\r\nb\r\n".
    if (!EditComments || !EditComments(lines))
        return QString();
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

QString TExceptionManager::GetProgramFileName() const
{
    return qv::TExceptionReportHost::GetProgramFileName();
}

QString TExceptionManager::GetClientComputerName() const
{
    return GetComputerNameText();
}

// A component being destroyed gives nullptr, so its half-torn-down state is not read. Otherwise
// the result is C itself if it is an SQL data set, a field's data set when that is an SQL one, or
// else C's parent if that is an SQL data set; nothing further up is searched.
qv::data::SqlDataSet *TExceptionManager::ADODataSetOf(QObject *C)
{
    if (C == nullptr)
        return nullptr;
    if (auto *component = qobject_cast<qv::Component *>(C); component != nullptr && component->isDestroying())
        return nullptr;
    if (auto *dataSet = qobject_cast<qv::data::SqlDataSet *>(C))
        return dataSet;
    if (auto *field = qobject_cast<qv::data::Field *>(C))
        return qobject_cast<qv::data::SqlDataSet *>(field->dataSet());
    return qobject_cast<qv::data::SqlDataSet *>(C->parent());
}

qv::data::SqlDataSet *TExceptionManager::FindErrorDataSet(const std::exception &E, QObject *Sender)
{
    qv::data::SqlDataSet *found = nullptr;
    // The component named by an ADO exception wins over the sender; when it yields no data set,
    // the sender is tried.
    if (const auto *ado = dynamic_cast<const qv::data::EAdoOleException *>(&E))
        found = ADODataSetOf(ado->Component());
    return found != nullptr ? found : ADODataSetOf(Sender);
}

// ---- stored options -------------------------------------------------------------------------------------

void TExceptionManager::loaded()
{
    // Stored options are read once the component's own loading is done, so they override the
    // loaded property values; in design mode nothing is read.
    qv::Component::loaded();
    if (!isDesigning())
        LoadOptions();
}

QString TExceptionManager::optionsKey() const
{
    // With the key "Software\App" and the name "ErrorManager1" the result is
    // "Software\App\ErrorManager1"; a key that already ends in a backslash gets no second one.
    QString key = m_optionsRegKey;
    if (!key.endsWith(u'\\'))
        key += u'\\';
    return key + name();
}

// One entry of the option table: the value name, how its text is converted, and an untyped pointer
// to the member it fills or writes. The kind must match the member's real type, since load and
// save cast on the kind alone.
struct TExceptionManager::StoredOption {
    enum Kind { Flag, Number, Text, Password };
    const char *name;
    Kind kind;
    void *value; // bool, int or QString, as kind says
};

// The table is built fresh on each call from this object's members, so its pointers are valid only
// while this manager lives. An option added here is both read and written.
std::vector<TExceptionManager::StoredOption> TExceptionManager::storedOptions()
{
    using O = StoredOption;
    qv::TFtpProxySettings &proxy = m_ftp.ProxySettings;
    return {{"AutoSave", O::Flag, &m_autoSave},
            {"PromptComments", O::Flag, &m_promptComments},
            {"File.Active", O::Flag, &m_file.Active},
            {"Ftp.Active", O::Flag, &m_ftp.Active},
            {"Web.Active", O::Flag, &m_web.Active},
            {"Mail.Active", O::Flag, &m_mail.Active},
            {"File.Path", O::Text, &m_file.Path},
            {"Ftp.Host", O::Text, &m_ftp.Host},
            {"Ftp.Password", O::Password, &m_ftp.Password},
            {"Ftp.Port", O::Number, &m_ftp.Port},
            {"Ftp.UserName", O::Text, &m_ftp.Username},
            {"Ftp.Proxy.Type", O::Number, &proxy.ProxyType},
            {"Ftp.Proxy.Host", O::Text, &proxy.Host},
            {"Ftp.Proxy.Password", O::Password, &proxy.Password},
            {"Ftp.Proxy.Port", O::Number, &proxy.Port},
            {"Ftp.Proxy.UserName", O::Text, &proxy.UserName},
            {"Mail.Host", O::Text, &m_mail.Host},
            {"Mail.Port", O::Number, &m_mail.Port},
            {"Mail.Address", O::Text, &m_mail.Address},
            {"Web.Address", O::Text, &m_web.Address}};
}

void TExceptionManager::LoadOptions()
{
    // Without OptionsRegKey, options are neither read nor written.
    if (m_optionsRegKey.isEmpty())
        return;
    qv::Registry reg;
    // Options never saved leave the current values; the key is not made here, so that reading them at
    // start-up never writes the settings file.
    if (!reg.openKey(optionsKey(), false))
        return;
    // A missing value, or a number that does not parse, leaves the current value.
    for (const StoredOption &o : storedOptions()) {
        const QString key = QString::fromLatin1(o.name);
        if (!reg.valueExists(key))
            continue;
        const QString text = reg.readString(key);
        switch (o.kind) {
        // Any text but "0" after trimming reads as true: "1", "true" and even an empty value all
        // switch the flag on.
        case StoredOption::Flag:
            *static_cast<bool *>(o.value) = text.trimmed() != QLatin1String("0");
            break;
        // " 8080 " reads as 8080; "abc" fails to parse and keeps the current value.
        case StoredOption::Number: {
            bool ok = false;
            const int number = text.trimmed().toInt(&ok);
            if (ok)
                *static_cast<int *>(o.value) = number;
            break;
        }
        // Text values are taken untrimmed.
        case StoredOption::Text:
            *static_cast<QString *>(o.value) = text;
            break;
        case StoredOption::Password:
            *static_cast<QString *>(o.value) = UnscrambleText(text);
            break;
        }
    }
    reg.closeKey();
}

void TExceptionManager::SaveOptions()
{
    // This is the same guard as in LoadOptions, but here the key is created when missing. A key
    // that cannot be opened saves nothing and shows no notice.
    if (m_optionsRegKey.isEmpty())
        return;
    qv::Registry reg;
    if (!reg.openKey(optionsKey(), true))
        return;
    for (const StoredOption &o : storedOptions()) {
        QString text;
        switch (o.kind) {
        case StoredOption::Flag:
            // Flags are written as "1" or "0", which LoadOptions reads back.
            text = *static_cast<bool *>(o.value) ? QStringLiteral("1") : QStringLiteral("0");
            break;
        case StoredOption::Number:
            text = QString::number(*static_cast<int *>(o.value));
            break;
        case StoredOption::Text:
            text = *static_cast<QString *>(o.value);
            break;
        case StoredOption::Password:
            // An empty password is not written as a secret; it falls through to an ordinary string
            // value.
            text = ScrambleText(*static_cast<QString *>(o.value));
            // A password, though scrambled, goes only into a file that nobody else may read.
            if (!static_cast<QString *>(o.value)->isEmpty()) {
                reg.writeSecret(QString::fromLatin1(o.name), text);
                continue;
            }
            break;
        }
        reg.writeString(QString::fromLatin1(o.name), text);
    }
    reg.closeKey();
    // Registry reports a permission problem as a notice text, shown once after all values are
    // written; an empty notice means there is nothing to show.
    if (const QString notice = qv::Registry::permissionNotice(); !notice.isEmpty())
        ShowWarning(notice);
}

TfrmExceptionOptions *TExceptionManager::CreateOptionsFrame(QWidget *parent)
{
    // The frame is built against this manager; with a parent, it is deleted along with that
    // parent.
    return new TfrmExceptionOptions(this, parent);
}

void TExceptionManager::ShowOptions()
{
    // The dialog lives on the stack; the frame, button row and buttons are its children and go
    // with it.
    QDialog form(QApplication::activeWindow());
    form.setObjectName(QStringLiteral("ExceptionOptionsForm"));
    form.setWindowTitle(QCoreApplication::translate("TExceptionManager", "Отправка отчетов об ошибках"));
    auto *layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TfrmExceptionOptions *frame = CreateOptionsFrame(&form);
    layout->addWidget(frame);
    auto *bottom = new QWidget(&form);
    bottom->setFixedHeight(30);
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 2, 6, 2);
    row->addStretch();
    auto *ok = new QPushButton(QCoreApplication::translate("TExceptionManager", "OK"), bottom);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setFixedWidth(80);
    // OK is the default button, so Enter accepts the dialog.
    ok->setDefault(true);
    auto *cancel = new QPushButton(QCoreApplication::translate("TExceptionManager", "Отмена"), bottom);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setFixedWidth(80);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addWidget(bottom);
    QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);
    // The frame's own size decides the dialog's, plus the 30-pixel button row fixed above.
    form.setFixedSize(frame->width(), frame->height() + 30);
    // Only an accepted dialog has the frame's values applied and then saved; on cancel neither
    // Apply nor SaveOptions runs.
    if (ExecOptionsDialog(form, *frame) == QDialog::Accepted) {
        frame->Apply();
        SaveOptions();
    }
}
