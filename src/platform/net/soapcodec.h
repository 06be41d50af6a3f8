#pragma once

#include "platform/core/exception.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace qv {

// A SOAP fault answered by a web service: the fault string is the message.
class SoapFaultException : public Exception {
public:
    SoapFaultException(QString message, QString faultActor, QString faultCode, QString faultDetail);
    ~SoapFaultException() override;
    // "ERemotableException": the class of faults that a remote service answered.
    QString ClassName() const override;

    const QString &FaultActor() const { return m_actor; }
    const QString &FaultCode() const { return m_code; }
    const QString &FaultDetail() const { return m_detail; }

private:
    QString m_actor;
    QString m_code;
    QString m_detail;
};

// The parts of a SOAP 1.1 fault; found is false when the document holds no fault.
struct SoapFault {
    bool found = false;
    QString faultString;
    QString faultActor;
    QString faultCode;
    QString faultDetail;
};

// A document-style SOAP 1.1 request in UTF-8: an operation element in the namespace, one child
// element per argument, in order.
QByteArray WriteSoapRequest(const QString &Namespace, const QString &Operation,
                            const QList<QPair<QString, QString>> &Arguments);

// Reads a SOAP 1.1 answer. Returns the fault when the body holds one; raises qv::Exception when the
// text is not a SOAP envelope at all.
SoapFault ReadSoapResponse(const QByteArray &Response);

// The body of the last SOAP request posted on this thread (set before each post), and the request
// kept when a SOAP fault was handled. Both are per thread.
QString LastSoapRequest();
void SetLastSoapRequest(const QString &Request);
QString FailedSoapRequest();
void SetFailedSoapRequest(const QString &Request);

// Posts Request as a SOAP 1.1 call to Url and waits for the answer (a local event loop; needs a
// QCoreApplication). Sets LastSoapRequest first. Raises SoapFaultException for a fault and
// qv::Exception for a transport failure.
void PostSoapRequest(const QString &Url, const QByteArray &SoapAction, const QByteArray &Request,
                     int TimeoutMs = 60000);

} // namespace qv
