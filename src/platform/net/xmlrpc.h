#pragma once

#include "platform/core/exception.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <utility>

namespace qv {

// One XML-RPC value. A scalar keeps its value in the matching member; an empty value (isEmpty) has
// a type and no content and is written as an empty element of that type ("<int></int>"), which is
// what is sent for a Null.
class XmlRpcValue {
public:
    enum Type { Int, Boolean, String, Double, DateTime, Base64, Struct, Array };

    XmlRpcValue() = default;
    static XmlRpcValue fromInt(qint64 v);
    static XmlRpcValue fromBool(bool v);
    static XmlRpcValue fromString(const QString &v);
    static XmlRpcValue fromDouble(double v);
    static XmlRpcValue fromDateTime(const QDateTime &v);
    // A local date and time (seconds).
    static XmlRpcValue fromDateTime(const QDate &date, const QTime &time);
    static XmlRpcValue fromBase64(const QByteArray &bytes);
    static XmlRpcValue makeStruct();
    static XmlRpcValue makeArray();
    static XmlRpcValue empty(Type type);

    Type type() const { return m_type; }
    bool isEmpty() const { return m_empty; }
    qint64 toInt() const { return m_int; }
    bool toBool() const { return m_int != 0; }
    double toDouble() const { return m_double; }
    const QString &toString() const { return m_string; }
    // Local time, as the format carries no zone.
    QDateTime toDateTime() const;
    const QByteArray &toBytes() const { return m_bytes; }

    // Struct members in their order (a name may repeat as it came) and array items.
    QList<QPair<QString, XmlRpcValue>> members;
    QList<XmlRpcValue> items;
    // A struct member by name; nullptr when absent.
    const XmlRpcValue *member(const QString &name) const;
    void addMember(const QString &name, XmlRpcValue value) { members.append({name, std::move(value)}); }
    void append(XmlRpcValue value) { items.append(std::move(value)); }

    // The value as text: strings as they are, numbers, "1"/"0", the date-time as written, base64
    // as its bytes read as UTF-8; empty for structs, arrays and empty values.
    QString text() const;

    // The value as a Variant: strings, ints, booleans, doubles and date-times as themselves, base64
    // as its text; Null for structs, arrays and empty values.
    QVariant toVariant() const;

    bool operator==(const XmlRpcValue &other) const;

private:
    Type m_type = String;
    bool m_empty = false;
    qint64 m_int = 0;
    double m_double = 0;
    QString m_string;
    // Kept without a zone: working out the local offset of every value read would dominate reading.
    QDate m_date;
    QTime m_time;
    QByteArray m_bytes;
};

// An answer: parameters, or a fault with its members.
struct XmlRpcResponse {
    bool isFault = false;
    QList<XmlRpcValue> params;
    XmlRpcValue fault;
    // One line "name = value" per fault member, joined by CR LF.
    QString faultText() const;
};

// A methodCall in UTF-8 with an XML declaration.
QByteArray WriteXmlRpcRequest(const QString &methodName, const QList<XmlRpcValue> &params);
// Writes one <value> element (used by the request writer and the tests).
QByteArray WriteXmlRpcValue(const XmlRpcValue &value);
// Reads a methodResponse. Raises qv::Exception when the text is not one (malformed XML, unknown
// elements, values nested deeper than 64 levels).
XmlRpcResponse ReadXmlRpcResponse(const QByteArray &text);

// The largest XML-RPC answer taken, in bytes, when a call does not set its own; by default
// HttpDefaultMaxAnswerBytes. The shell points it at its setting.
std::function<qint64()> &XmlRpcMaxAnswerBytes();

// One XML-RPC call over HTTP POST (HttpPostBlocking: user input held back while waiting, 60
// seconds at most, an answer longer than maxAnswerBytes refused). The password goes only into the
// Basic header.
class XmlRpcCall {
public:
    QString url;
    bool basicAuthentication = false;
    QString userName;
    QString password;
    QString methodName;
    QList<XmlRpcValue> params;
    int timeoutMs = 60000;
    // Below 0: XmlRpcMaxAnswerBytes(); 0: no limit.
    qint64 maxAnswerBytes = -1;

    // Posts the call and reads the answer. Transport failures raise qv::Exception; a fault is
    // returned. The raw answer stays in responseText.
    XmlRpcResponse Execute();
    QByteArray responseText;
};

// Where the request and answer bodies of every call go ("http_send.xml", "http_recv.xml"): the
// folder this returns, or nowhere when it returns an empty text. By default: the program's folder
// when the first command-line argument is "DEBUG", else nothing. The shell and tests replace it.
std::function<QString()> &XmlRpcDebugFolder();

} // namespace qv

Q_DECLARE_TYPEINFO(qv::XmlRpcValue, Q_RELOCATABLE_TYPE);
