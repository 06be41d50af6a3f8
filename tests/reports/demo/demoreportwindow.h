#pragma once

// The report setup window of the demo tests: the report folder pointed at db/demo/reports, the window
// opened from "Отчёты" on a logged-in main window, and a report of it run as a double click runs it.

#include "platform/grid/dbtreelist.h"
#include "platform/registry/registry.h"
#include "qel_common/data/tqeladoquery.h"
#include "reports/tfmrepset.h"
#include "shell/tmainform.h"

#include "demologin.h"

#include <QMdiSubWindow>
#include <gtest/gtest.h>

// Sets the report folder to the demo's for the life of the object and registers the report library.
class DemoReportsFolder {
public:
    DemoReportsFolder()
    {
        qv::Registry reg;
        EXPECT_TRUE(reg.openKey(QStringLiteral("\\Software\\Quorvane\\2.0\\Application"), true));
        reg.writeString(QStringLiteral("ReportsFolder"), QStringLiteral(QV_DEMO_DIR) + QStringLiteral("/reports"));
        RegisterReportsLibrary();
    }
    ~DemoReportsFolder()
    {
        qv::Registry reg;
        if (reg.openKey(QStringLiteral("\\Software\\Quorvane\\2.0\\Application"), false))
            reg.deleteValue(QStringLiteral("ReportsFolder"));
    }
};

// The report setup window opened from "Отчёты"; nullptr (and a test failure) when it did not open.
inline TfmRepset *OpenDemoReportWindow(TMainForm &form)
{
    QMdiSubWindow *sub = OpenFromDemoMenu(form, QStringLiteral("Отчёты"), TfmRepset::staticMetaObject);
    auto *repset = qobject_cast<TfmRepset *>(sub);
    EXPECT_NE(repset, nullptr) << "the report window did not open";
    return repset;
}

// Runs the report of that id from its name cell.
inline void RunDemoReport(TfmRepset *repset, int id)
{
    ASSERT_TRUE(repset->spMenu->locate(QStringLiteral("IdReport"), id)) << id;
    repset->Tree->syncFocusFromDataSet();
    repset->Tree->setFocusedColumn(repset->TreeReportName);
    repset->TreeDblClick();
}
