#pragma once

#include "platform/component/collection.h"
#include "platform/component/collectionitem.h"
#include "platform/component/component.h"
#include "platform/net/texceptionsendfile.h"
#include "platform/net/texceptionsendftp.h"
#include "platform/net/texceptionsendmail.h"
#include "platform/net/texceptionsendweb.h"

#include <QByteArray>
#include <QStringList>

#include <exception>
#include <functional>
#include <vector>

class QDialog;
class TExceptionDlg;
class TfrmExceptionOptions;

namespace qv::data {
class SqlDataSet;
}

// One exclusion of the error-report manager: exceptions of exactly this class (and, with messages,
// only those whose text contains one of them) go to the standard error box instead.
class TExceptionExclude : public qv::CollectionItem {
    Q_OBJECT
    Q_PROPERTY(QStringList Messages READ Messages WRITE setMessages)
    Q_PROPERTY(QString ExceptionClass READ ExceptionClass WRITE setExceptionClass)
public:
    explicit TExceptionExclude(qv::Collection *collection = nullptr);
    ~TExceptionExclude() override;

    const QStringList &Messages() const { return m_messages; }
    void setMessages(const QStringList &lines);
    const QString &ExceptionClass() const { return m_class; }
    // Also sets the item's display name (its object name).
    void setExceptionClass(const QString &name);

    // Exact, case-sensitive class name; with messages, one non-empty line must occur in Message.
    bool Matches(const QString &ClassName, const QString &Message) const;

private:
    QStringList m_messages;
    QString m_class;
};

// Takes over the application's handler of unhandled exceptions: shows its own error dialog and, when a
// destination is switched on, builds the XML error report and hands it to every active destination (a
// folder, FTP, e-mail, a SOAP web service). The options are kept under OptionsRegKey + "\" + Name.
class TExceptionManager : public qv::Component, public qv::TExceptionReportHost {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE setActive)
    Q_PROPERTY(bool AutoSave READ AutoSave WRITE setAutoSave)
    Q_PROPERTY(bool PromptComments READ PromptComments WRITE setPromptComments)
    Q_PROPERTY(qv::Collection *Excludes READ Excludes)
    Q_PROPERTY(QString OptionsRegKey READ OptionsRegKey WRITE setOptionsRegKey)
public:
    explicit TExceptionManager(qv::Component *owner = nullptr);
    ~TExceptionManager() override;

    bool Active() const { return m_active; }
    // True installs HandleException as the application's exception handler, False takes it away again
    // (a handler installed since then by someone else stays).
    void setActive(bool on);
    bool AutoSave() const { return m_autoSave; }
    void setAutoSave(bool on) { m_autoSave = on; }
    bool PromptComments() const { return m_promptComments; }
    void setPromptComments(bool on) { m_promptComments = on; }
    qv::Collection *Excludes() const { return m_excludes; }
    // A new exclusion at the end.
    TExceptionExclude *AddExclude(const QString &exceptionClass, const QStringList &messages = {});
    const QString &OptionsRegKey() const { return m_optionsRegKey; }
    void setOptionsRegKey(const QString &key) { m_optionsRegKey = key; }

    // The destinations, owned by the manager; setting one copies the values (Assign).
    qv::TExceptionSendFile &SaveToFile() { return m_file; }
    qv::TExceptionSendFtp &SaveToFtp() { return m_ftp; }
    qv::TExceptionSendMail &SaveToMail() { return m_mail; }
    qv::TExceptionSendWeb &SaveToWeb() { return m_web; }
    void setSaveToFile(const qv::TExceptionSendKind &value) { m_file.Assign(value); }
    void setSaveToFtp(const qv::TExceptionSendKind &value) { m_ftp.Assign(value); }
    void setSaveToMail(const qv::TExceptionSendKind &value) { m_mail.Assign(value); }
    void setSaveToWeb(const qv::TExceptionSendKind &value) { m_web.Assign(value); }

    // The unhandled-exception event: the silent abort does nothing, an excluded exception goes to the
    // standard box, any other to the dialog and, when asked, into a report. Sender may be nullptr.
    void HandleException(QObject *Sender, const std::exception &E);
    // True when any destination is active (file, FTP, web, mail).
    bool HasActiveTarget() const;
    // Builds the report and hands it to each active destination in the order file, FTP, mail, web. A
    // file that cannot be written does not stop the others; its failure is raised after them. Any other
    // destination that raises stops the rest.
    void BuildAndSendReport(QObject *Sender, const std::exception &E, const QByteArray &Screenshot);
    // The report document (windows-1251 bytes) for an exception; asks for comments when PromptComments.
    QByteArray BuildReport(QObject *Sender, const std::exception &E, const QByteArray &Screenshot);
    // The JPEG bytes (quality 90) of a picture of the primary screen's size with the program's own
    // visible windows drawn where they are.
    static QByteArray CaptureScreenJpeg();

    void LoadOptions();
    void SaveOptions();
    // The options dialog; on OK the frame's values are applied and saved.
    void ShowOptions();
    // A new options frame owned by the caller.
    TfrmExceptionOptions *CreateOptionsFrame(QWidget *parent = nullptr);
    // "Введите комментарии к отчету об ошибке": the lines joined with CR LF after each, '' on cancel.
    QString AskReportComments();

    QString GetProgramFileName() const override;
    QString GetClientComputerName() const override;

    // The data set behind an error: the component of an ADO error exception, else Sender (a data set,
    // or a field of one); nullptr when there is none.
    static qv::data::SqlDataSet *FindErrorDataSet(const std::exception &E, QObject *Sender);
    static qv::data::SqlDataSet *ADODataSetOf(QObject *C);

    // What would be shown modally; replaced by tests to answer the windows offscreen.
    std::function<int(TExceptionDlg &)> ExecExceptionDialog;
    std::function<int(QDialog &, TfrmExceptionOptions &)> ExecOptionsDialog;
    // Edits the comment lines; true for OK (EditTextDialog by default).
    std::function<bool(QStringList &)> EditComments;
    // Takes the screenshot (CaptureScreenJpeg by default).
    std::function<QByteArray()> CaptureScreen;

protected:
    void loaded() override;

private:
    QString optionsKey() const;
    // The stored options in the order they are read and written, with the members they hold.
    struct StoredOption;
    std::vector<StoredOption> storedOptions();

    bool m_active = false;
    bool m_autoSave = false;
    bool m_promptComments = true;
    qv::Collection *m_excludes;
    QString m_optionsRegKey;
    qv::TExceptionSendFile m_file{*this};
    qv::TExceptionSendFtp m_ftp{*this};
    qv::TExceptionSendMail m_mail{*this};
    qv::TExceptionSendWeb m_web{*this};
};
