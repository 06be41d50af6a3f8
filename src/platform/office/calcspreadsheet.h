#pragma once

#include "platform/office/sheetstate.h"
#include "platform/office/spreadsheet.h"

#include <QString>

#include <functional>
#include <memory>

namespace qv {

class CalcEngine;

// The spreadsheet of the office suite, driven over UNO in a headless office process of the program's
// own. The UNO side lives in a module (calcengine.h) loaded on the first operation that needs the
// office; one that cannot be loaded fails that operation with a message naming the file and the reason. The process starts on first use with a private profile and is reachable only through a named
// pipe of its own; it is kept for later runs and ended with this object (terminated over UNO, killed
// after 10 s) or, should the program die, by the system (parent-death signal). A process that died is
// started again on the next use; the run that met the death fails with a clear message. Workbooks must
// not outlive the object that made them; a workbook object that goes away closes its document. The
// parent-death signal follows the thread that starts the office: use it from the main thread.
class CalcSpreadsheet : public SpreadsheetApplication {
public:
    // ProfileDir: the office's private profile; empty for "office-profile" in the user's cache folder.
    explicit CalcSpreadsheet(const QString &profileDir = QString());
    ~CalcSpreadsheet() override;

    // The program's shared instance, ended at program end.
    static CalcSpreadsheet &shared();

    std::unique_ptr<Workbook> newWorkbook(const QString &layoutPath) override;

    // Writes the settings the program's office runs with into a profile folder: macros of layouts may
    // run, and starts skip the office's first-start work. For office command lines of a profile of their
    // own.
    static void prepareProfile(const QString &profileDir);
    // The temporary folder (TMPDIR) an office of this program runs with on the profile folder ProfileDir:
    // "office-tmp/<process id>_<profile folder's name>" beside the profile, so that what the office of a
    // killed program leaves there is known by that program's process id.
    static QString officeTempFolder(const QString &profileDir);
    // Removes what the offices of programs that were killed left behind (their program no longer runs):
    // their temporary folders beside ProfileDir (empty: the default profile) and their pipe sockets
    // ("OSL_PIPE_<user>_qvoffice_<process id>_…") in the system's temporary folders. Called when the
    // program starts and before its first office starts.
    static void removeLeftoversOfEndedPrograms(const QString &profileDir = QString());
    // Starts the office now unless it runs (newWorkbook does so on its own).
    void start();
    // Ends the office process; the next use starts it again.
    void shutdown();
    // The office's process id, 0 when none runs.
    qint64 processId() const;
    QString profileDir() const;

    // Reads a saved file back: the first Rows x Columns cells of each sheet (0: the used area), with
    // merges, hidden rows, sheet names, named ranges and chart sources.
    WorkbookState readFile(const QString &path, int rows = 0, int columns = 0);
    // Row heights of a sheet of a saved file (1/100 mm), rows 1..Rows.
    QList<int> readRowHeights(const QString &path, int sheet, int rows);
    // Prints a rich-text file through the office's word processor, to the named printer or into File.
    void printTextDocument(const QString &path, const QString &printerName, const QString &file);

    // Opens a saved file in the desktop's program for it; replaceable (tests record the call), nullptr
    // puts the desktop's own back. The desktop's own runs "xdg-open" without waiting for it; when that
    // cannot start or ends with a failure (no program for the file, the program failed), the handler of
    // setDesktopOpenFailed hears of it later from the event loop.
    static void openWithDesktop(const QString &path);
    static void setDesktopOpener(std::function<void(const QString &)> opener);
    static void setDesktopOpenFailed(std::function<void(const QString &path)> handler);
    // Opens a file or folder with the desktop as openWithDesktop's own opener does, calling failed (from
    // the event loop) when the desktop could not open it.
    static void openWithDesktop(const QString &path, std::function<void(const QString &path)> failed);

private:
    CalcEngine &engine();

    QString m_profileDir;
    std::unique_ptr<CalcEngine> m_engine;
};

// Extra operations of the office's workbooks that building a layout needs (test helpers).
class CalcLayoutBuilder {
public:
    virtual ~CalcLayoutBuilder();
    // A workbook-level name for Address ("B2:C4") on the sheet at Position.
    virtual void addNamedRange(const QString &name, int position, const QString &address) = 0;
    // A chart over Source placed at the cells of Anchor on the sheet at Position.
    virtual void addChart(int position, const QString &anchor, const QString &source) = 0;
    // A module of the "Standard" Basic library of the workbook.
    virtual void addBasicModule(const QString &module, const QString &source) = 0;
    // The file the document is bound to; empty for a new workbook or an unsaved copy of a layout.
    virtual QString location() = 0;
};

} // namespace qv
