#include "shell/tprogram.h"

#include "shell/shelltexts.h"
#include "shell/tapplication.h"
#include "shell/tdm.h"
#include "shell/tfmabout.h"
#include "shell/tmainform.h"

#include <QApplication>

#include <memory>

int RunProgram()
{
    TApplication::SetTitle(ShellText::ApplicationTitle());

    auto splash = std::make_unique<TfmAbout>();
    splash->MakeSplash();
    splash->show();
    QApplication::processEvents();

    auto mainForm = std::make_unique<TMainForm>();
    auto dataModule = std::make_unique<Tdm>(*mainForm->MainConn);
    try {
        mainForm->showMaximized();
        QApplication::processEvents();
        // The login dialog appears while the splash is still shown.
        mainForm->Reconnect();
    } catch (const std::exception &e) {
        splash.reset();
        TApplication::HandleException(e);
    }
    splash.reset();

    const int result = QApplication::exec();
    // The main window goes first: its windows may still use the data module while they close.
    mainForm.reset();
    dataModule.reset();
    return result;
}
