#pragma once

#include "platform/net/texceptionsendkind.h"

namespace qv {

// Raised by the file destination when the report cannot be written. The manager lets the other
// destinations run before it shows this failure.
class ReportFileException : public Exception {
public:
    using Exception::Exception;
};

// Writes the report as a file into a folder.
class TExceptionSendFile : public TExceptionSendKind {
public:
    using TExceptionSendKind::TExceptionSendKind;

    // A folder; "$APPDIR" (any letter case) names the program's folder.
    QString Path;

    void Assign(const TExceptionSendKind &Source) override;
    // Writes Data unchanged to Folder() + ReportFileName(), creating missing folders; raises
    // ReportFileException when that fails.
    void Send(const QByteArray &Data) override;

    // Path with the macro expanded, "\" read as "/", one "/" appended and doubled separators collapsed.
    QString Folder() const;
};

} // namespace qv
