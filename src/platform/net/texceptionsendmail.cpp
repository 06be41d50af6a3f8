/*
 * Sends the report by SMTP through the curl wrapper. Recipients() parses Address into bare mailbox
 * addresses. Send() validates them and builds the sender from the computer name and
 * ReportMailDomain. It then sets the envelope, headers and one Base64 MIME attachment on a single
 * CurlTransfer and performs it. The two local helpers own the curl list and MIME handles and free
 * them when Send returns.
 */
#include "platform/net/texceptionsendmail.h"

#include "platform/net/curltransfer.h"
#include "platform/core/codepage.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>

namespace qv {

const char *const ReportMailDomain = "quorvane.localhost";

namespace {
// Appending returns the new list head, so list is reassigned each time. The destructor frees
// whatever was built, also when an exception leaves Send early.
struct CurlSList {
    const CurlApi &api = curlApi();
    curl_slist *list = nullptr;
    ~CurlSList() { api.curl_slist_free_all(list); }
    void append(const QByteArray &line) { list = api.curl_slist_append(list, line.constData()); }
};

struct CurlMime {
    const CurlApi &api = curlApi();
    curl_mime *mime = nullptr;
    ~CurlMime() { api.curl_mime_free(mime); }
};
} // namespace

void TExceptionSendMail::Assign(const TExceptionSendKind &Source)
{
    TExceptionSendKind::Assign(Source);
    if (const auto *mail = dynamic_cast<const TExceptionSendMail *>(&Source)) {
        Host = mail->Host;
        Port = mail->Port;
        Address = mail->Address;
    }
}

QStringList TExceptionSendMail::Recipients() const
{
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    QStringList result;
    // Example: " Box <a@x> ; b@y,," gives "a@x" and "b@y". Empty parts are skipped, and a part
    // without a ">" after its last "<" is kept whole.
    for (const QString &part : Address.split(separators, Qt::SkipEmptyParts)) {
        QString address = part.trimmed();
        // "Name <box@host>" gives the box inside the angle brackets.
        const qsizetype open = address.lastIndexOf(u'<');
        const qsizetype close = address.lastIndexOf(u'>');
        if (open >= 0 && close > open)
            address = address.mid(open + 1, close - open - 1).trimmed();
        if (!address.isEmpty())
            result << address;
    }
    return result;
}

QByteArray EncodeHeaderWord(const QString &Text)
{
    // The whole text is converted to windows-1251 bytes and Base64-encoded as one encoded word.
    return "=?windows-1251?B?" + toCp1251(Text).toBase64() + "?=";
}

void TExceptionSendMail::Send(const QByteArray &Data)
{
    // Line breaks would let the address list write its own SMTP commands or headers.
    if (Address.contains(u'\r') || Address.contains(u'\n'))
        throw Exception(QCoreApplication::translate("TExceptionSendMail", "Неверный адрес получателя: %1")
                            .arg(Address.simplified()));
    // The raw check above must come first, because the trimming in Recipients() would silently
    // drop a line break at either end of an address.
    const QStringList recipients = Recipients();
    if (recipients.isEmpty())
        throw Exception(QCoreApplication::translate("TExceptionSendMail", "Не указан адрес получателя"));
    // An address must not carry line breaks or angle brackets into the SMTP dialogue.
    static const QRegularExpression badAddress(QStringLiteral("[\\r\\n<>\\s]"));
    // Whitespace is refused too, so an address with an inner blank fails here rather than at the
    // server.
    for (const QString &r : recipients)
        if (r.contains(badAddress))
            throw Exception(QCoreApplication::translate("TExceptionSendMail", "Неверный адрес получателя: %1").arg(r));

    CurlTransfer transfer;
    const QByteArray url = "smtp://" + QUrl::toAce(Host) + ':' + QByteArray::number(Port);
    transfer.setOption(CURLOPT_URL, url.constData());

    QString computer = Manager().GetClientComputerName();
    static const QRegularExpression notLocalPart(QStringLiteral("[^A-Za-z0-9._-]"));
    // Example: computer "PC 1" becomes "PC_1", so the sender is "PC_1@" followed by
    // ReportMailDomain. The local part is then pure ASCII, which toLatin1 keeps unchanged.
    computer.replace(notLocalPart, QStringLiteral("_"));
    const QByteArray from = computer.toLatin1() + '@' + ReportMailDomain;
    const QByteArray mailFrom = '<' + from + '>';
    transfer.setOption(CURLOPT_MAIL_FROM, mailFrom.constData());

    CurlSList rcpt;
    for (const QString &r : recipients)
        rcpt.append('<' + r.toUtf8() + '>');
    transfer.setOption(CURLOPT_MAIL_RCPT, rcpt.list);

    CurlSList headers;
    headers.append("From: " + from);
    headers.append("To: " + recipients.join(QStringLiteral(", ")).toUtf8());
    headers.append("Subject: " + EncodeHeaderWord(Manager().GetProgramFileName()));
    // For a MIME post on an SMTP transfer, libcurl sends these lines as the message headers.
    transfer.setOption(CURLOPT_HTTPHEADER, headers.list);

    CurlMime mime;
    mime.mime = mime.api.curl_mime_init(transfer.handle());
    curl_mimepart *part = mime.api.curl_mime_addpart(mime.mime);
    mime.api.curl_mime_data(part, Data.constData(), static_cast<size_t>(Data.size()));
    mime.api.curl_mime_type(part, "text/plain; charset=windows-1251");
    mime.api.curl_mime_filename(part, ReportFileName().toUtf8().constData());
    // Base64 carries the report bytes unchanged, whatever their encoding.
    mime.api.curl_mime_encoder(part, "base64");
    transfer.setOption(CURLOPT_MIMEPOST, mime.mime);

    transfer.perform();
}

} // namespace qv
