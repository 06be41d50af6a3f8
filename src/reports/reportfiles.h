#pragma once

#include <QDateTime>
#include <QString>

// The report folder: the setting ReportsFolder under "Software\Quorvane\2.0\Application", else
// "Reports/" beside the program. Always ends with "/".
QString GetReportsFolder();
// Where a stored report file name is found. Names come from Windows: "\" becomes "/"; a bare name and
// a relative name with folders are taken from the report folder; a Windows absolute name (drive letter
// or "\\server") keeps only its file name, looked up in the report folder; a local absolute name stays.
// When the exact name is missing, a file whose path matches without regard to letter case is taken.
void ResolveReportPath(const QString &FileName, QString &Path);
QString ResolveReportPath(const QString &FileName);

// The user's own folder for output files handed to the desktop: "quorvane-reports" in the user's cache
// folder, mode 0700. Throws qv::Exception when it cannot be made, or when it is not this user's own
// folder (a link, or another user's).
QString ReportOutputFolder();
// A new output file name there: "Отчет(yymmdd-hhnnsszzz)" + extension (with its dot). The file is
// created empty and exclusively (mode 0600, never through a link), so two calls within one millisecond
// still get different names. Throws qv::Exception when it cannot be created.
QString ReportOutputFile(const QString &Extension, const QDateTime &Now = QDateTime::currentDateTime());
// Removes an output file that a failed report left empty or unfinished, so that nothing half-made stays
// in the folder; a name outside the output folder is left alone.
void DiscardReportOutputFile(const QString &Path);
// Output files stay while the program runs and after it ends (a document may still be open in the
// desktop program); files older than MaxAgeSeconds are deleted at the next start. Returns the count.
int DeleteStaleReportOutputFiles(qint64 MaxAgeSeconds = 24 * 60 * 60,
                                 const QDateTime &Now = QDateTime::currentDateTime());

// What the user hears when the desktop could not open a report's output file (no program for its kind,
// or the program failed): where the file is, and the offer to open its folder. RegisterReportsLibrary
// makes it the office opener's failure handler.
void ReportFileNotOpened(const QString &Path);
