#pragma once

#include "platform/core/exception.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace qv {

// What the report senders need to know of the program that reports. The error-report manager
// implements it; tests give their own values.
class TExceptionReportHost {
public:
    virtual ~TExceptionReportHost();
    // The program file's name with extension, without folder.
    virtual QString GetProgramFileName() const;
    // The computer's name as the report names it.
    virtual QString GetClientComputerName() const = 0;
    // The folder that "$APPDIR" names: the program's folder, or the program's folder of the user's
    // data when the program's folder cannot be written.
    virtual QString GetReportProgramFolder() const;
};

// One destination of the error report (a folder, e-mail, a web service, FTP). Owned by the manager;
// keeps a reference to it, which must outlive the destination.
class TExceptionSendKind {
public:
    explicit TExceptionSendKind(TExceptionReportHost &Manager);
    virtual ~TExceptionSendKind();
    TExceptionSendKind(const TExceptionSendKind &) = delete;
    TExceptionSendKind &operator=(const TExceptionSendKind &) = delete;

    bool Active = false;

    // Copies Active; subclasses copy their own properties as well when Source is of their class.
    virtual void Assign(const TExceptionSendKind &Source);
    // Hands the report (the document's bytes) to the destination; raises on failure.
    virtual void Send(const QByteArray &Data) = 0;

    // "yymmddhhnnss{computer}program.xml" for the current moment.
    QString ReportFileName() const;
    QString ReportFileNameAt(const QDateTime &Moment) const;

    TExceptionReportHost &Manager() const { return m_manager; }

private:
    TExceptionReportHost &m_manager;
};

} // namespace qv
