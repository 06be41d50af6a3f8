/*
 * Implements a data-layer driver over the ODBC driver manager, whose entry points are loaded at
 * run time and reached through odbc(). open() builds the connection string, connects, and learns
 * the server family, which then steers the transaction probe, message handling and base-table
 * lookup. execute() splices the statement's parts with '?' markers, binds each value through
 * bindingFor(), runs the statement, and reads each result into a RowStore through
 * Statement::readRows(). Driver return codes become ServerError through cleaned diagnostics.
 * cancel() reaches the running statement handle from another thread through a mutex-guarded
 * pointer that execute() sets and clears.
 */
#include "platform/odbc/odbcdriver.h"

#include "platform/core/sonamelibrary.h"
#include "platform/core/variant.h"
#include "platform/data/drivers/driverregistry.h"
#include "platform/data/drivers/sessiondates.h"
#include "platform/data/connection/servererror.h"
#include "platform/odbc/odbcconnectionstring.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstring>
#include <QCoreApplication>

namespace qv::odbc {

using namespace qv::data;

namespace {

// The functions of the ODBC driver manager (unixODBC) the driver calls. The library is opened by its soname
// when the first ODBC driver is made, not linked: the program would otherwise load it (and libltdl behind
// it) before main() on every start, although most runs never reach a server through ODBC.
#define QV_ODBC_LIBRARY_FUNCTIONS(X)                                                                    \
    X(SQLAllocHandle) X(SQLBindParameter) X(SQLCancel) X(SQLColAttributeW) X(SQLDescribeColW)           \
    X(SQLDescribeParam) X(SQLDisconnect) X(SQLDriverConnectW) X(SQLExecDirectW) X(SQLFetch)             \
    X(SQLFreeHandle) X(SQLGetConnectAttr) X(SQLGetConnectAttrW) X(SQLGetData) X(SQLGetDiagRecW)         \
    X(SQLGetInfoW) X(SQLMoreResults) X(SQLNumResultCols) X(SQLPrepareW) X(SQLRowCount)                  \
    X(SQLSetConnectAttr) X(SQLSetEnvAttr) X(SQLSetStmtAttr)

struct OdbcLibrary {
    QV_SONAME_LIBRARY_FUNCTIONS(QV_ODBC_LIBRARY_FUNCTIONS)
};

// constinit makes this a constant-initialized global, so creating it needs no code before main();
// the library itself is opened by the first tryLoad().
constinit qv::SonameLibrary<OdbcLibrary> odbcLibrary(QV_ODBC_LIBRARY);

// The driver manager's functions. Only called with handles of a driver whose constructor loaded them.
const OdbcLibrary &odbc()
{
    // This is asserted rather than checked because, under the rule above, the constructor's
    // tryLoad() has already succeeded for any handle that reaches this point.
    const OdbcLibrary *library = odbcLibrary.tryLoad();
    Q_ASSERT(library != nullptr);
    return *library;
}

// The casts in wide() and fromWide() between QString's UTF-16 storage and SQLWCHAR depend on this.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the ODBC wide character must be UTF-16");

// These are driver-specific type codes that SQLDescribeColW may report. columnFor() maps time(n)
// to Time, and the datetimeoffset code falls to its default case, WideString.
constexpr SQLSMALLINT SqlSsTime2 = -154;      // SQL Server's time(n)
constexpr SQLSMALLINT SqlSsTimestampOffset = -155; // SQL Server's datetimeoffset

// Borrows the QString's own buffer, so the pointer is valid only while text lives unchanged. Each
// caller passes a named QString that outlives the ODBC call.
const SQLWCHAR *wide(const QString &text)
{
    return reinterpret_cast<const SQLWCHAR *>(text.utf16());
}

QString fromWide(const SQLWCHAR *text, qsizetype length)
{
    // length counts characters, not bytes; callers clamp it to their buffer first.
    return QString(reinterpret_cast<const QChar *>(text), length);
}

// ---- diagnostics --------------------------------------------------------------------------------------

struct Diagnostic {
    QString state;
    qint32 native = 0;
    QString text;
};

// Collects every diagnostic record of a handle. Record numbers start at 1, and the loop stops at
// the first call that does not succeed, which is SQL_NO_DATA once the records run out. A null
// handle gives an empty list.
QList<Diagnostic> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    QList<Diagnostic> out;
    if (!handle)
        return out;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[2048];
        SQLSMALLINT length = 0;
        const SQLRETURN rc = odbc().SQLGetDiagRecW(handleType, handle, i, state, &native, message,
                                                   static_cast<SQLSMALLINT>(std::size(message)), &length);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            break;
        // length reports the full message even when it was cut, so it is clamped to the 2047
        // characters before the terminator. For example, a 3000-character message yields its first
        // 2047 characters.
        const qsizetype n = std::min<qsizetype>(length, qsizetype(std::size(message)) - 1);
        // An SQLSTATE is always five characters, so the terminator in the sixth slot is not read.
        out.append(Diagnostic{fromWide(state, 5), native, fromWide(message, n)});
    }
    return out;
}

// The server's own words: without the "[driver manager][driver][server]" prefixes and, for PostgreSQL's
// driver, without its severity word and its trailing "Error while executing the query".
QString cleanText(QString text)
{
    // Example: "[unixODBC][FreeTDS][SQL Server]Login failed" loses each leading bracketed part in
    // turn, leaving "Login failed". A '[' with no ']' after it stops the loop.
    while (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            break;
        text.remove(0, close + 1);
    }
    // Removes the trailer, together with an optional ';', blanks and newline before it, only at
    // the very end of the text.
    text.remove(QRegularExpression(QStringLiteral(";?\\s*\\n?Error while executing the query\\s*$")));
    // Only the first severity word that matches is removed. For example, "ERROR:  relation x does
    // not exist" becomes "relation x does not exist" after the trim below.
    for (const char *prefix : {"ERROR:", "FATAL:", "PANIC:", "NOTICE:", "WARNING:", "INFO:", "LOG:", "DEBUG:"}) {
        if (text.startsWith(QLatin1StringView(prefix))) {
            text.remove(0, qsizetype(std::strlen(prefix)));
            break;
        }
    }
    text = text.trimmed();
    // A ';' that is left at the end after trimming is removed too.
    if (text.endsWith(u';'))
        text.chop(1);
    return text;
}

// Class 08 is the standard class of connection exceptions, and 57P01 to 57P03 are PostgreSQL's
// shutdown and cannot-connect-now codes. check() reports any of these as a lost connection.
bool isConnectionState(const QString &state)
{
    return state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") || state == QLatin1String("57P02") ||
           state == QLatin1String("57P03");
}

// ---- values sent ------------------------------------------------------------------------------------

QString decimalText(double d)
{
    // The C locale always gives '.' as the separator, and the shortest form reads back as the same
    // double: 2.5 gives "2.5" and 3.0 gives "3".
    return QLocale::c().toString(d, 'f', QLocale::FloatingPointShortest);
}

// The text form of a value sent without a type; the server reads it as whatever its place needs.
QString untypedText(const QVariant &v)
{
    // Each form is one that a server parses from text. A date-time becomes "yyyy-MM-dd
    // HH:mm:ss.zzz" with a blank in the middle and no time zone. Bytes become "\x" followed by
    // lowercase hex, so the bytes 0x01 0xAB give "\x01ab". Any other type uses QVariant's own
    // text.
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
        return decimalText(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.date().toString(Qt::ISODate) + u' ' + dt.time().toString(QStringLiteral("HH:mm:ss.zzz"));
    }
    case QMetaType::QByteArray:
        return QStringLiteral("\\x") + QString::fromLatin1(v.toByteArray().toHex());
    default:
        return v.toString();
    }
}

// One value bound to one marker; its buffer lives until the statement has run.
struct Binding {
    // The defaults describe a text value. A NULL text value keeps them, and only its indicator
    // changes.
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLSMALLINT sqlType = SQL_WVARCHAR;
    SQLULEN columnSize = 1;
    SQLSMALLINT digits = 0;
    // ODBC keeps the address of this buffer from binding until the statement runs, so it must not
    // be freed or reallocated before then.
    QByteArray data;
    // Holds the byte length for text, decimal and binary values, 0 for fixed-size C types, and
    // SQL_NULL_DATA for NULL.
    SQLLEN indicator = 0;
};

template <typename T> QByteArray bytesOf(const T &value)
{
    // Copies the raw object bytes of a number or ODBC struct, so that one QByteArray member can
    // carry any C type.
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
}

// Binds UTF-16 code units. The byte length is twice the QString size, and the column size counts
// code units. Above 4000 units the long type is used: 5000 characters give 10000 bytes bound as
// SQL_WLONGVARCHAR. An empty text still gets column size 1.
void bindText(Binding &b, const QString &text)
{
    b.cType = SQL_C_WCHAR;
    b.data = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    b.indicator = b.data.size();
    b.sqlType = text.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
    b.columnSize = std::max<SQLULEN>(SQLULEN(text.size()), 1);
}

// Chooses the ODBC C and SQL types for one bound value. An untyped value, an unknown type or any
// text type is sent as text through untypedText(), and the server converts it to the type its
// place needs. A typed value is first converted to its field type with convertValue, then packed
// into the matching ODBC struct. A NULL keeps its type and gets SQL_NULL_DATA.
Binding bindingFor(const BoundValue &value)
{
    Binding b;
    FieldType type = value.type;
    // An Unknown or Variant type is narrowed to the type of the QVariant it holds before a case is
    // chosen.
    if (type == FieldType::Unknown || type == FieldType::Variant)
        type = fieldTypeOfVariant(value.value);
    const bool null = isNullOrEmpty(value.value);
    if (!value.typed || type == FieldType::Unknown || isTextType(type)) {
        if (null) {
            b.indicator = SQL_NULL_DATA;
            return b;
        }
        bindText(b, untypedText(value.value));
        return b;
    }
    const QVariant v = null ? QVariant() : convertValue(value.value, type);
    switch (type) {
    case FieldType::Boolean:
        b.cType = SQL_C_BIT;
        b.sqlType = SQL_BIT;
        if (!null)
            b.data = bytesOf(static_cast<unsigned char>(v.toBool() ? 1 : 0));
        break;
    case FieldType::SmallInt:
        b.cType = SQL_C_SSHORT;
        b.sqlType = SQL_SMALLINT;
        if (!null)
            b.data = bytesOf(static_cast<SQLSMALLINT>(v.toInt()));
        break;
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
        b.cType = SQL_C_SLONG;
        b.sqlType = SQL_INTEGER;
        if (!null)
            b.data = bytesOf(static_cast<SQLINTEGER>(v.toInt()));
        break;
    case FieldType::LargeInt:
        b.cType = SQL_C_SBIGINT;
        b.sqlType = SQL_BIGINT;
        if (!null)
            b.data = bytesOf(static_cast<SQLBIGINT>(v.toLongLong()));
        break;
    case FieldType::Float:
        b.cType = SQL_C_DOUBLE;
        b.sqlType = SQL_DOUBLE;
        if (!null)
            b.data = bytesOf(v.toDouble());
        break;
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBcd: {
        b.cType = SQL_C_CHAR;
        b.sqlType = SQL_NUMERIC;
        // The value goes as C-locale text under SQL_NUMERIC with precision 38, and digits counts
        // the places after the point. For example, 12.345 gives "12.345" with digits 3 and
        // indicator 6, while 7 gives "7" with digits 0.
        b.columnSize = 38;
        if (!null) {
            b.data = decimalText(v.toDouble()).toLatin1();
            const qsizetype point = b.data.indexOf('.');
            b.digits = point < 0 ? 0 : static_cast<SQLSMALLINT>(std::min<qsizetype>(b.data.size() - point - 1, 38));
            b.indicator = b.data.size();
        }
        break;
    }
    case FieldType::Date: {
        b.cType = SQL_C_TYPE_DATE;
        b.sqlType = SQL_TYPE_DATE;
        b.columnSize = 10;
        if (!null) {
            const QDate d = v.toDate();
            b.data = bytesOf(SQL_DATE_STRUCT{static_cast<SQLSMALLINT>(d.year()), static_cast<SQLUSMALLINT>(d.month()),
                                             static_cast<SQLUSMALLINT>(d.day())});
        }
        break;
    }
    case FieldType::Time: {
        b.cType = SQL_C_TYPE_TIME;
        b.sqlType = SQL_TYPE_TIME;
        b.columnSize = 8;
        if (!null) {
            const QTime t = v.toTime();
            // SQL_TIME_STRUCT has no fraction field, so milliseconds are dropped here, unlike in
            // the timestamp below.
            b.data = bytesOf(SQL_TIME_STRUCT{static_cast<SQLUSMALLINT>(t.hour()), static_cast<SQLUSMALLINT>(t.minute()),
                                             static_cast<SQLUSMALLINT>(t.second())});
        }
        break;
    }
    case FieldType::DateTime:
    case FieldType::TimeStamp: {
        b.cType = SQL_C_TYPE_TIMESTAMP;
        b.sqlType = SQL_TYPE_TIMESTAMP;
        b.columnSize = 23;
        b.digits = 3;
        if (!null) {
            const QDateTime dt = v.toDateTime();
            const QDate d = dt.date();
            const QTime t = dt.time();
            SQL_TIMESTAMP_STRUCT ts{};
            ts.year = static_cast<SQLSMALLINT>(d.year());
            ts.month = static_cast<SQLUSMALLINT>(d.month());
            ts.day = static_cast<SQLUSMALLINT>(d.day());
            ts.hour = static_cast<SQLUSMALLINT>(t.hour());
            ts.minute = static_cast<SQLUSMALLINT>(t.minute());
            ts.second = static_cast<SQLUSMALLINT>(t.second());
            // ODBC timestamp fractions are nanoseconds, so 250 ms becomes 250000000. A column size
            // of 23 with 3 digits matches "yyyy-mm-dd hh:mm:ss.fff".
            ts.fraction = static_cast<SQLUINTEGER>(t.msec()) * 1000000u;
            b.data = bytesOf(ts);
        }
        break;
    }
    default:
        // A binary type is bound even for NULL, as empty bytes; the final NULL indicator below
        // marks it. Above 8000 bytes it uses the long binary type. Any other type that reaches
        // here goes as text.
        if (isBinaryType(type)) {
            b.cType = SQL_C_BINARY;
            const QByteArray bytes = null ? QByteArray() : v.toByteArray();
            b.sqlType = bytes.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
            b.columnSize = std::max<SQLULEN>(SQLULEN(bytes.size()), 1);
            b.data = bytes;
            b.indicator = bytes.size();
        } else if (!null) {
            bindText(b, untypedText(v));
        }
        break;
    }
    // Variable-length C types keep their byte count, fixed-size ones get 0 because the type
    // already gives their size, and NULL overrides both.
    if (null)
        b.indicator = SQL_NULL_DATA;
    else if (b.cType != SQL_C_WCHAR && b.cType != SQL_C_CHAR && b.cType != SQL_C_BINARY)
        b.indicator = 0;
    return b;
}

// ---- values read -----------------------------------------------------------------------------------

ColumnInfo columnFor(const QString &name, SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits, SQLSMALLINT nullable)
{
    // Maps one described SQL type to the data layer's column info. serverType keeps the raw code
    // as its 16-bit pattern, so a negative driver code such as -154 becomes 65382.
    ColumnInfo c;
    c.name = name;
    c.serverType = static_cast<quint32>(static_cast<quint16>(sqlType));
    c.nullable = nullable != SQL_NO_NULLS;
    // A size of 0, or of 0x7FFFFFFF and above, counts as unbounded and becomes 0.
    const int bounded = size > 0 && size < 0x7FFFFFFF ? static_cast<int>(size) : 0;
    switch (sqlType) {
    case SQL_BIT:
        c.type = FieldType::Boolean;
        break;
    case SQL_TINYINT:
    case SQL_SMALLINT:
        c.type = FieldType::SmallInt;
        break;
    case SQL_INTEGER:
        c.type = FieldType::Integer;
        break;
    case SQL_BIGINT:
        c.type = FieldType::LargeInt;
        break;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        c.type = FieldType::Float;
        break;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        c.type = FieldType::BCD;
        c.precision = bounded;
        c.scale = digits;
        break;
    case SQL_TYPE_DATE:
        c.type = FieldType::Date;
        break;
    case SQL_TYPE_TIME:
    case SqlSsTime2:
        c.type = FieldType::Time;
        break;
    case SQL_TYPE_TIMESTAMP:
        c.type = FieldType::DateTime;
        break;
    case SQL_CHAR:
    case SQL_WCHAR:
        // Fixed text with a known length is FixedChar with that size; fixed text without a known
        // length is Memo.
        c.type = bounded > 0 ? FieldType::FixedChar : FieldType::Memo;
        c.size = bounded;
        break;
    case SQL_VARCHAR:
    case SQL_WVARCHAR:
        // Variable text up to 8000 is String with its size, and longer or unbounded text is Memo
        // with size 0. For example, varchar(255) gives String of size 255, and a reported size of
        // 10000 gives Memo.
        c.type = bounded > 0 && bounded <= 8000 ? FieldType::String : FieldType::Memo;
        c.size = c.type == FieldType::String ? bounded : 0;
        break;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
        c.type = FieldType::Memo;
        break;
    case SQL_BINARY:
        c.type = bounded > 0 ? FieldType::Bytes : FieldType::Blob;
        c.size = bounded;
        break;
    case SQL_VARBINARY:
        c.type = bounded > 0 && bounded <= 8000 ? FieldType::VarBytes : FieldType::Blob;
        c.size = c.type == FieldType::VarBytes ? bounded : 0;
        break;
    case SQL_LONGVARBINARY:
        c.type = FieldType::Blob;
        break;
    case SQL_GUID:
        c.type = FieldType::Guid;
        c.size = 38;
        break;
    default:
        // Any code not listed, including SQL Server's datetimeoffset, is read as WideString.
        c.type = FieldType::WideString;
        break;
    }
    return c;
}

// "HH:MM:SS[.fffffff]" -> milliseconds since midnight; -1 when it is no time.
qint64 parseTime(QStringView s)
{
    // The text needs at least "HH:MM:SS" with both colons in place. The digit pairs go through
    // toInt, so a pair that is not a number counts as 0.
    if (s.size() < 8 || s[2] != u':' || s[5] != u':')
        return -1;
    qint64 ms = (s.mid(0, 2).toInt() * 3600LL + s.mid(3, 2).toInt() * 60LL + s.mid(6, 2).toInt()) * 1000LL;
    // Only the first three fraction digits count, scaled to milliseconds: ".5" gives 500 and
    // ".1234567" gives 123. For example, "10:30:15.25" gives (10*3600+30*60+15)*1000 + 250 =
    // 37815250.
    if (s.size() > 9 && s[8] == u'.') {
        QStringView frac = s.mid(9, 3);
        int value = frac.toInt();
        for (qsizetype i = frac.size(); i < 3; ++i)
            value *= 10;
        ms += value;
    }
    return ms;
}

} // namespace

// ---- one statement handle ---------------------------------------------------------------------------

class OdbcDriver::Statement {
public:
    // Owns one statement handle and frees it on destruction. A failed allocation leaves the handle
    // null, and callers test for that through handle().
    explicit Statement(SQLHDBC dbc)
    {
        if (!SQL_SUCCEEDED(odbc().SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_handle)))
            m_handle = nullptr;
    }
    ~Statement()
    {
        if (m_handle)
            odbc().SQLFreeHandle(SQL_HANDLE_STMT, m_handle);
    }
    // Copying is deleted because two owners would each free the same handle.
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    SQLHSTMT handle() const { return m_handle; }

    // Finds the server's id of a base table (schema, table) and the number of one of its columns.
    using BaseResolver = std::function<std::pair<quint32, int>(const QString &, const QString &, const QString &)>;

    // Every cell of the current result, read into a new row store; resolve (when given) fills in the
    // base table of each column that names one.
    std::shared_ptr<RowStore> readRows(SQLSMALLINT columns, const std::function<void(SQLRETURN)> &check,
                                       const BaseResolver &resolve);

private:
    bool readText(SQLUSMALLINT col, QString &out, const std::function<void(SQLRETURN)> &check);
    bool readBytes(SQLUSMALLINT col, QByteArray &out, const std::function<void(SQLRETURN)> &check);

    SQLHSTMT m_handle = nullptr;
};

// Reads a text cell in pieces of up to 4095 characters. Each SQLGetData call continues where the
// last one stopped, returning SQL_SUCCESS_WITH_INFO while more remains and SQL_SUCCESS on the last
// piece. The function returns false for SQL NULL, and true otherwise with out holding the whole
// text.
bool OdbcDriver::Statement::readText(SQLUSMALLINT col, QString &out, const std::function<void(SQLRETURN)> &check)
{
    out.clear();
    SQLWCHAR buffer[4096];
    while (true) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = odbc().SQLGetData(m_handle, col, SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
        // SQL_NO_DATA means nothing is left to read from the cell, so out keeps what it has
        // gathered.
        if (rc == SQL_NO_DATA)
            return true;
        check(rc);
        if (indicator == SQL_NULL_DATA)
            return false;
        // One slot is kept for the terminator the driver writes. The indicator gives the bytes
        // still left, or says the total is unknown, so a long value fills the buffer: 20000 bytes
        // left give 4095 characters in this round.
        const qsizetype room = qsizetype(std::size(buffer)) - 1;
        const qsizetype chars = (indicator == SQL_NO_TOTAL || indicator / 2 > room) ? room : indicator / 2;
        out.append(reinterpret_cast<const QChar *>(buffer), chars);
        if (rc == SQL_SUCCESS)
            return true;
    }
}

bool OdbcDriver::Statement::readBytes(SQLUSMALLINT col, QByteArray &out, const std::function<void(SQLRETURN)> &check)
{
    out.clear();
    char buffer[16384];
    while (true) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = odbc().SQLGetData(m_handle, col, SQL_C_BINARY, buffer, sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA)
            return true;
        check(rc);
        if (indicator == SQL_NULL_DATA)
            return false;
        // Binary data has no terminator, so all 16384 bytes count whenever more remains.
        const qsizetype n = (indicator == SQL_NO_TOTAL || indicator > SQLLEN(sizeof buffer)) ? qsizetype(sizeof buffer)
                                                                                             : qsizetype(indicator);
        out.append(buffer, n);
        if (rc == SQL_SUCCESS)
            return true;
    }
}

// Describes every column first, then fetches rows until SQL_NO_DATA and reads each cell with
// SQLGetData, choosing the C type from the store's storage kind for that column. A NULL cell is
// left unset in its new row. check() throws on a failing return code, so a failure in the middle
// of fetching abandons the partly filled store.
std::shared_ptr<RowStore> OdbcDriver::Statement::readRows(SQLSMALLINT columns, const std::function<void(SQLRETURN)> &check,
                                                          const BaseResolver &resolve)
{
    QList<ColumnInfo> infos;
    QList<SQLSMALLINT> types;
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
        SQLWCHAR name[256];
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
        SQLULEN size = 0;
        check(odbc().SQLDescribeColW(m_handle, c, name, SQLSMALLINT(std::size(name)), &nameLength, &sqlType, &size, &digits,
                                     &nullable));
        // nameLength can exceed 255 when the name was cut, so it is clamped to the buffer.
        infos.append(columnFor(fromWide(name, std::min<qsizetype>(nameLength, qsizetype(std::size(name)) - 1)), sqlType,
                               size, digits, nullable));
        types.append(sqlType);
        // Only execute() for PostgreSQL passes a resolver. Each lookup runs its own statement on
        // the same connection while this result is still open.
        if (resolve) {
            auto attribute = [&](SQLUSMALLINT field) {
                SQLWCHAR text[256];
                SQLSMALLINT length = 0;
                // sizeof text passes the buffer size in bytes, and length comes back in bytes,
                // which is why it is halved below.
                if (!SQL_SUCCEEDED(odbc().SQLColAttributeW(m_handle, c, field, text, sizeof text, &length, nullptr)))
                    return QString();
                return fromWide(text, std::min<qsizetype>(length / 2, qsizetype(std::size(text)) - 1));
            };
            const QString table = attribute(SQL_DESC_BASE_TABLE_NAME);
            const QString column = attribute(SQL_DESC_BASE_COLUMN_NAME);
            if (!table.isEmpty() && !column.isEmpty()) {
                const auto [id, number] = resolve(attribute(SQL_DESC_SCHEMA_NAME), table, column);
                infos.back().baseTable = id;
                infos.back().baseColumn = number;
            }
        }
    }
    auto store = std::make_shared<RowStore>(infos);
    QString text;
    QByteArray bytes;
    while (true) {
        const SQLRETURN rc = odbc().SQLFetch(m_handle);
        if (rc == SQL_NO_DATA)
            break;
        check(rc);
        const quint32 row = store->appendRow();
        // Cells are read from left to right because SQLGetData, by default, accepts column numbers
        // only in increasing order within a row.
        for (int c = 0; c < columns; ++c) {
            const SQLUSMALLINT col = SQLUSMALLINT(c + 1);
            const ColumnInfo &info = store->column(c);
            SQLLEN indicator = 0;
            switch (store->kind(c)) {
            case StorageKind::Integer: {
                // Boolean columns are stored as the integers 1 and 0.
                if (info.type == FieldType::Boolean) {
                    unsigned char bit = 0;
                    check(odbc().SQLGetData(m_handle, col, SQL_C_BIT, &bit, sizeof bit, &indicator));
                    if (indicator != SQL_NULL_DATA)
                        store->setInteger(row, c, bit ? 1 : 0);
                } else {
                    SQLBIGINT v = 0;
                    check(odbc().SQLGetData(m_handle, col, SQL_C_SBIGINT, &v, sizeof v, &indicator));
                    if (indicator != SQL_NULL_DATA)
                        store->setInteger(row, c, v);
                }
                break;
            }
            case StorageKind::Real: {
                if (types[c] == SQL_DECIMAL || types[c] == SQL_NUMERIC) {
                    // Decimals come as text, so that no digit is lost on the way.
                    if (readText(col, text, check)) {
                        bool ok = false;
                        const double d = QLocale::c().toDouble(text.trimmed(), &ok);
                        if (ok)
                            store->setReal(row, c, d);
                    }
                } else {
                    double d = 0;
                    check(odbc().SQLGetData(m_handle, col, SQL_C_DOUBLE, &d, sizeof d, &indicator));
                    if (indicator != SQL_NULL_DATA)
                        store->setReal(row, c, d);
                }
                break;
            }
            case StorageKind::Date: {
                SQL_DATE_STRUCT d{};
                check(odbc().SQLGetData(m_handle, col, SQL_C_TYPE_DATE, &d, sizeof d, &indicator));
                if (indicator != SQL_NULL_DATA) {
                    // The store counts days from its epoch, so a date one day after the epoch is
                    // stored as 1. An invalid date, such as one from a zeroed struct, leaves the
                    // cell unset.
                    const QDate date(d.year, d.month, d.day);
                    if (date.isValid())
                        store->setInteger(row, c, date.toJulianDay() - RowStore::DateEpochJulianDay);
                }
                break;
            }
            case StorageKind::Time: {
                // Time is read as text because time(n) arrives as a driver-specific type.
                // parseTime() keeps the milliseconds and returns -1 for text that is not a time,
                // which leaves the cell unset.
                if (readText(col, text, check)) {
                    const qint64 ms = parseTime(text.trimmed());
                    if (ms >= 0)
                        store->setInteger(row, c, ms);
                }
                break;
            }
            case StorageKind::DateTime: {
                SQL_TIMESTAMP_STRUCT t{};
                check(odbc().SQLGetData(m_handle, col, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &indicator));
                if (indicator != SQL_NULL_DATA) {
                    const QDate date(t.year, t.month, t.day);
                    if (date.isValid()) {
                        const qint64 days = date.toJulianDay() - RowStore::DateEpochJulianDay;
                        // The value is stored as milliseconds from the epoch: days * 86400000 plus
                        // the milliseconds of the day, with the nanosecond fraction cut to
                        // milliseconds. For example, day 2 at 01:00:00.5 gives 172800000 + 3600500
                        // = 176400500.
                        const qint64 ms = ((t.hour * 60LL + t.minute) * 60LL + t.second) * 1000LL + t.fraction / 1000000u;
                        store->setInteger(row, c, days * 86400000LL + ms);
                    }
                }
                break;
            }
            case StorageKind::Text:
                if (readText(col, text, check))
                    store->setText(row, c, text);
                break;
            case StorageKind::Bytes:
                if (readBytes(col, bytes, check))
                    store->setBytes(row, c, bytes);
                break;
            case StorageKind::Variant:
                // Variant storage receives the cell's text.
                if (readText(col, text, check))
                    store->setVariant(row, c, text);
                break;
            }
        }
    }
    return store;
}

// ---- the driver ------------------------------------------------------------------------------------

OdbcDriver::OdbcDriver()
{
    // Without the driver manager the driver has no environment, and open() says why.
    if (!odbcLibrary.tryLoad())
        return;
    SQLHENV env = nullptr;
    // The environment asks for ODBC 3 behaviour, which the SQL_TYPE_* date codes and SQLSTATEs
    // such as HYT00 used here belong to. If allocation fails, m_env stays null and open() reports
    // the driver manager as unavailable.
    if (SQL_SUCCEEDED(odbc().SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
        odbc().SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        m_env = env;
    }
}

OdbcDriver::~OdbcDriver()
{
    // close() runs first because the connection handle must be freed before the environment it was
    // allocated from.
    close();
    if (m_env)
        odbc().SQLFreeHandle(SQL_HANDLE_ENV, m_env);
}

void OdbcDriver::registerWithDataLayer()
{
    // Each call of the factory makes a separate driver with its own environment and handles.
    DriverRegistry::registerDriver(DriverRegistry::Odbc.toString(), [] { return std::make_unique<OdbcDriver>(); });
}

// Connects through SQLDriverConnectW without prompting. A failed connect is classified from all
// its diagnostic records: a login failure wins over a missing database, which wins over a missing
// driver, and anything else is a connection failure naming host,port. On success it reads the
// server's name, version and user, sets the family, and for PostgreSQL sets the session's date
// style and time zone.
void OdbcDriver::open(const ConnectParams &params)
{
    // Any earlier connection is dropped first, so a failure leaves the driver closed.
    close();
    // Built first: a refused driver goes no further.
    const QString text = OdbcConnectionString::build(params);
    // This is the server as shown in messages: host "db" with port 5432 gives "db,5432", and port
    // 0 gives only the host.
    const QString server = params.host + (params.port > 0 ? u',' + QString::number(params.port) : QString());
    // A missing environment means either the library could not be loaded, in which case the
    // loader's reason is given, or the constructor could not allocate the environment.
    if (!m_env) {
        if (!odbcLibrary.tryLoad()) {
            throw ServerError(odbcLibrary.failureMessage(
                                  QCoreApplication::translate("odbcdriver", "Не удалось загрузить библиотеку ODBC %1: %2")),
                              ErrorCode::ConnectionFailed, QString(), QStringLiteral("IM004"));
        }
        throw ServerError(QCoreApplication::translate("odbcdriver", "Диспетчер драйверов ODBC недоступен"), ErrorCode::ConnectionFailed, QString(),
                          QStringLiteral("IM004"));
    }
    SQLHDBC dbc = nullptr;
    if (!SQL_SUCCEEDED(odbc().SQLAllocHandle(SQL_HANDLE_DBC, m_env, &dbc))) {
        throw ServerError(QCoreApplication::translate("odbcdriver", "Диспетчер драйверов ODBC недоступен"), ErrorCode::ConnectionFailed, QString(),
                          QStringLiteral("IM004"));
    }
    // The login timeout and the connection timeout both take the same number of seconds. A value
    // of 0 or less leaves the driver's defaults.
    if (params.timeoutSeconds > 0) {
        odbc().SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(params.timeoutSeconds)), 0);
        odbc().SQLSetConnectAttr(dbc, SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(params.timeoutSeconds)), 0);
    }
    SQLWCHAR out[1024];
    SQLSMALLINT outLength = 0;
    // The length is given in characters. out receives the completed connection string, which is
    // not used afterwards.
    const SQLRETURN rc = odbc().SQLDriverConnectW(dbc, nullptr, const_cast<SQLWCHAR *>(wide(text)), SQLSMALLINT(text.size()), out,
                                                  SQLSMALLINT(std::size(out)), &outLength, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        const QList<Diagnostic> diags = diagnostics(SQL_HANDLE_DBC, dbc);
        odbc().SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        QString serverText;
        // The state defaults to 08001 when no record came back. A record that matches a login
        // failure replaces it with that record's state.
        QString state = diags.isEmpty() ? QStringLiteral("08001") : diags.front().state;
        bool login = false, noDatabase = false, noDriver = false;
        for (const Diagnostic &d : diags) {
            const QString t = cleanText(d.text);
            serverText += (serverText.isEmpty() ? QString() : QStringLiteral("\n")) + t;
            // A login failure is recognized by SQLSTATE 28000 or 28P01, by SQL Server's native
            // error 18456, or by PostgreSQL's wording, matched against the text after cleanText()
            // has removed its prefixes.
            if (d.state == QLatin1String("28000") || d.state == QLatin1String("28P01") || d.native == 18456 ||
                t.contains(QLatin1String("password authentication failed")) ||
                t.contains(QLatin1String("Login failed"), Qt::CaseInsensitive) ||
                (t.contains(QLatin1String("role \"")) && t.contains(QLatin1String("does not exist")))) {
                login = true;
                state = d.state;
            }
            // 4060 is SQL Server's native error for a database the login cannot open.
            if (d.native == 4060 || (t.contains(QLatin1String("database \"")) && t.contains(QLatin1String("does not exist"))))
                noDatabase = true;
            // IM002 is the driver manager's "not found" state. A 01000 record that says "file not
            // found" is also taken as a missing driver.
            if (d.state == QLatin1String("IM002") ||
                (d.state == QLatin1String("01000") && t.contains(QLatin1String("file not found"))))
                noDriver = true;
        }
        if (login) {
            throw ServerError(formatMessage(QCoreApplication::translate("odbcdriver", "Не удалось войти на сервер от имени пользователя '%s'"), {params.user}),
                              ErrorCode::LoginFailed, serverText, state);
        }
        if (noDatabase) {
            throw ServerError(formatMessage(QCoreApplication::translate("odbcdriver", "База данных '%s' не найдена на сервере"), {params.database}),
                              ErrorCode::ConnectionFailed, serverText, state);
        }
        if (noDriver) {
            throw ServerError(formatMessage(QCoreApplication::translate("odbcdriver", "Драйвер ODBC '%s' не установлен"),
                                            {OdbcConnectionString::driverName(params)}),
                              ErrorCode::ConnectionFailed, serverText, state);
        }
        throw ServerError(formatMessage(QCoreApplication::translate("odbcdriver", "Не удалось подключиться к серверу базы данных %s"), {server}),
                          ErrorCode::ConnectionFailed, serverText, state);
    }
    // The handle is kept only once the connect has succeeded, so close() disconnects only a live
    // connection.
    m_dbc = dbc;
    m_connected = true;
    m_broken = false;
    m_dbmsName = connectionInfo(SQL_DBMS_NAME);
    m_dbmsVersion = connectionInfo(SQL_DBMS_VER);
    m_user = connectionInfo(SQL_USER_NAME);
    // The family is judged from the DBMS name the server reports, not from the driver's name.
    if (m_dbmsName.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive))
        m_family = ServerFamily::SqlServer;
    else if (m_dbmsName.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
        m_family = ServerFamily::PostgreSQL;
    else
        m_family = ServerFamily::Other;
    if (m_family == ServerFamily::PostgreSQL) {
        // Dates in ISO form both ways out, and dates sent as text read in the order of the interface
        // language, as over libpq, rather than in whatever the server's default is.
        execute(SqlStatement::plain(QStringLiteral("SET DateStyle = 'ISO, %1'").arg(SessionDateOrder())), 0);
        // Time stamps with a time zone are read in the zone of this computer, as over libpq.
        const QByteArray zone = QTimeZone::systemTimeZoneId();
        // The zone id is placed between quotes in the statement text, so an id holding a blank or
        // a quote is skipped and the server's own zone stays.
        if (!zone.isEmpty() && !zone.contains(' ') && !zone.contains('\''))
            execute(SqlStatement::plain(QStringLiteral("SET TimeZone = '%1'").arg(QString::fromLatin1(zone))), 0);
    }
}

// Disconnects the handle only if it is connected, then frees it. It also resets the cached
// transaction state and the base-table lookups, which belong to the old session. A second call
// only repeats the resets.
void OdbcDriver::close()
{
    if (m_dbc) {
        if (m_connected)
            odbc().SQLDisconnect(m_dbc);
        odbc().SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        m_dbc = nullptr;
    }
    m_connected = false;
    m_broken = false;
    m_transaction.reset();
    m_baseTables.clear();
}

bool OdbcDriver::isOpen() const
{
    // A connection marked broken by a lost-connection error stays closed until open() succeeds
    // again.
    if (!m_dbc || !m_connected || m_broken)
        return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    // Otherwise the driver manager's dead-connection attribute is asked; a driver that cannot
    // answer counts as alive.
    if (SQL_SUCCEEDED(odbc().SQLGetConnectAttr(m_dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE)
        return false;
    return true;
}

QString OdbcDriver::connectionInfo(unsigned short infoType) const
{
    if (!m_dbc)
        return QString();
    SQLWCHAR buffer[512];
    SQLSMALLINT length = 0;
    // Returns empty when not connected or when the call fails. sizeof buffer passes the size in
    // bytes, and length comes back in bytes, so it is halved.
    if (!SQL_SUCCEEDED(odbc().SQLGetInfoW(m_dbc, infoType, buffer, sizeof buffer, &length)))
        return QString();
    return fromWide(buffer, std::min<qsizetype>(length / 2, qsizetype(std::size(buffer)) - 1));
}

QString OdbcDriver::serverVersion() const
{
    return m_dbmsVersion;
}

QString OdbcDriver::databaseName() const
{
    if (!m_dbc)
        return QString();
    SQLWCHAR buffer[512];
    SQLINTEGER length = 0;
    // The current catalog is read first. If that attribute cannot be read, the name comes from
    // SQL_DATABASE_NAME instead.
    if (!SQL_SUCCEEDED(odbc().SQLGetConnectAttrW(m_dbc, SQL_ATTR_CURRENT_CATALOG, buffer, sizeof buffer, &length)))
        return connectionInfo(SQL_DATABASE_NAME);
    return fromWide(buffer, std::min<qsizetype>(length / 2, qsizetype(std::size(buffer)) - 1));
}

QString OdbcDriver::userName() const
{
    return m_user;
}

// Looks up a PostgreSQL table's oid and the attnum of each live column through the catalogs,
// caching the answer per "schema.table" for the session. An empty schema matches any table visible
// on the search path. A failed lookup is cached too, with id 0 and no columns, so each table is
// asked only once until close().
const OdbcDriver::BaseTable &OdbcDriver::baseTable(const QString &schema, const QString &table)
{
    const QString key = schema + u'.' + table;
    auto it = m_baseTables.find(key);
    if (it != m_baseTables.end())
        return *it;
    BaseTable info;
    Statement st(m_dbc);
    const QString sql = QStringLiteral("SELECT c.oid, a.attnum, a.attname FROM pg_class c"
                                       " JOIN pg_namespace n ON n.oid = c.relnamespace"
                                       " JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped"
                                       " WHERE c.relname = ? AND (n.nspname = ? OR (? = '' AND pg_table_is_visible(c.oid)))");
    // The lengths are in bytes. The schema is bound twice, to markers 2 and 3, each with its own
    // length variable because the driver keeps a pointer to each.
    SQLLEN tableLength = table.size() * 2, schemaLength = schema.size() * 2, schemaLength2 = schemaLength;
    // The binds point straight into the QString buffers. table and schema outlive st, which is
    // freed when this function returns.
    if (st.handle() &&
        SQL_SUCCEEDED(odbc().SQLBindParameter(st.handle(), 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, std::max<SQLULEN>(table.size(), 1), 0,
                                              const_cast<ushort *>(table.utf16()), tableLength, &tableLength)) &&
        SQL_SUCCEEDED(odbc().SQLBindParameter(st.handle(), 2, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, std::max<SQLULEN>(schema.size(), 1), 0,
                                              const_cast<ushort *>(schema.utf16()), schemaLength, &schemaLength)) &&
        SQL_SUCCEEDED(odbc().SQLBindParameter(st.handle(), 3, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, std::max<SQLULEN>(schema.size(), 1), 0,
                                              const_cast<ushort *>(schema.utf16()), schemaLength2, &schemaLength2)) &&
        SQL_SUCCEEDED(odbc().SQLExecDirectW(st.handle(), const_cast<SQLWCHAR *>(wide(sql)), SQLINTEGER(sql.size())))) {
        while (SQL_SUCCEEDED(odbc().SQLFetch(st.handle()))) {
            SQLBIGINT oid = 0, number = 0;
            SQLWCHAR name[256];
            SQLLEN ind = 0;
            odbc().SQLGetData(st.handle(), 1, SQL_C_SBIGINT, &oid, sizeof oid, &ind);
            odbc().SQLGetData(st.handle(), 2, SQL_C_SBIGINT, &number, sizeof number, &ind);
            // A NULL or unreadable name skips its row. Names are stored in lowercase, and the
            // resolver in execute() lowercases its column name too, so matching ignores case.
            if (!SQL_SUCCEEDED(odbc().SQLGetData(st.handle(), 3, SQL_C_WCHAR, name, sizeof name, &ind)) || ind < 0)
                continue;
            info.id = static_cast<quint32>(oid);
            info.columns.insert(fromWide(name, std::min<qsizetype>(ind / 2, qsizetype(std::size(name)) - 1)).toLower(),
                                static_cast<int>(number));
        }
    }
    return *m_baseTables.insert(key, info);
}

TransactionState OdbcDriver::transactionState() const
{
    if (!isOpen())
        return TransactionState::Idle;
    // The answer is cached in m_transaction until the next execute(), describeParameters() or
    // close() resets it, so repeated calls cost one probe.
    if (!m_transaction)
        m_transaction = probeTransactionState();
    return *m_transaction;
}

// Runs one query that returns a pair (count, state). For SQL Server these are the open transaction
// count and XACT_STATE(); for PostgreSQL they are a 1/0 flag and 0. Other servers and any failure
// report Idle, except PostgreSQL's 25P02.
TransactionState OdbcDriver::probeTransactionState() const
{
    QString probe;
    switch (m_family) {
    case ServerFamily::SqlServer:
        probe = QStringLiteral("SELECT @@TRANCOUNT, XACT_STATE()");
        break;
    case ServerFamily::PostgreSQL:
        // Inside a transaction block the transaction began with an earlier statement than this one.
        probe = QStringLiteral("SELECT CASE WHEN transaction_timestamp() <> statement_timestamp() THEN 1 ELSE 0 END, 0");
        break;
    case ServerFamily::Other:
        return TransactionState::Idle;
    }
    Statement st(m_dbc);
    if (!st.handle())
        return TransactionState::Idle;
    const SQLRETURN rc = odbc().SQLExecDirectW(st.handle(), const_cast<SQLWCHAR *>(wide(probe)), SQLINTEGER(probe.size()));
    if (!SQL_SUCCEEDED(rc)) {
        const QList<Diagnostic> diags = diagnostics(SQL_HANDLE_STMT, st.handle());
        // PostgreSQL refuses every statement of a transaction that a failed statement spoilt.
        if (!diags.isEmpty() && diags.front().state == QLatin1String("25P02"))
            return TransactionState::Failed;
        return TransactionState::Idle;
    }
    SQLBIGINT count = 0, xact = 0;
    SQLLEN ind = 0;
    if (SQL_SUCCEEDED(odbc().SQLFetch(st.handle()))) {
        odbc().SQLGetData(st.handle(), 1, SQL_C_SBIGINT, &count, sizeof count, &ind);
        odbc().SQLGetData(st.handle(), 2, SQL_C_SBIGINT, &xact, sizeof xact, &ind);
    }
    // For example, count 1 with state -1 gives Failed, 2 with 1 gives Active, and 0 with 0 gives
    // Idle.
    if (xact < 0)
        return TransactionState::Failed;
    return count > 0 ? TransactionState::Active : TransactionState::Idle;
}

// Runs one statement on a new statement handle and returns one DriverResult for each result the
// server produced. The order of steps matters: parameters are bound before SQLExecDirectW, and
// each result is read fully, as rows or as a row count, before SQLMoreResults moves on. The
// binding buffers stay alive until the loop ends.
std::vector<DriverResult> OdbcDriver::execute(const SqlStatement &statement, int timeoutSeconds)
{
    // Marks the driver broken and builds the lost-connection error. The state is 08S01, the
    // standard communication-link failure, when no other state is known.
    auto lost = [&](const QString &serverText, const QString &state) -> ServerError {
        m_broken = true;
        return ServerError(QCoreApplication::translate("odbcdriver", "Соединение с сервером базы данных потеряно"), ErrorCode::ConnectionFailed,
                           serverText, state.isEmpty() ? QStringLiteral("08S01") : state, statement.original);
    };
    if (!isOpen())
        throw lost(QString(), QString());
    // Any statement may begin or end a transaction, so the cached state is dropped.
    m_transaction.reset();

    Statement st(m_dbc);
    if (!st.handle())
        throw lost(QString(), QString());
    const SQLHSTMT h = st.handle();
    // cancel() may reach the handle until just before it is freed.
    struct RunningHandle {
        OdbcDriver &driver;
        // The handle is published under the mutex when execution starts and cleared on every exit,
        // including exceptions. Because running is declared after st, it is destroyed first, so
        // the pointer is cleared before the handle is freed.
        RunningHandle(OdbcDriver &d, SQLHSTMT handle) : driver(d)
        {
            std::lock_guard<std::mutex> lock(driver.m_runningLock);
            driver.m_running = handle;
        }
        ~RunningHandle()
        {
            std::lock_guard<std::mutex> lock(driver.m_runningLock);
            driver.m_running = nullptr;
        }
    } running(*this, h);
    // A query timeout is set only when it is positive; otherwise the driver's default applies.
    if (timeoutSeconds > 0)
        odbc().SQLSetStmtAttr(h, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(timeoutSeconds)), 0);

    // The server's messages come with the calls that run statements. (Other calls of some drivers
    // repeat them, and are not read for messages.) PostgreSQL's driver also reports a record of an
    // earlier result again with a later one; such a repetition is dropped.
    QStringList reported;
    auto report = [&](SQLRETURN rc) {
        // Only SQL_SUCCESS_WITH_INFO carries messages, and without a listener nothing is read.
        if (rc != SQL_SUCCESS_WITH_INFO || !onMessage)
            return;
        static const QRegularExpression severityWord(QStringLiteral("^(NOTICE|WARNING|INFO|LOG|DEBUG):"));
        static const QRegularExpression joined(QStringLiteral(";(?=(NOTICE|WARNING|INFO|LOG|DEBUG):)"));
        for (const Diagnostic &d : diagnostics(SQL_HANDLE_STMT, h)) {
            if (m_family == ServerFamily::PostgreSQL) {
                // For PostgreSQL, a record whose full text was already reported during this
                // execute() is skipped.
                if (reported.contains(d.text))
                    continue;
                reported.append(d.text);
            }
            // PostgreSQL's driver joins several notices of one statement into one record.
            for (const QString &part : d.text.split(joined)) {
                // For example, "NOTICE: a;WARNING: b" splits into two messages with severities
                // NOTICE and WARNING. A part without a severity word is reported as INFO.
                const QRegularExpressionMatch m = severityWord.match(part);
                onMessage(ServerMessage{m.hasMatch() ? m.captured(1) : QStringLiteral("INFO"), cleanText(part), d.state});
            }
        }
    };
    // The first error of a call becomes the exception.
    auto check = [&](SQLRETURN rc) {
        // SQL_NO_DATA and SQL_NEED_DATA pass through, and callers handle them themselves.
        if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA || rc == SQL_NEED_DATA)
            return;
        const QList<Diagnostic> diags = diagnostics(SQL_HANDLE_STMT, h);
        const Diagnostic first = diags.isEmpty() ? Diagnostic{QStringLiteral("HY000"), 0, QString()} : diags.front();
        QString serverText;
        for (const Diagnostic &d : diags)
            serverText += (serverText.isEmpty() ? QString() : QStringLiteral("\n")) + cleanText(d.text);
        const QString state = first.state;
        // HYT00 and HYT01 are ODBC timeouts. 57014, a cancelled query, counts as a timeout only
        // when a timeout was set; otherwise, for example after cancel(), it falls through to a
        // general error.
        if (state == QLatin1String("HYT00") || state == QLatin1String("HYT01") ||
            (timeoutSeconds > 0 && state == QLatin1String("57014"))) {
            throw ServerError(QCoreApplication::translate("odbcdriver", "Превышено время ожидания выполнения команды"), ErrorCode::Timeout, serverText,
                              state, statement.original);
        }
        SQLUINTEGER dead = SQL_CD_FALSE;
        // The connection counts as lost when the state says so or the driver manager reports it
        // dead. lost() also sets m_broken, so isOpen() turns false.
        if (isConnectionState(state) ||
            (SQL_SUCCEEDED(odbc().SQLGetConnectAttr(m_dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE))
            throw lost(serverText, state);
        // Class 23 becomes an integrity violation, class 28 a login failure, and anything else a
        // general error. The message is the first record's cleaned text.
        const quint32 code = state.startsWith(QLatin1String("23")) ? ErrorCode::IntegrityViolation
                             : state.startsWith(QLatin1String("28")) ? ErrorCode::LoginFailed
                                                                    : ErrorCode::General;
        throw ServerError(cleanText(first.text), code, serverText, state, statement.original);
    };

    QString text;
    // Parts and markers interleave, with one marker fewer than parts. For example, parts ["a=", "
    // AND b=", ""] with two markers give "a=? AND b=?".
    for (qsizetype i = 0; i < statement.parts.size(); ++i) {
        text += statement.parts[i];
        if (i < statement.markers.size())
            text += u'?';
    }
    std::vector<Binding> bindings;
    // Reserved so that push_back never reallocates, because SQLBindParameter keeps the address of
    // each data buffer and indicator until the statement has run.
    bindings.reserve(std::size_t(statement.markers.size()));
    // markers hold indexes into values, so a value used in two places is bound twice, in marker
    // order.
    for (int index : statement.markers)
        bindings.push_back(bindingFor(statement.values.at(index)));
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        Binding &b = bindings[i];
        // An empty buffer, from NULL or from empty text or bytes, is bound with a null pointer,
        // and the indicator still says NULL or length 0.
        SQLPOINTER data = b.data.isEmpty() ? nullptr : static_cast<SQLPOINTER>(b.data.data());
        check(odbc().SQLBindParameter(h, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, b.cType, b.sqlType, b.columnSize, b.digits, data,
                                      SQLLEN(b.data.size()), &b.indicator));
    }

    // PostgreSQL's driver names the table and column each result column came from, and has read every
    // row before the first fetch, so the table's id can be looked up at once: the data layer needs it to
    // write rows back. (A driver that keeps the result on the server could not run a second statement.)
    Statement::BaseResolver resolve;
    if (m_family == ServerFamily::PostgreSQL) {
        // The lowercased column name looks up the attnum, giving 0 when it is absent. The table's
        // id is 0 when its lookup failed.
        resolve = [this](const QString &schema, const QString &table, const QString &column) {
            const BaseTable &t = baseTable(schema, table);
            return std::pair<quint32, int>(t.id, t.columns.value(column.toLower()));
        };
    }

    std::vector<DriverResult> results;
    SQLRETURN rc = odbc().SQLExecDirectW(h, const_cast<SQLWCHAR *>(wide(text)), SQLINTEGER(text.size()));
    // check() runs before report(): an error throws with its own records, and a success with info
    // passes its messages on.
    check(rc);
    report(rc);
    // Each round turns the current result into one DriverResult: rows when it has columns, else
    // the count of affected rows. rc is SQL_NO_DATA here only when SQLExecDirectW touched no rows,
    // such as an UPDATE that matched nothing, and that counts as 0.
    while (true) {
        DriverResult r;
        SQLSMALLINT columns = 0;
        if (rc != SQL_NO_DATA)
            check(odbc().SQLNumResultCols(h, &columns));
        if (columns > 0) {
            r.rows = st.readRows(columns, check, resolve);
            // For a query, the row count is the number of rows fetched.
            r.rowsAffected = r.rows->size();
        } else {
            SQLLEN count = -1;
            if (rc == SQL_NO_DATA)
                count = 0;
            else if (!SQL_SUCCEEDED(odbc().SQLRowCount(h, &count)))
                count = -1;
            // -1 means the driver could not tell how many rows were affected.
            r.rowsAffected = count;
        }
        results.push_back(std::move(r));
        // SQL_NO_DATA ends the loop; any other code is checked, and the next result may bring its
        // own messages.
        rc = odbc().SQLMoreResults(h);
        if (rc == SQL_NO_DATA)
            break;
        check(rc);
        report(rc);
    }
    return results;
}

// Prepares the statement without running it and asks the driver for the type of each marker. types
// is indexed by value, so a value used by several markers takes the type of the first of its
// markers the driver could describe, and values never described stay Unknown. A failed prepare
// without records gives an empty list; with records it throws a general error.
QList<FieldType> OdbcDriver::describeParameters(const SqlStatement &statement)
{
    if (!isOpen()) {
        // A closed connection is reported as lost, and m_broken keeps isOpen() false until the
        // next open().
        m_broken = true;
        throw ServerError(QCoreApplication::translate("odbcdriver", "Соединение с сервером базы данных потеряно"), ErrorCode::ConnectionFailed,
                          QString(), QStringLiteral("08S01"), statement.original);
    }
    m_transaction.reset();
    Statement st(m_dbc);
    if (!st.handle())
        return {};
    const SQLHSTMT h = st.handle();
    QString text;
    for (qsizetype i = 0; i < statement.parts.size(); ++i) {
        text += statement.parts[i];
        if (i < statement.markers.size())
            text += u'?';
    }
    if (!SQL_SUCCEEDED(odbc().SQLPrepareW(h, const_cast<SQLWCHAR *>(wide(text)), SQLINTEGER(text.size())))) {
        const QList<Diagnostic> diags = diagnostics(SQL_HANDLE_STMT, h);
        if (diags.isEmpty())
            return {};
        QString serverText;
        for (const Diagnostic &d : diags)
            serverText += (serverText.isEmpty() ? QString() : QStringLiteral("\n")) + cleanText(d.text);
        throw ServerError(cleanText(diags.front().text), ErrorCode::General, serverText, diags.front().state, statement.original);
    }
    QList<FieldType> types(statement.values.size(), FieldType::Unknown);
    for (qsizetype i = 0; i < statement.markers.size(); ++i) {
        FieldType &type = types[statement.markers[i]];
        if (type != FieldType::Unknown)
            continue;
        SQLSMALLINT sqlType = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
        SQLULEN size = 0;
        // Marker numbers are 1-based positions in the text. The described type maps through
        // columnFor(), so SQL_INTEGER gives Integer and varchar(50) gives String.
        if (SQL_SUCCEEDED(odbc().SQLDescribeParam(h, SQLUSMALLINT(i + 1), &sqlType, &size, &digits, &nullable)) && sqlType != SQL_UNKNOWN_TYPE)
            type = columnFor(QString(), sqlType, size, digits, nullable).type;
    }
    return types;
}

bool OdbcDriver::cancel()
{
    // May be called from another thread while execute() runs. The lock stops execute() from
    // clearing the pointer, and so from freeing the handle, during SQLCancel. Returns false when
    // nothing is running or the cancel call fails.
    std::lock_guard<std::mutex> lock(m_runningLock);
    return m_running && SQL_SUCCEEDED(odbc().SQLCancel(static_cast<SQLHSTMT>(m_running)));
}

} // namespace qv::odbc
