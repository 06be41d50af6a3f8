#pragma once

// The report setup window of the demo tests: the report folder pointed at db/demo/reports, the window
// opened from "Отчёты" on a logged-in main window, a report of it run with a double click on its name as
// the user runs it, the files a report wrote read back, and the office's command line that turns a written
// document into another format.

#include "platform/grid/dbgrid/dbtreelist.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/registry/registry.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/reportparams/tfmcrwparams.h"
#include "qel_common/reportparams/tparamrec.h"
#include "reports/tfmrepset.h"
#include "shell/main/tmainform.h"

#include "platform/office/calcspreadsheet.h"

#include "demologin.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>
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

// Makes the report's parameter dialog answer every parameter with date, as a user who typed it and pressed
// OK; returns the handler it replaced, for the test to put back.
inline TShowReportParamsHandler AnswerReportParams(const QDate &date)
{
    return SetShowReportParamsHandler([date](const QList<TParamRec *> &list, qv::data::Connection *, const QString &,
                                             const QString &, const TParamCallback &, void *) {
        for (TParamRec *rec : list)
            rec->SetValue(date);
        return true;
    });
}

// The report setup window opened from "Отчёты"; nullptr (and a test failure) when it did not open.
inline TfmRepset *OpenDemoReportWindow(TMainForm &form)
{
    QMdiSubWindow *sub = OpenFromDemoMenu(form, QStringLiteral("Отчёты"), TfmRepset::staticMetaObject);
    auto *repset = qobject_cast<TfmRepset *>(sub);
    EXPECT_NE(repset, nullptr) << "the report window did not open";
    return repset;
}

// A main window of the test's own (1000 x 700, OpenDemoMainWindow), logged in to the demo, with the report
// setup window opened from "Отчёты" (repset: nullptr, and a test failure, when it did not open); closed
// when the object goes.
struct DemoReportMainWindow {
    DemoReportMainWindow()
    {
        OpenDemoMainWindow(form, data, QSize(1000, 700));
        repset = OpenDemoReportWindow(*form);
    }
    ~DemoReportMainWindow() { CloseDemoMainWindow(form, data); }
    DemoReportMainWindow(const DemoReportMainWindow &) = delete;
    DemoReportMainWindow &operator=(const DemoReportMainWindow &) = delete;

    // How many articles the demo holds now (its instances of the base type "Статья"), read through the
    // program's connection.
    int articleCount() const
    {
        return DemoValue(*form->MainConn, QStringLiteral("select count(*) from MD_Instances where IdBaseType = 3"))
            .toInt();
    }

    TMainForm *form = nullptr;
    Tdm *data = nullptr;
    TfmRepset *repset = nullptr;
};

// Runs the report of that id as the user does: a double click on its name in the report tree.
inline void RunDemoReport(TfmRepset *repset, int id)
{
    ASSERT_TRUE(repset->spMenu->locate(QStringLiteral("IdReport"), id)) << id;
    repset->Tree->syncFocusFromDataSet();
    QTreeView *view = repset->Tree->view();
    const QModelIndex row = view->currentIndex();
    ASSERT_TRUE(row.isValid()) << id;
    view->scrollTo(row);
    const QRect cell = view->visualRect(row.siblingAtColumn(repset->TreeReportName->index()));
    ASSERT_TRUE(cell.isValid() && view->viewport()->rect().contains(cell.center())) << id;
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

// What a report wrote into the file; empty when there is no file to read.
inline QByteArray DemoReportFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The one document a report handed to the desktop (opened: the paths the desktop's opener got), which is
// to be of the kind suffix names; empty, and a test failure, when the desktop got none or more than one.
inline QString OneDemoDocumentOpened(const QStringList &opened, const QString &suffix)
{
    EXPECT_EQ(opened.size(), 1) << opened.join(u'\n').toStdString();
    if (opened.size() != 1)
        return QString();
    EXPECT_EQ(QFileInfo(opened[0]).suffix(), suffix) << opened[0].toStdString();
    return opened[0];
}

// Converts a document with the office's command line (a profile of its own) into Folder; the path of the
// converted file, empty when the office made none.
inline QString DemoOfficeConvert(const QString &document, const QString &filter, const QString &extension,
                                 const QString &folder)
{
    const QString converted = folder + u'/' + QFileInfo(document).completeBaseName() + extension;
    // On a loaded machine the office's first start in a fresh profile now and then reports that it could
    // not load the source: one more try in another fresh profile before the test fails.
    QByteArray errors;
    for (int attempt = 0; attempt < 2 && !QFileInfo::exists(converted); ++attempt) {
        QTemporaryDir profileDir;
        const QString profile = profileDir.filePath(QStringLiteral("profile"));
        qv::CalcSpreadsheet::prepareProfile(profile);
        QProcess office;
        office.start(QStringLiteral("/usr/lib/libreoffice/program/soffice"),
                     {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"),
                      folder, document});
        EXPECT_TRUE(office.waitForFinished(120000)) << "the office did not convert in time";
        errors = office.readAllStandardError();
    }
    if (!QFileInfo::exists(converted)) {
        ADD_FAILURE() << "nothing converted: " << errors.toStdString();
        return QString();
    }
    return converted;
}

// A document as the office prints it (its PDF read back as text, laid out as on the page): what the
// reader sees, cells too narrow for their numbers showing "###" included.
inline QString DemoPrintedText(const QString &document)
{
    QTemporaryDir dir;
    const QString pdf = DemoOfficeConvert(document, QStringLiteral("pdf"), QStringLiteral(".pdf"), dir.path());
    if (pdf.isEmpty())
        return QString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.waitForFinished(60000)) << "pdftotext did not finish";
    return QString::fromUtf8(text.readAllStandardOutput());
}
