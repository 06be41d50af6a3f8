/*
 * Holds the base of every report destination. It provides the host interface's default lookups of
 * the program file and folder, and the shared Active copy and report file naming that subclasses
 * reuse.
 */
#include "platform/net/texceptionsendkind.h"

#include "platform/core/writableprogramfolder.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace qv {

TExceptionReportHost::~TExceptionReportHost() = default;

QString TExceptionReportHost::GetProgramFileName() const
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString TExceptionReportHost::GetReportProgramFolder() const
{
    return WritableProgramFolder();
}

TExceptionSendKind::TExceptionSendKind(TExceptionReportHost &Manager) : m_manager(Manager) {}

TExceptionSendKind::~TExceptionSendKind() = default;

void TExceptionSendKind::Assign(const TExceptionSendKind &Source)
{
    Active = Source.Active;
}

QString TExceptionSendKind::ReportFileName() const
{
    return ReportFileNameAt(QDateTime::currentDateTime());
}

QString TExceptionSendKind::ReportFileNameAt(const QDateTime &Moment) const
{
    // Example: for program "a.b.exe" on computer "PC1" the name is the 12-digit local time stamp
    // followed by "{PC1}a.b.xml", since completeBaseName drops only the last suffix.
    return Moment.toString(QStringLiteral("yyMMddHHmmss")) + u'{' + m_manager.GetClientComputerName() + u'}' +
           QFileInfo(m_manager.GetProgramFileName()).completeBaseName() + QStringLiteral(".xml");
}

} // namespace qv
