/*
 * Builds SOAP request envelopes, posts them through the network module and reads the answer for a
 * SOAP fault. WriteSoapRequest escapes text itself. PostSoapRequest records the request text for
 * the current thread and runs the exchange without a proxy. It then parses a 200 or 500 body with
 * ReadSoapResponse and raises SoapFaultException for a fault ahead of any transport error. The
 * last and failed request texts are held per thread.
 */
#include "platform/net/soapcodec.h"

#include "platform/net/netmodule.h"

#include <QCoreApplication>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace qv {

namespace {
const QString soapEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// Per thread, so a request sent on one thread never shows up as the last request of another.
thread_local QString t_lastSoapRequest;
thread_local QString t_failedSoapRequest;

// The text of the current element with its markup, for the fault's detail.
QString readInnerXml(QXmlStreamReader &reader)
{
    QString out;
    QXmlStreamWriter writer(&out);
    // Starts at 1 for the element already open. The end tag that brings depth back to 0 is that
    // element's own and is not written, so only the inner markup comes out. Namespace declarations
    // are not copied, only qualified names.
    int depth = 1;
    while (depth > 0 && !reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            writer.writeStartElement(reader.qualifiedName().toString());
            for (const QXmlStreamAttribute &a : reader.attributes())
                writer.writeAttribute(a.qualifiedName().toString(), a.value().toString());
            break;
        case QXmlStreamReader::EndElement:
            if (--depth > 0)
                writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            writer.writeCharacters(reader.text().toString());
            break;
        default:
            break;
        }
    }
    return out.trimmed();
}
} // namespace

SoapFaultException::SoapFaultException(QString message, QString faultActor, QString faultCode, QString faultDetail)
    : Exception(std::move(message)), m_actor(std::move(faultActor)), m_code(std::move(faultCode)),
      m_detail(std::move(faultDetail))
{
}

SoapFaultException::~SoapFaultException() = default;

QString SoapFaultException::ClassName() const
{
    return QStringLiteral("ERemotableException");
}

QByteArray WriteSoapRequest(const QString &Namespace, const QString &Operation,
                            const QList<QPair<QString, QString>> &Arguments)
{
    // Written by hand rather than with QXmlStreamWriter so that a carriage return survives as "&#13;"
    // (a reader would otherwise turn the report's CR LF line ends into LF).
    auto escaped = [](const QString &text) {
        QString out;
        out.reserve(text.size());
        // Apostrophes stay as they are, since the only attribute written here is double-quoted.
        for (const QChar ch : text) {
            switch (ch.unicode()) {
            case '&': out += QLatin1String("&amp;"); break;
            case '<': out += QLatin1String("&lt;"); break;
            case '>': out += QLatin1String("&gt;"); break;
            case '"': out += QLatin1String("&quot;"); break;
            case '\r': out += QLatin1String("&#13;"); break;
            default: out += ch;
            }
        }
        return out;
    };
    // Operation and argument names go in unescaped, so they must already be valid XML names; only
    // the namespace and the values are escaped.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                 "<soap:Envelope xmlns:soap=\"") + soapEnvelopeNs +
                  QStringLiteral("\"><soap:Body><") + Operation + QStringLiteral(" xmlns=\"") + escaped(Namespace) +
                  QStringLiteral("\">");
    for (const auto &[name, value] : Arguments)
        xml += u'<' + name + u'>' + escaped(value) + QStringLiteral("</") + name + u'>';
    xml += QStringLiteral("</") + Operation + QStringLiteral("></soap:Body></soap:Envelope>");
    return xml.toUtf8();
}

SoapFault ReadSoapResponse(const QByteArray &Response)
{
    QXmlStreamReader reader(Response);
    SoapFault fault;
    bool envelope = false;
    // Counts open elements: 1 is Envelope, 2 is Body, 3 is a direct child of Body such as Fault.
    int depth = 0;
    bool inBody = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            // Dropping back to depth 1 ends the Body region, so a Fault under any other depth-2
            // element is ignored.
            if (depth < 2)
                inBody = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const bool soapNs = reader.namespaceUri() == soapEnvelopeNs;
        if (depth == 1) {
            envelope = soapNs && reader.name() == QLatin1String("Envelope");
            // A root that is not a SOAP Envelope stops reading at once, and the check after the
            // loop then throws.
            if (!envelope)
                break;
        } else if (depth == 2 && soapNs && reader.name() == QLatin1String("Body")) {
            inBody = true;
        } else if (depth == 3 && inBody && soapNs && reader.name() == QLatin1String("Fault")) {
            fault.found = true;
            // faultcode, faultstring, faultactor and detail are unqualified children of Fault.
            while (reader.readNextStartElement()) {
                const QStringView name = reader.name();
                if (name == QLatin1String("faultcode"))
                    fault.faultCode = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                else if (name == QLatin1String("faultstring"))
                    fault.faultString = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                else if (name == QLatin1String("faultactor"))
                    fault.faultActor = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                else if (name == QLatin1String("detail"))
                    fault.faultDetail = readInnerXml(reader);
                else
                    reader.skipCurrentElement();
            }
            --depth;
        }
    }
    // A parse error after a fault was read still returns that fault. Without a fault, the message
    // carries the parser's error or else the first 200 bytes of the answer. A valid envelope with
    // no Fault returns with found false.
    if (!envelope || (reader.hasError() && !fault.found))
        throw Exception(QCoreApplication::translate("SoapCodec", "Ответ веб-сервиса не является конвертом SOAP: %1")
                            .arg(reader.hasError() ? reader.errorString() : QString::fromUtf8(Response.left(200))));
    return fault;
}

QString LastSoapRequest() { return t_lastSoapRequest; }
void SetLastSoapRequest(const QString &Request) { t_lastSoapRequest = Request; }
QString FailedSoapRequest() { return t_failedSoapRequest; }
void SetFailedSoapRequest(const QString &Request) { t_failedSoapRequest = Request; }

void PostSoapRequest(const QString &Url, const QByteArray &SoapAction, const QByteArray &Request, int TimeoutMs)
{
    const QUrl url(Url);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw Exception(QCoreApplication::translate("SoapCodec", "Неверный адрес веб-сервиса: %1").arg(Url));
    netmodule::HttpExchangeRequest request;
    request.url = url;
    request.post = true;
    request.body = Request;
    request.noProxy = true;
    request.contentType = QByteArrayLiteral("text/xml; charset=utf-8");
    request.rawHeaders.append({"SOAPAction", '"' + SoapAction + '"'});
    // Only Qt's stalled-transfer time-out is set; the overall time-out stays off, so an answer
    // that keeps moving can take longer than TimeoutMs.
    request.transferTimeoutMs = TimeoutMs;
    // Recorded before the exchange, so it is already there when the exchange throws.
    SetLastSoapRequest(QString::fromUtf8(Request));
    const netmodule::HttpExchangeResult reply = RunHttpExchange(request);
    const QByteArray &answer = reply.answer;
    const int status = reply.status;
    // A fault comes with status 500; read the body whenever there is one, before the transport error.
    if (!answer.isEmpty() && (status == 200 || status == 500)) {
        SoapFault fault;
        try {
            fault = ReadSoapResponse(answer);
        } catch (const Exception &) {
            // If the body cannot be parsed and there is a transport error, that error is reported
            // below instead; otherwise the parse error goes out.
            if (!reply.networkError)
                throw;
        }
        if (fault.found)
            throw SoapFaultException(fault.faultString, fault.faultActor, fault.faultCode, fault.faultDetail);
    }
    // With no fault found, only Qt's own error text is raised; with no error at all the call
    // returns quietly.
    if (reply.networkError)
        throw Exception(reply.errorString);
}

} // namespace qv
