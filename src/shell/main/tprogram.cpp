#include "shell/main/tprogram.h"

#include "platform/registry/registry.h"
#include "platform/registry/registrywritefailure.h"
#include "platform/registry/settingsfileproblem.h"
#include "qel_common/connect/connectionconfigs.h"
#include "qel_common/connect/tavailalelanguages.h"
#include "qel_common/sqleditor/editsqlcommand.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/shelltexts.h"
#include "shell/main/tapplication.h"
#include "shell/main/tfmabout.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"
#include "shell/ui/filedialogfolder.h"
#include "shell/ui/filedialoglocale.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QCoreApplication>
#include <QDir>

TProgramObjects::TProgramObjects() = default;
TProgramObjects::TProgramObjects(TProgramObjects &&) noexcept = default;

TProgramObjects::~TProgramObjects()
{
    // The windows may still use the data module while they close.
    MainForm.reset();
    DataModule.reset();
}

void JoinProgramParts(TMainForm &mainForm)
{
    // The console is modal: it offers the main window's grid, search and print commands itself.
    const TMainActions &a = *mainForm.Actions;
    SetSQLCommandWindowActions({a.SearchFind1, a.dxDBGridPrint1, a.dxDBGridPreview1, a.dxDBGridSave1,
                                a.dxDBGridSearchDlg1, a.aExpand, a.aCollapse});
    mainForm.SqlConsole = [](qv::data::Connection &connection) {
        EditSQLCommand(&connection, QString(), true, true, false);
    };
}

QString SettingsProblem()
{
    QString problem = qv::Registry::fileProblem();
    if (problem.isEmpty()) {
        const QString configs = ConnectionConfigsProblem(ShellText::RegistryRoot());
        if (configs.isEmpty())
            return QString();
        // A damaged count is damage to the file: it is kept as it is, like a file that does not parse.
        problem = QCoreApplication::translate("TProgram", "Файл настроек \"%1\" повреждён: %2")
                      .arg(QDir::toNativeSeparators(qv::Registry::fileName()), configs);
        qv::SetSettingsFileProblem(problem);
    }
    return problem + u'\n' +
           QCoreApplication::translate("TProgram", "Программа работает с настройками по умолчанию; файл оставлен "
                                                   "без изменений и не будет перезаписан.");
}

namespace {

// Qt's own texts in one language. Qt 6 asks for the kinds of the file dialog's entries ("Folder",
// "Drive", "File") under a context of their own, which the installed translations do not hold yet; the
// same texts are taken from the file dialog's context, which has held them before.
class TQtOwnTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override
    {
        const QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        if (!text.isEmpty() || qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return text;
        return QTranslator::translate("QFileDialog", sourceText, nullptr, n);
    }
};

} // namespace

void InstallProgramTranslations()
{
    TAvailaleLanguages::InstallSelectedTranslation(QCoreApplication::applicationFilePath());
    // Dates and numbers are written in the interface language, whatever the system's locale is; Qt's own
    // windows (the file dialog, the buttons of its boxes) speak that language too, when Qt has it.
    const QLocale language = TAvailaleLanguages::InterfaceLocale();
    QLocale::setDefault(language);
    InstallFileDialogLocale();
    InstallFileDialogStartFolder();
    static QPointer<QTranslator> qtTexts;
    if (qtTexts) {
        QCoreApplication::removeTranslator(qtTexts);
        delete qtTexts;
    }
    auto *translator = new TQtOwnTranslator(QCoreApplication::instance());
    if (translator->load(language, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        qtTexts = translator;
    } else {
        delete translator;
    }
}

TProgramObjects StartProgram()
{
    // Before anything reads or writes the settings, so that a damaged file is never written.
    const QString settingsProblem = SettingsProblem();
    InstallProgramTranslations();
    TApplication::SetTitle(ShellText::ApplicationTitle());
    // Every window without a picture of its own shows the program's, never Qt's.
    QApplication::setWindowIcon(ProgramIcon());

    auto splash = std::make_unique<TfmAbout>();
    splash->MakeSplash();
    splash->show();
    QApplication::processEvents();

    TProgramObjects program;
    program.MainForm = std::make_unique<TMainForm>();
    program.DataModule = std::make_unique<Tdm>(*program.MainForm->MainConn);
    JoinProgramParts(*program.MainForm);
    try {
        program.MainForm->showMaximized();
        // The splash stays above the main window as a window it owns rather than above every window,
        // so that the login dialog, shown next, is not hidden behind it.
        const QPoint at = splash->pos();
        splash->setParent(program.MainForm.get(), splash->windowFlags() & ~Qt::WindowStaysOnTopHint);
        splash->move(at);
        splash->show();
        QApplication::processEvents();
        if (!settingsProblem.isEmpty()) {
            program.DataModule->WriteDebugLog(QStringLiteral("Settings"), settingsProblem);
            ShowWarning(settingsProblem);
        }
        // The login dialog appears while the splash is still shown.
        program.MainForm->Reconnect();
    } catch (const std::exception &e) {
        splash.reset();
        TApplication::HandleException(e);
    }
    return program;
}

void EndWithMainWindow(TMainForm &mainForm)
{
    // exit, not quit: quit would first try to close every other window, and one that refuses (or a
    // window that is not meant to close) would keep the program running.
    QObject::connect(&mainForm, &TMainForm::closed, qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

int RunUntilMainWindowCloses(TProgramObjects program)
{
    EndWithMainWindow(*program.MainForm);
    const int result = QApplication::exec();
    program.MainForm.reset();
    program.DataModule.reset();
    // The main window stopped telling settings write failures when it began to close: a box shown then
    // would have been closed at once by the end of the message loop.
    const QString settingsFailure = qv::TakeUntoldRegistryWriteFailure();
    if (!settingsFailure.isEmpty())
        ShowWarning(settingsFailure);
    return result;
}

int RunProgram()
{
    return RunUntilMainWindowCloses(StartProgram());
}
