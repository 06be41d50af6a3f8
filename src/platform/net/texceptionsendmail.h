#pragma once

#include "platform/net/texceptionsendkind.h"

#include <QStringList>

namespace qv {

// The mail domain of the report's sender address (computer name + "@" + this).
extern const char *const ReportMailDomain;

// Mails the report by SMTP, without authentication, as the only attachment of one message to
// every address of Address.
class TExceptionSendMail : public TExceptionSendKind {
public:
    using TExceptionSendKind::TExceptionSendKind;

    QString Host;
    int Port = 25;
    // Addresses separated by "," or ";".
    QString Address;

    void Assign(const TExceptionSendKind &Source) override;
    void Send(const QByteArray &Data) override;

    QStringList Recipients() const;
};

// A header text as one Base64 encoded word in windows-1251 ("=?windows-1251?B?...?=").
QByteArray EncodeHeaderWord(const QString &Text);

} // namespace qv
