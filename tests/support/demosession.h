#pragma once

// The main window with its data module, shown at size and logged in to the demo (LogInToDemo), while the
// instance cards the program asks to open are recorded instead of opened (InstanceCardRecorder). Header
// only, for the test programs that link the shell and the shell's demo login (demologin.h in their include
// path).

#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "cardrecorder.h"
#include "demologin.h"

#include <QSize>

namespace qvtest {

struct DemoSession {
    explicit DemoSession(QSize size = QSize(1100, 700))
    {
        form.resize(size);
        form.show();
        LogInToDemo(form);
    }

    // Made first and ended last, so that it stands in for the card service for the window's whole life.
    InstanceCardRecorder recorder;
    TMainForm form;
    Tdm data{*form.MainConn};
};

} // namespace qvtest
