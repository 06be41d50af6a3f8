#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>

class QObject;

namespace qv::data {
class SqlDataSet;
}

// What one error report is made of besides the exception itself.
struct TExceptionReportInput {
    QObject *Sender = nullptr;
    // The data set behind the error, or nullptr.
    qv::data::SqlDataSet *DataSet = nullptr;
    bool WithComments = false;
    QString Comments;
    // JPEG bytes; empty: no screenshot.
    QByteArray Screenshot;
    QDateTime Moment = QDateTime::currentDateTime();
};

// The error report document: "exception" with "client", "application" (title, command line, version,
// the program's modules and windows), "exception" (message, class, time, comments, the SOAP or COM
// details, the sender with its data set) and the screenshot; windows-1251 text with indented elements,
// lines ending in CR LF. Passwords of connection strings and properties are masked.
QByteArray WriteExceptionReport(const std::exception &E, const TExceptionReportInput &Input);

// The modules of the report: the program file, then the project's server libraries loaded so far.
QStringList ExceptionReportModules();
// A file's modification time as the 32-bit packed file-system date and time; -1 when it cannot be read.
qint32 FileDosDateTime(const QString &fileName);
// A moment as a day count since 30 December 1899 with the time as the fraction.
double DateTimeToDayCount(const QDateTime &moment);
