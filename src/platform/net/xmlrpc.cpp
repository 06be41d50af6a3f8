/*
 * Encodes XML-RPC values and requests, decodes method responses and runs one blocking call.
 * XmlRpcValue holds one tagged value (a scalar, a struct of named members or an array of items),
 * plus an empty flag for content-less or nil values. The writers turn values into XML text, and
 * XmlRpcReader strictly parses a methodResponse into params or a fault struct, raising
 * qv::Exception otherwise. XmlRpcCall::Execute() writes the request, posts it with an answer size
 * limit, optionally dumps both bodies, then parses the answer.
 */
#include "platform/net/xmlrpc.h"

#include "platform/net/httpblocking.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

namespace qv {

XmlRpcValue XmlRpcValue::fromInt(qint64 v)
{
    XmlRpcValue r;
    r.m_type = Int;
    r.m_int = v;
    return r;
}

XmlRpcValue XmlRpcValue::fromBool(bool v)
{
    XmlRpcValue r;
    r.m_type = Boolean;
    // Booleans share m_int with Int, stored as 0 or 1, so text() and == treat them alike.
    r.m_int = v ? 1 : 0;
    return r;
}

XmlRpcValue XmlRpcValue::fromString(const QString &v)
{
    XmlRpcValue r;
    r.m_type = String;
    r.m_string = v;
    return r;
}

XmlRpcValue XmlRpcValue::fromDouble(double v)
{
    XmlRpcValue r;
    r.m_type = Double;
    r.m_double = v;
    return r;
}

XmlRpcValue XmlRpcValue::fromDateTime(const QDateTime &v)
{
    XmlRpcValue r;
    r.m_type = DateTime;
    // Seconds are what the format carries.
    const QDateTime local = v.toLocalTime();
    r.m_date = local.date();
    // Example: 10:20:30.500 is kept as 10:20:30, because the milliseconds are dropped.
    r.m_time = QTime(local.time().hour(), local.time().minute(), local.time().second());
    return r;
}

XmlRpcValue XmlRpcValue::fromDateTime(const QDate &date, const QTime &time)
{
    XmlRpcValue r;
    r.m_type = DateTime;
    r.m_date = date;
    r.m_time = time;
    return r;
}

XmlRpcValue XmlRpcValue::fromBase64(const QByteArray &bytes)
{
    XmlRpcValue r;
    r.m_type = Base64;
    r.m_bytes = bytes;
    return r;
}

XmlRpcValue XmlRpcValue::makeStruct()
{
    XmlRpcValue r;
    r.m_type = Struct;
    return r;
}

XmlRpcValue XmlRpcValue::makeArray()
{
    XmlRpcValue r;
    r.m_type = Array;
    return r;
}

XmlRpcValue XmlRpcValue::empty(Type type)
{
    XmlRpcValue r;
    r.m_type = type;
    // The empty flag marks a typed value without content, such as <int></int> or nil. The writer
    // emits an empty element for it, and text() and toVariant() return null values.
    r.m_empty = true;
    return r;
}

QDateTime XmlRpcValue::toDateTime() const
{
    // An empty or non-DateTime value gives an invalid QDateTime. Otherwise the parts are read as
    // local time, matching the conversion in fromDateTime.
    return m_empty || m_type != DateTime ? QDateTime() : QDateTime(m_date, m_time);
}

const XmlRpcValue *XmlRpcValue::member(const QString &name) const
{
    // This is a linear search: the first member with the name wins, and null means there is none.
    for (const auto &m : members)
        if (m.first == name)
            return &m.second;
    return nullptr;
}

QString XmlRpcValue::text() const
{
    if (m_empty)
        return QString();
    switch (m_type) {
    case Int:
        return QString::number(m_int);
    case Boolean:
        return m_int ? QStringLiteral("1") : QStringLiteral("0");
    case String:
        return m_string;
    case Double:
        // Gives the shortest form that reads back to the same double, e.g. 0.1 prints as "0.1"
        // rather than a 17-digit expansion.
        return QString::number(m_double, 'g', QLocale::FloatingPointShortest);
    case DateTime:
        // Produces 8 date digits, "T", then HH:mm:ss, the same shape that readDateTime accepts.
        return m_date.toString(QStringLiteral("yyyyMMdd")) + u'T' + m_time.toString(QStringLiteral("HH:mm:ss"));
    case Base64:
        // Base64 values give their decoded bytes read as UTF-8, not the Base64 text.
        return QString::fromUtf8(m_bytes);
    case Struct:
    case Array:
        break;
    }
    return QString();
}

QVariant XmlRpcValue::toVariant() const
{
    if (m_empty)
        return QVariant();
    switch (m_type) {
    case Int:
        return QVariant(m_int);
    case Boolean:
        return QVariant(m_int != 0);
    case String:
        return QVariant(m_string);
    case Double:
        return QVariant(m_double);
    case DateTime:
        return QVariant(toDateTime());
    case Base64:
        // Base64 becomes a string through text(), so the variant carries the bytes read as UTF-8.
        return QVariant(text());
    case Struct:
    case Array:
        break;
    }
    return QVariant();
}

bool XmlRpcValue::operator==(const XmlRpcValue &other) const
{
    // Type and empty flag must both match; two empty values of one type are equal without their
    // content being compared.
    if (m_type != other.m_type || m_empty != other.m_empty)
        return false;
    if (m_empty)
        return true;
    switch (m_type) {
    case Int:
    case Boolean:
        return m_int == other.m_int;
    case String:
        return m_string == other.m_string;
    case Double:
        return m_double == other.m_double;
    case DateTime:
        return m_date == other.m_date && m_time == other.m_time;
    case Base64:
        return m_bytes == other.m_bytes;
    case Struct:
        return members == other.members;
    case Array:
        return items == other.items;
    }
    return false;
}

QString XmlRpcResponse::faultText() const
{
    QStringList lines;
    for (const auto &m : fault.members)
        lines << m.first + QStringLiteral(" = ") + m.second.text();
    return lines.join(QStringLiteral("\r\n"));
}

namespace {

// XML text content. Characters XML 1.0 cannot carry (below 32 other than TAB, LF, CR) are left out;
// CR is written as a reference so that it survives the reader's line-end handling.
void xmlRpcWriteText(QByteArray &out, const QString &text)
{
    QString esc;
    esc.reserve(text.size());
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '&':
            esc += QLatin1String("&amp;");
            break;
        case '<':
            esc += QLatin1String("&lt;");
            break;
        case '>':
            esc += QLatin1String("&gt;");
            break;
        case '\r':
            esc += QLatin1String("&#13;");
            break;
        case '\t':
        case '\n':
            esc += ch;
            break;
        default:
            // 0xFFFE and 0xFFFF are left out too, as XML forbids them. Everything else is kept as
            // UTF-16 units and UTF-8 encoded at the end.
            if (ch.unicode() >= 32 && ch.unicode() != 0xFFFE && ch.unicode() != 0xFFFF)
                esc += ch;
        }
    }
    out += esc.toUtf8();
}

void xmlRpcWriteValue(QByteArray &out, const XmlRpcValue &v)
{
    // The table is indexed by the Type value, so its order must match the order of
    // XmlRpcValue::Type.
    static const char *const names[] = {"int", "boolean", "string", "double", "dateTime.iso8601", "base64", "struct", "array"};
    const char *name = names[v.type()];
    // Integers outside the 32-bit range are tagged i8, e.g. 3000000000 is written as
    // <i8>3000000000</i8>, while 5 stays <int>5</int>.
    if (v.type() == XmlRpcValue::Int && !v.isEmpty() && (v.toInt() > 2147483647LL || v.toInt() < -2147483648LL))
        name = "i8";
    out += "<value><";
    out += name;
    out += '>';
    // An empty value is written as an empty typed element, e.g. <value><double></double></value>,
    // which the reader turns back into an empty Double.
    if (!v.isEmpty()) {
        switch (v.type()) {
        case XmlRpcValue::Struct:
            for (const auto &m : v.members) {
                out += "<member><name>";
                xmlRpcWriteText(out, m.first);
                out += "</name>";
                xmlRpcWriteValue(out, m.second);
                out += "</member>";
            }
            break;
        case XmlRpcValue::Array:
            out += "<data>";
            for (const auto &item : v.items)
                xmlRpcWriteValue(out, item);
            out += "</data>";
            break;
        case XmlRpcValue::Base64:
            out += v.toBytes().toBase64();
            break;
        default:
            xmlRpcWriteText(out, v.text());
        }
    }
    out += "</";
    out += name;
    out += "></value>";
}

// A one-pass strict reader over QXmlStreamReader. Each helper consumes events up to an expected
// element and calls fail() on an unexpected element, non-blank text or an XML error. A malformed
// answer therefore raises qv::Exception with the line number.
class XmlRpcReader {
public:
    explicit XmlRpcReader(const QByteArray &text) : r(text) {}

    XmlRpcResponse read()
    {
        XmlRpcResponse resp;
        nextElement();
        if (r.name() != u"methodResponse")
            fail();
        nextElement();
        if (r.name() == u"fault") {
            resp.isFault = true;
            nextElement();
            expect(u"value");
            // The fault is a single value that must be a struct; faultText() later renders its
            // members.
            resp.fault = readValue(0);
            if (resp.fault.type() != XmlRpcValue::Struct)
                fail();
            endOf(u"fault");
        } else if (r.name() == u"params") {
            // Accepts any number of param elements, none included; each holds exactly one value,
            // read at depth 0.
            for (;;) {
                if (!nextElementOrEnd(u"params"))
                    break;
                expect(u"param");
                nextElement();
                expect(u"value");
                resp.params.append(readValue(0));
                endOf(u"param");
            }
        } else {
            fail();
        }
        endOf(u"methodResponse");
        // Only non-element content may follow the root; a further element fails here or as a
        // reader error below.
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement())
                fail();
        }
        // Raises errors the stream reader detected while reading the tail, such as malformed
        // trailing XML.
        if (r.hasError())
            fail();
        return resp;
    }

private:
    QXmlStreamReader r;

    [[noreturn]] void fail()
    {
        QString why = r.hasError() ? r.errorString() : QStringLiteral("unexpected content");
        throw Exception(QCoreApplication::translate("XmlRpc", "Неверный ответ XML-RPC (строка %1): %2")
                            .arg(r.lineNumber())
                            .arg(why));
    }

    void expect(QStringView name)
    {
        if (r.name() != name)
            fail();
    }

    // Moves to the next start element; anything but blanks, comments and processing instructions
    // before it is an error.
    void nextElement()
    {
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement())
                return;
            if (r.isCharacters() && !r.isWhitespace())
                fail();
            if (r.isEndElement())
                fail();
        }
        fail();
    }

    // Moves to the next start element, or returns false at the end element of parent.
    bool nextElementOrEnd(QStringView parent)
    {
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement())
                return true;
            if (r.isEndElement()) {
                if (r.name() != parent)
                    fail();
                return false;
            }
            if (r.isCharacters() && !r.isWhitespace())
                fail();
        }
        fail();
    }

    void endOf(QStringView name)
    {
        // Used after a complete child: the parent's end tag must come next, and a further start
        // element fails.
        if (nextElementOrEnd(name))
            fail();
    }

    QString elementText()
    {
        // ErrorOnUnexpectedElement turns a child element inside a text-only element into a reader
        // error, which fail() reports.
        const QString t = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (r.hasError())
            fail();
        return t;
    }

    // At the start of <value>; returns at its end.
    XmlRpcValue readValue(int depth)
    {
        // Caps the nesting of structs and arrays at 64 levels, so deeply nested answers fail
        // rather than recursing without bound.
        if (depth > 64)
            fail();
        QString direct;
        while (!r.atEnd()) {
            r.readNext();
            // Text directly inside <value> is collected. If the value ends without a type element,
            // that text becomes a string, as XML-RPC does for untyped values.
            if (r.isCharacters()) {
                direct += r.text();
                continue;
            }
            if (r.isEndElement()) {
                if (r.name() != u"value")
                    fail();
                return XmlRpcValue::fromString(direct);
            }
            if (r.isStartElement()) {
                // Text beside a type element must be blank: <value> <int>1</int> </value> is
                // accepted, while <value>x<int>1</int></value> fails.
                if (!direct.trimmed().isEmpty())
                    fail();
                XmlRpcValue v = readTyped(depth);
                endOf(u"value");
                return v;
            }
        }
        fail();
    }

    // "yyyyMMddTHH:mm:ss" read by hand: the general parser works out the zone for every value.
    XmlRpcValue readDateTime(const QString &t)
    {
        // Example: "yyyy-MM-ddTHH:mm:ss" with its hyphens removed by readTyped has 17 characters,
        // with "T" at 8 and colons at 11 and 14. A time zone suffix makes it longer, so it fails.
        if (t.size() != 17 || t.at(8) != u'T' || t.at(11) != u':' || t.at(14) != u':')
            fail();
        auto number = [&](int from, int len) {
            int v = 0;
            for (int i = from; i < from + len; ++i) {
                const char16_t c = t.at(i).unicode();
                if (c < u'0' || c > u'9')
                    fail();
                v = v * 10 + (c - u'0');
            }
            return v;
        };
        const QDate date(number(0, 4), number(4, 2), number(6, 2));
        const QTime time(number(9, 2), number(12, 2), number(15, 2));
        // Out-of-range parts such as month 13 or hour 24 make the date or time invalid, and the
        // value fails.
        if (!date.isValid() || !time.isValid())
            fail();
        return XmlRpcValue::fromDateTime(date, time);
    }

    XmlRpcValue readTyped(int depth)
    {
        const QStringView name = r.name();
        if (name == u"int" || name == u"i4" || name == u"i8") {
            const QString t = elementText().trimmed();
            // Empty content gives an empty Int instead of an error; boolean, double and dateTime
            // below do the same.
            if (t.isEmpty())
                return XmlRpcValue::empty(XmlRpcValue::Int);
            bool ok = false;
            // toLongLong accepts the full 64-bit range for int and i4 alike. Text that does not
            // parse, or overflows, fails.
            const qint64 v = t.toLongLong(&ok);
            if (!ok)
                fail();
            return XmlRpcValue::fromInt(v);
        }
        if (name == u"boolean") {
            const QString t = elementText().trimmed();
            if (t.isEmpty())
                return XmlRpcValue::empty(XmlRpcValue::Boolean);
            // Only "0" and "1" are accepted; "true" or "false" fail.
            if (t != u"0" && t != u"1")
                fail();
            return XmlRpcValue::fromBool(t == u"1");
        }
        if (name == u"string")
            return XmlRpcValue::fromString(elementText());
        if (name == u"double") {
            const QString t = elementText().trimmed();
            if (t.isEmpty())
                return XmlRpcValue::empty(XmlRpcValue::Double);
            bool ok = false;
            const double v = t.toDouble(&ok);
            if (!ok)
                fail();
            return XmlRpcValue::fromDouble(v);
        }
        if (name == u"dateTime.iso8601") {
            QString t = elementText().trimmed();
            if (t.isEmpty())
                return XmlRpcValue::empty(XmlRpcValue::DateTime);
            // Removing hyphens lets both the basic and the hyphenated date form reach readDateTime
            // as 17 characters.
            t.remove(u'-');
            return readDateTime(t);
        }
        if (name == u"base64") {
            QString t = elementText();
            // Blanks, tabs and line breaks are removed so that wrapped Base64 text decodes. Any
            // other stray character aborts decoding and fails.
            t.remove(u' ').remove(u'\n').remove(u'\r').remove(u'\t');
            const auto decoded = QByteArray::fromBase64Encoding(t.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                fail();
            return XmlRpcValue::fromBase64(*decoded);
        }
        // nil reads as an empty String value; any content it has is consumed and dropped.
        if (name == u"nil") {
            elementText();
            return XmlRpcValue::empty(XmlRpcValue::String);
        }
        if (name == u"struct") {
            XmlRpcValue s = XmlRpcValue::makeStruct();
            // Each member is a name element followed by a value element, added in document order
            // through addMember.
            while (nextElementOrEnd(u"struct")) {
                expect(u"member");
                nextElement();
                expect(u"name");
                const QString memberName = elementText();
                nextElement();
                expect(u"value");
                s.addMember(memberName, readValue(depth + 1));
                endOf(u"member");
            }
            return s;
        }
        if (name == u"array") {
            XmlRpcValue a = XmlRpcValue::makeArray();
            // An array must hold exactly one data element; an empty data element gives an empty
            // array.
            nextElement();
            expect(u"data");
            while (nextElementOrEnd(u"data")) {
                expect(u"value");
                a.append(readValue(depth + 1));
            }
            endOf(u"array");
            return a;
        }
        fail();
    }
};

void xmlRpcDump(const QString &fileName, const QByteArray &body)
{
    // Dumping is off when there is no folder function or it returns an empty folder. The default
    // function returns the program folder only when the first command-line argument is DEBUG, in
    // any letter case.
    const QString folder = XmlRpcDebugFolder() ? XmlRpcDebugFolder()() : QString();
    if (folder.isEmpty())
        return;
    // The bodies hold whatever the forum holds: readable by the user alone.
    QFile f(QDir(folder).filePath(fileName));
    // The permissions apply when open creates the file and are set again for a file that already
    // existed. The body is written only when both steps succeed; failures are ignored.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        f.write(body);
}

} // namespace

QByteArray WriteXmlRpcValue(const XmlRpcValue &value)
{
    QByteArray out;
    xmlRpcWriteValue(out, value);
    return out;
}

QByteArray WriteXmlRpcRequest(const QString &methodName, const QList<XmlRpcValue> &params)
{
    // The method name is escaped like any other text, and each parameter gets its own param
    // element, in order.
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<methodCall><methodName>";
    xmlRpcWriteText(out, methodName);
    out += "</methodName><params>";
    for (const auto &p : params) {
        out += "<param>";
        xmlRpcWriteValue(out, p);
        out += "</param>";
    }
    out += "</params></methodCall>\n";
    return out;
}

XmlRpcResponse ReadXmlRpcResponse(const QByteArray &text)
{
    return XmlRpcReader(text).read();
}

std::function<QString()> &XmlRpcDebugFolder()
{
    static std::function<QString()> folder = [] {
        const QStringList args = QCoreApplication::arguments();
        // Example: "prog debug" and "prog DEBUG" both turn dumping on; "prog" alone does not.
        if (args.size() > 1 && args.at(1).toUpper() == QLatin1String("DEBUG"))
            return QCoreApplication::applicationDirPath();
        return QString();
    };
    return folder;
}

std::function<qint64()> &XmlRpcMaxAnswerBytes()
{
    // This is the default limit. Execute() consults this function only when the call's own
    // maxAnswerBytes is negative.
    static std::function<qint64()> limit = [] { return HttpDefaultMaxAnswerBytes; };
    return limit;
}

XmlRpcResponse XmlRpcCall::Execute()
{
    const QByteArray body = WriteXmlRpcRequest(methodName, params);
    xmlRpcDump(QStringLiteral("http_send.xml"), body);
    // Cleared first, so a post that raises leaves no answer from an earlier call in responseText.
    responseText.clear();
    // Precedence: the call's own limit when it is zero or more, then the global function if set,
    // then HttpDefaultMaxAnswerBytes.
    const qint64 limit = maxAnswerBytes >= 0    ? maxAnswerBytes
                         : XmlRpcMaxAnswerBytes() ? XmlRpcMaxAnswerBytes()()
                                                  : HttpDefaultMaxAnswerBytes;
    responseText = HttpPostBlocking(QUrl(url), body, QByteArrayLiteral("text/xml; charset=utf-8"), basicAuthentication,
                                    userName, password, timeoutMs, limit);
    xmlRpcDump(QStringLiteral("http_recv.xml"), responseText);
    // responseText keeps the raw answer even when parsing raises, so callers can still read it.
    return ReadXmlRpcResponse(responseText);
}

} // namespace qv
