#include "shell/tprogram.h"

#include "qel_common/sqleditor/editsqlcommand.h"
#include "shell/shelltexts.h"
#include "shell/tapplication.h"
#include "shell/tdm.h"
#include "shell/tfmabout.h"
#include "shell/tmainactions.h"
#include "shell/tmainform.h"

#include <QApplication>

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

TProgramObjects StartProgram()
{
    TApplication::SetTitle(ShellText::ApplicationTitle());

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
        // The login dialog appears while the splash is still shown.
        program.MainForm->Reconnect();
    } catch (const std::exception &e) {
        splash.reset();
        TApplication::HandleException(e);
    }
    return program;
}

int RunProgram()
{
    TProgramObjects program = StartProgram();
    return QApplication::exec();
}
