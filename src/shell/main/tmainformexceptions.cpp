/*
 * Sets up the main window's exception manager: it is made active, three exception classes are
 * excluded from it, and default targets are set for the log file, the FTP proxy, the report
 * mailbox and the web service. The user's stored options are then loaded over those defaults, and
 * the error-reports action is tied to its options dialog.
 */
#include "shell/main/shelltexts.h"
#include "shell/errors/texceptionmanager.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"

#include <QAction>

// The mailbox and the web service of the error reports until the user sets others in the options.
namespace {
const char *const MainFormReportMailbox = "errors@localhost";
const char *const MainFormReportService = "http://localhost/errorreports/Posterror.asmx";
} // namespace

void TMainForm::createExceptionManager()
{
    ExceptionManager1 = new TExceptionManager;
    ExceptionManager1->setParent(this);
    ExceptionManager1->setName(QStringLiteral("ExceptionManager1"));
    ExceptionManager1->setActive(true);
    // Exclusions are given by class name as text.
    for (const char *name : {"EDatabaseError", "EBraskException", "EZRException"})
        ExceptionManager1->AddExclude(QString::fromLatin1(name));
    ExceptionManager1->SaveToFile().Path = QStringLiteral("$APPDIR\\ERROR.LOG");
    ExceptionManager1->SaveToFtp().ProxySettings = qv::TFtpProxySettings();
    ExceptionManager1->SaveToMail().Address = QString::fromLatin1(MainFormReportMailbox);
    ExceptionManager1->SaveToWeb().Address = QString::fromLatin1(MainFormReportService);
    // The options key is a backslash, then the registry root, then "Application".
    ExceptionManager1->setOptionsRegKey(u'\\' + ShellText::RegistryRoot() + QStringLiteral("Application"));
    // This runs after the defaults are set, so options stored under the key can take their place.
    ExceptionManager1->LoadOptions();
    connect(Actions->aErrorReports, &QAction::triggered, ExceptionManager1, &TExceptionManager::ShowOptions);
}
