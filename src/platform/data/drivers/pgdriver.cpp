#include "platform/data/drivers/pgdriver.h"

#include "platform/core/variant.h"
#include "platform/data/connection/servererror.h"
#include "platform/data/drivers/pglibrary.h"
#include "platform/data/drivers/sessiondates.h"

#include <QDateTime>
#include <QtEndian>
#include <QTimeZone>

#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>
#include <QCoreApplication>

namespace qv::data {

namespace {

// Built-in type ids of PostgreSQL.
enum : quint32 {
    OidBool = 16, OidBytea = 17, OidChar = 18, OidName = 19, OidInt8 = 20, OidInt2 = 21, OidInt4 = 23,
    OidText = 25, OidOid = 26, OidJson = 114, OidXml = 142, OidFloat4 = 700, OidFloat8 = 701, OidMoney = 790,
    OidBpchar = 1042, OidVarchar = 1043, OidDate = 1082, OidTime = 1083, OidTimestamp = 1114,
    OidTimestamptz = 1184, OidInterval = 1186, OidTimetz = 1266, OidNumeric = 1700, OidUuid = 2950, OidJsonb = 3802,
};

bool isBuiltIn(quint32 oid)
{
    return oid < 10000;
}

ColumnInfo columnFor(const QString &name, quint32 oid, int typmod)
{
    ColumnInfo c;
    c.name = name;
    c.serverType = oid;
    switch (oid) {
    case OidBool:
        c.type = FieldType::Boolean;
        break;
    case OidBytea:
        c.type = FieldType::Blob;
        break;
    case OidChar:
        c.type = FieldType::FixedChar;
        c.size = 1;
        break;
    case OidName:
        c.type = FieldType::String;
        c.size = 63;
        break;
    case OidInt8:
    case OidOid:
        c.type = FieldType::LargeInt;
        break;
    case OidInt2:
        c.type = FieldType::SmallInt;
        break;
    case OidInt4:
        c.type = FieldType::Integer;
        break;
    case OidFloat4:
    case OidFloat8:
        c.type = FieldType::Float;
        break;
    case OidNumeric:
        c.type = FieldType::BCD;
        if (typmod >= 4) {
            c.precision = ((typmod - 4) >> 16) & 0xFFFF;
            c.scale = (typmod - 4) & 0xFFFF;
        }
        break;
    case OidVarchar:
    case OidBpchar:
        if (typmod >= 4) {
            c.type = oid == OidBpchar ? FieldType::FixedChar : FieldType::String;
            c.size = typmod - 4;
        } else {
            c.type = FieldType::Memo;
        }
        break;
    case OidText:
    case OidJson:
    case OidJsonb:
    case OidXml:
        c.type = FieldType::Memo;
        break;
    case OidDate:
        c.type = FieldType::Date;
        break;
    case OidTime:
        c.type = FieldType::Time;
        break;
    case OidTimestamp:
        c.type = FieldType::DateTime;
        break;
    case OidTimestamptz:
        c.type = FieldType::DateTime;
        c.utc = true;
        break;
    case OidUuid:
        c.type = FieldType::Guid;
        c.size = 38;
        break;
    default:
        c.type = FieldType::WideString;
        break;
    }
    return c;
}

quint32 oidFor(FieldType type)
{
    switch (type) {
    case FieldType::Boolean:
        return OidBool;
    case FieldType::SmallInt:
        return OidInt2;
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
        return OidInt4;
    case FieldType::LargeInt:
        return OidInt8;
    case FieldType::Float:
        return OidFloat8;
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBcd:
        return OidNumeric;
    case FieldType::Date:
        return OidDate;
    case FieldType::Time:
        return OidTime;
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        return OidTimestamp;
    default:
        if (isBinaryType(type))
            return OidBytea;
        return isTextType(type) ? quint32(OidText) : 0u;
    }
}

// ---- text forms of values -------------------------------------------------------------------------

bool parseInt(const char *s, int len, qint64 &out)
{
    const auto r = std::from_chars(s, s + len, out);
    return r.ec == std::errc() && r.ptr == s + len;
}

int digits(const char *s, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (s[i] - '0');
    return v;
}

// "YYYY-MM-DD" -> days since 1970-01-01; false for 'infinity' and BC dates.
bool parseDate(const char *s, int len, qint64 &days)
{
    if (len < 10 || s[4] != '-' || s[7] != '-')
        return false;
    if (len > 10 && std::strstr(s + 10, "BC"))
        return false;
    const QDate d(digits(s, 4), digits(s + 5, 2), digits(s + 8, 2));
    if (!d.isValid())
        return false;
    days = d.toJulianDay() - RowStore::DateEpochJulianDay;
    return true;
}

// "HH:MM:SS[.ffffff]" -> milliseconds; returns characters used.
int parseTime(const char *s, int len, qint64 &ms)
{
    if (len < 8 || s[2] != ':' || s[5] != ':')
        return 0;
    ms = (digits(s, 2) * 3600LL + digits(s + 3, 2) * 60LL + digits(s + 6, 2)) * 1000LL;
    int i = 8;
    if (i < len && s[i] == '.') {
        ++i;
        int frac = 0, n = 0;
        while (i < len && s[i] >= '0' && s[i] <= '9') {
            if (n < 3) {
                frac = frac * 10 + (s[i] - '0');
                ++n;
            }
            ++i;
        }
        while (n++ < 3)
            frac *= 10;
        ms += frac;
    }
    return i;
}

// "YYYY-MM-DD HH:MM:SS[.ffffff][+HH[:MM]]" -> milliseconds since the epoch (wall clock, or UTC when an
// offset is present).
bool parseTimestamp(const char *s, int len, qint64 &ms)
{
    qint64 days = 0, t = 0;
    if (len < 19 || !parseDate(s, 10, days))
        return false;
    if (len > 19 && std::strstr(s + 19, "BC"))
        return false;
    const int used = parseTime(s + 11, len - 11, t);
    if (used == 0)
        return false;
    ms = days * 86400000LL + t;
    int i = 11 + used;
    if (i < len && (s[i] == '+' || s[i] == '-')) {
        const int sign = s[i] == '+' ? 1 : -1;
        ++i;
        int offset = digits(s + i, 2) * 3600;
        i += 2;
        if (i < len && s[i] == ':') {
            offset += digits(s + i + 1, 2) * 60;
            i += 3;
        }
        if (i < len && s[i] == ':')
            offset += digits(s + i + 1, 2);
        ms -= sign * offset * 1000LL;
    }
    return true;
}

// The value of each hexadecimal digit by its character code; other characters read as 0.
constexpr std::array<quint8, 256> kHexDigits = [] {
    std::array<quint8, 256> t{};
    for (int c = '0'; c <= '9'; ++c)
        t[static_cast<std::size_t>(c)] = static_cast<quint8>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        t[static_cast<std::size_t>(c)] = static_cast<quint8>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c)
        t[static_cast<std::size_t>(c)] = static_cast<quint8>(c - 'A' + 10);
    return t;
}();

// Decodes pairs of hexadecimal digits: a table look-up per digit, no branches.
void decodeHex(const char *s, qsizetype bytes, char *out)
{
    const auto *in = reinterpret_cast<const unsigned char *>(s);
    for (qsizetype i = 0; i < bytes; ++i)
        out[i] = static_cast<char>((kHexDigits[in[2 * i]] << 4) | kHexDigits[in[2 * i + 1]]);
}

bool isHexBytea(const char *s, int len)
{
    return len >= 2 && s[0] == '\\' && s[1] == 'x';
}

// The old escape form of a binary value.
QByteArray parseEscapedBytea(const char *s, int len)
{
    QByteArray out;
    out.reserve(len);
    for (int i = 0; i < len; ++i) {
        if (s[i] == '\\' && i + 1 < len && s[i + 1] == '\\') {
            out.append('\\');
            ++i;
        } else if (s[i] == '\\' && i + 3 < len) {
            out.append(static_cast<char>(((s[i + 1] - '0') << 6) | ((s[i + 2] - '0') << 3) | (s[i + 3] - '0')));
            i += 3;
        } else {
            out.append(s[i]);
        }
    }
    return out;
}

// Where a value of a type whose binary form the driver reads goes in the row store; Variant for the
// other types (numbers, dates and the like keep the text form, which the conversion expects).
StorageKind binaryKind(quint32 oid)
{
    switch (oid) {
    case OidBool:
    case OidInt2:
    case OidInt4:
    case OidInt8:
        return StorageKind::Integer;
    case OidFloat8:
        return StorageKind::Real;
    case OidBytea:
        return StorageKind::Bytes;
    case OidText:
    case OidVarchar:
    case OidBpchar:
    case OidName:
        return StorageKind::Text;
    default:
        return StorageKind::Variant;
    }
}

// A result worth asking in binary form: every column readable so, and a binary value among them, whose
// text form is twice its size and has to be decoded.
bool wantsBinary(const PGresult *res, const RowStore &store)
{
    bool bytea = false;
    for (int c = 0; c < pgLibrary().PQnfields(res); ++c) {
        const StorageKind kind = binaryKind(pgLibrary().PQftype(res, c));
        if (kind == StorageKind::Variant || store.kind(c) != kind)
            return false;
        bytea = bytea || kind == StorageKind::Bytes;
    }
    return bytea;
}

template <typename T> T bigEndian(const char *s)
{
    return qFromBigEndian<T>(s);
}

QByteArray textOf(const QVariant &v, FieldType type, bool typed)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool() ? QByteArrayLiteral("t") : QByteArrayLiteral("f");
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return (dt.date().toString(Qt::ISODate) + u' ' + dt.time().toString(QStringLiteral("HH:mm:ss.zzz"))).toLatin1();
    }
    case QMetaType::QByteArray:
        if (!typed || !isBinaryType(type))
            return "\\x" + v.toByteArray().toHex();
        return v.toByteArray();
    default:
        return v.toString().toUtf8();
    }
}

struct ResultGuard {
    PGresult *res;
    ~ResultGuard() { pgLibrary().PQclear(res); }
};

// Converts the rows of single-row results into their row store on a thread of its own while the reading
// thread takes the next rows from libpq: the rows of a large result are read and converted side by side.
// The reading thread copies each row's values into a chunk (the result can be cleared at once, and all
// memory libpq takes and gives back stays with one thread); the converting thread converts whole chunks,
// in the order they were filled. The reading thread leaves the store alone between add() and finish().
class RowConverter {
public:
    using ConvertText = void (*)(RowStore &, quint32, int, const char *, int);
    using ConvertBinary = bool (*)(RowStore &, quint32, int, quint32, const char *, int);

    RowConverter(ConvertText text, ConvertBinary binary) : m_text(text), m_binary(binary), m_thread([this] { run(); }) {}
    RowConverter(const RowConverter &) = delete;
    RowConverter &operator=(const RowConverter &) = delete;
    ~RowConverter()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            m_discard = true;
        }
        m_work.notify_all();
        m_thread.join();
    }

    // Copies the rows of the result; their values go into the store.
    void add(const PGresult *res, const std::shared_ptr<RowStore> &store)
    {
        Chunk &f = m_filling;
        const PgLibrary &pq = pgLibrary();
        const int cols = pq.PQnfields(res);
        if (f.rows == 0) {
            f.bytes.reserve(ChunkBytes + 4096);
            f.lengths.reserve(static_cast<std::size_t>(ChunkRows * cols));
            f.store = store;
            f.oids.resize(static_cast<std::size_t>(cols));
            f.binary.resize(static_cast<std::size_t>(cols));
            for (int c = 0; c < cols; ++c) {
                f.oids[static_cast<std::size_t>(c)] = pq.PQftype(res, c);
                f.binary[static_cast<std::size_t>(c)] = pq.PQfformat(res, c) == 1;
            }
        }
        for (int r = 0; r < pq.PQntuples(res); ++r) {
            for (int c = 0; c < cols; ++c) {
                const int len = pq.PQgetlength(res, r, c);
                if (len == 0 && pq.PQgetisnull(res, r, c)) {
                    f.lengths.push_back(-1);
                    continue;
                }
                f.lengths.push_back(len);
                const char *v = pq.PQgetvalue(res, r, c);
                f.bytes.insert(f.bytes.end(), v, v + len);
                f.bytes.push_back('\0'); // the conversions may read a text value up to its end
            }
            ++f.rows;
        }
        if (f.bytes.size() >= ChunkBytes || f.rows >= ChunkRows)
            flush();
    }

    // Waits until every row handed over is converted (with convert false: dropped). False when a value
    // could not be read in the form it came in; an exception thrown while converting comes out here.
    bool finish(bool convert)
    {
        if (!convert)
            m_filling.clear();
        flush();
        std::unique_lock lock(m_mutex);
        m_discard = !convert;
        m_work.notify_all();
        m_done.wait(lock, [this] { return m_queue.empty() && !m_busy; });
        m_discard = false;
        const bool read = m_read;
        m_read = true;
        if (std::exception_ptr failure = std::exchange(m_failure, nullptr))
            std::rethrow_exception(failure);
        return read;
    }

private:
    // The rows in flight hold at most three chunks of memory (queued, converting, filling).
    static constexpr std::size_t ChunkBytes = 64 * 1024;
    static constexpr int ChunkRows = 1024;
    static constexpr std::size_t QueuedChunks = 1; // the reading thread waits beyond this many

    struct Chunk {
        std::shared_ptr<RowStore> store;
        std::vector<quint32> oids;
        std::vector<char> binary;
        std::vector<int> lengths; // of each value in row order, -1 for Null
        std::vector<char> bytes;  // the values, each followed by a zero byte
        int rows = 0;
        void clear()
        {
            store.reset();
            lengths.clear();
            bytes.clear();
            rows = 0;
        }
    };

    void flush()
    {
        if (m_filling.rows == 0)
            return;
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_queue.size() < QueuedChunks; });
        m_queue.push_back(std::move(m_filling));
        m_filling = {};
        if (!m_spare.empty()) {
            m_filling = std::move(m_spare.back());
            m_spare.pop_back();
        }
        lock.unlock();
        m_work.notify_one();
    }

    void convert(const Chunk &chunk, bool &read)
    {
        RowStore &store = *chunk.store;
        const int cols = static_cast<int>(chunk.oids.size());
        const quint32 first = store.appendRows(static_cast<quint32>(chunk.rows));
        std::size_t value = 0, at = 0;
        for (int r = 0; r < chunk.rows; ++r) {
            const quint32 row = first + static_cast<quint32>(r);
            for (int c = 0; c < cols; ++c, ++value) {
                const int len = chunk.lengths[value];
                if (len < 0)
                    continue;
                const char *s = chunk.bytes.data() + at;
                at += static_cast<std::size_t>(len) + 1;
                const std::size_t col = static_cast<std::size_t>(c);
                if (!chunk.binary[col])
                    m_text(store, row, c, s, len);
                else if (!m_binary(store, row, c, chunk.oids[col], s, len))
                    read = false;
            }
        }
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        while (true) {
            m_work.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            Chunk chunk = std::move(m_queue.front());
            m_queue.pop_front();
            m_busy = true;
            const bool discard = m_discard;
            lock.unlock();
            m_done.notify_all();
            bool read = true;
            std::exception_ptr failure;
            if (!discard) {
                try {
                    convert(chunk, read);
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            chunk.clear();
            lock.lock();
            m_spare.push_back(std::move(chunk));
            m_busy = false;
            m_read = m_read && read;
            if (failure && !m_failure)
                m_failure = failure;
            m_done.notify_all();
        }
    }

    ConvertText m_text;
    ConvertBinary m_binary;
    Chunk m_filling; // of the reading thread
    std::mutex m_mutex;
    std::condition_variable m_work, m_done;
    std::deque<Chunk> m_queue;
    std::vector<Chunk> m_spare; // converted chunks, their memory kept for filling again
    bool m_busy = false, m_stop = false, m_discard = false, m_read = true;
    std::exception_ptr m_failure;
    std::thread m_thread; // last: it starts once everything above is there
};

QString errorField(const PGresult *res, int field)
{
    const char *v = pgLibrary().PQresultErrorField(res, field);
    return v ? QString::fromUtf8(v) : QString();
}

bool looksLikeLoginFailure(const QString &text)
{
    if (text.contains(QLatin1String("password authentication failed")) ||
        text.contains(QLatin1String("authentication failed for user")) || text.contains(QLatin1String("no password supplied")))
        return true;
    return text.contains(QLatin1String("role \"")) && text.contains(QLatin1String("does not exist"));
}

// How long a cancel request may take to reach the server, and how long the server then has to end the
// statement, before the connection counts as lost. A server that answers cancels the statement within
// milliseconds.
constexpr std::chrono::seconds CancelSendLimit{3};
constexpr std::chrono::seconds CancelAnswerLimit{10};

} // namespace

// A cancel request sent on a thread of its own. PQcancel opens a connection for the request and then
// waits, without a limit, until the server closes it: a server that takes connections but answers
// nothing (a hung process, a middlebox that holds the connection) would keep the caller waiting for
// good. The caller waits as long as it chooses; the thread, which touches only what it shares with the
// request, is then left to end by itself.
class CancelRequest {
public:
    enum class Outcome { Pending, Sent, Failed };

    static std::shared_ptr<CancelRequest> send(std::shared_ptr<PGcancel> cancel)
    {
        auto request = std::make_shared<CancelRequest>();
        try {
            std::thread([request, cancel = std::move(cancel)] {
                char err[256];
                const bool sent = pgLibrary().PQcancel(cancel.get(), err, sizeof err) == 1;
                request->m_outcome.store(sent ? Outcome::Sent : Outcome::Failed);
            }).detach();
        } catch (const std::system_error &) {
            request->m_outcome.store(Outcome::Failed);
        }
        return request;
    }

    Outcome outcome() const { return m_outcome.load(); }

private:
    std::atomic<Outcome> m_outcome{Outcome::Pending};
};

PgDriver::PgDriver() = default;

PgDriver::~PgDriver()
{
    close();
}

void PgDriver::noticeReceiver(void *arg, const PGresult *res)
{
    static_cast<PgDriver *>(arg)->handleNotice(res);
}

void PgDriver::handleNotice(const PGresult *res)
{
    if (!onMessage)
        return;
    ServerMessage m;
    m.severity = errorField(res, PG_DIAG_SEVERITY_NONLOCALIZED);
    m.text = errorField(res, PG_DIAG_MESSAGE_PRIMARY);
    m.sqlState = errorField(res, PG_DIAG_SQLSTATE);
    onMessage(m);
}

void PgDriver::open(const ConnectParams &params)
{
    close();
    QList<QByteArray> keys, values;
    auto set = [&](const char *k, const QString &v) {
        if (!v.isEmpty()) {
            keys.append(k);
            values.append(v.toUtf8());
        }
    };
    set("host", params.host.isEmpty() ? QStringLiteral("localhost") : params.host);
    if (params.port > 0)
        set("port", QString::number(params.port));
    set("dbname", params.database);
    set("user", params.user);
    // An empty password is still a password: without it libpq would look for one elsewhere.
    keys.append("password");
    values.append(params.password.toUtf8());
    set("connect_timeout", QString::number(params.timeoutSeconds > 0 ? std::max(params.timeoutSeconds, 2) : 0));
    set("client_encoding", QStringLiteral("UTF8"));
    set("application_name", params.settings.value({u"Application Name", u"App"}).isEmpty()
                                ? QStringLiteral("Quorvane")
                                : params.settings.value({u"Application Name", u"App"}));
    // No JIT compilation: the client's statements are lists and look-ups that finish in well under a
    // second, and a plan whose estimate crosses the JIT threshold (a list of 100,000 instances with a
    // few joins) spent more time compiling (over 100 ms) than it saved.
    // Parallel plans from smaller tables and at a lower cost per row passed on: a list reads every
    // instance of a type with its values, and the server's defaults kept such a list of 100,000 rows
    // (a few tables of 5 to 15 MB) on one process, where two helpers halved the time of a type's page.
    // Dates come back in ISO form (the conversion reads that); dates sent as text are read in the order
    // of the interface language.
    QString options = QStringLiteral("-c DateStyle=ISO,") + SessionDateOrder() +
                      QStringLiteral(" -c IntervalStyle=postgres -c extra_float_digits=3 -c jit=off"
                                     " -c parallel_tuple_cost=0.01 -c min_parallel_table_scan_size=1MB");
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (!zone.isEmpty() && !zone.contains(' '))
        options += QStringLiteral(" -c TimeZone=") + QString::fromLatin1(zone);
    set("options", options);
    set("keepalives", QStringLiteral("1"));
    set("keepalives_idle", QStringLiteral("30"));
    set("keepalives_interval", QStringLiteral("10"));
    set("keepalives_count", QStringLiteral("3"));
    const QString sslmode = params.settings.value({u"SSL Mode", u"sslmode"});
    set("sslmode", sslmode.isEmpty() ? QStringLiteral("prefer") : sslmode);

    std::vector<const char *> k, v;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(values[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    m_conn = pgLibrary().PQconnectdbParams(k.data(), v.data(), 0);
    if (pgLibrary().PQstatus(m_conn) != CONNECTION_OK) {
        const QString text = QString::fromUtf8(pgLibrary().PQerrorMessage(m_conn)).trimmed();
        const bool needsPassword = pgLibrary().PQconnectionNeedsPassword(m_conn) != 0;
        pgLibrary().PQfinish(m_conn);
        m_conn = nullptr;
        if (needsPassword || looksLikeLoginFailure(text)) {
            throw ServerError(formatMessage(QCoreApplication::translate("pgdriver", "Не удалось войти на сервер от имени пользователя '%s'"), {params.user}),
                              ErrorCode::LoginFailed, text, QStringLiteral("28P01"));
        }
        if (text.contains(QLatin1String("database \"")) && text.contains(QLatin1String("does not exist"))) {
            throw ServerError(formatMessage(QCoreApplication::translate("pgdriver", "База данных '%s' не найдена на сервере"), {params.database}),
                              ErrorCode::ConnectionFailed, text, QStringLiteral("3D000"));
        }
        throw ServerError(formatMessage(QCoreApplication::translate("pgdriver", "Не удалось подключиться к серверу базы данных %s"),
                                        {params.host + (params.port > 0 ? u',' + QString::number(params.port) : QString())}),
                          ErrorCode::ConnectionFailed, text, QStringLiteral("08001"));
    }
    pgLibrary().PQsetNoticeReceiver(m_conn, &PgDriver::noticeReceiver, this);
    std::shared_ptr<PGcancel> cancel;
    if (PGcancel *c = pgLibrary().PQgetCancel(m_conn))
        cancel.reset(c, [](PGcancel *c) { pgLibrary().PQfreeCancel(c); });
    std::lock_guard<std::mutex> lock(m_cancelLock);
    m_cancel = std::move(cancel);
}

bool PgDriver::cancel()
{
    std::lock_guard<std::mutex> lock(m_cancelLock);
    if (!m_cancel)
        return false;
    // The request goes out on its own thread: the waiting statement gives the connection up when the
    // server answers neither in time.
    auto request = CancelRequest::send(m_cancel);
    if (request->outcome() == CancelRequest::Outcome::Failed)
        return false;
    m_userCancel = std::move(request);
    m_userCancelAt = std::chrono::steady_clock::now();
    return true;
}

void PgDriver::close()
{
    {
        std::lock_guard<std::mutex> lock(m_cancelLock);
        m_cancel.reset();
        m_userCancel.reset();
    }
    if (m_conn) {
        pgLibrary().PQfinish(m_conn);
        m_conn = nullptr;
    }
    m_domains.clear();
    m_binaryResults.clear();
}

bool PgDriver::isOpen() const
{
    return m_conn && pgLibrary().PQstatus(m_conn) == CONNECTION_OK;
}

TransactionState PgDriver::transactionState() const
{
    if (!m_conn)
        return TransactionState::Idle;
    switch (pgLibrary().PQtransactionStatus(m_conn)) {
    case PQTRANS_INTRANS:
    case PQTRANS_ACTIVE:
        return TransactionState::Active;
    case PQTRANS_INERROR:
        return TransactionState::Failed;
    default:
        return TransactionState::Idle;
    }
}

QString PgDriver::serverVersion() const
{
    return m_conn ? QString::fromUtf8(pgLibrary().PQparameterStatus(m_conn, "server_version")) : QString();
}

QString PgDriver::databaseName() const
{
    return m_conn ? QString::fromUtf8(pgLibrary().PQdb(m_conn)) : QString();
}

QString PgDriver::userName() const
{
    return m_conn ? QString::fromUtf8(pgLibrary().PQuser(m_conn)) : QString();
}

void PgDriver::throwConnectionLost(const QString &statement)
{
    const QString text = m_conn ? QString::fromUtf8(pgLibrary().PQerrorMessage(m_conn)).trimmed() : QString();
    if (m_conn) {
        pgLibrary().PQfinish(m_conn);
        m_conn = nullptr;
    }
    throw ServerError(QCoreApplication::translate("pgdriver", "Соединение с сервером базы данных потеряно"), ErrorCode::ConnectionFailed, text,
                      QStringLiteral("08006"), statement);
}

void PgDriver::giveUp(const QString &statement)
{
    if (m_conn) {
        // Shut first, so that closing sends nothing to a server that takes nothing more.
        const int socket = pgLibrary().PQsocket(m_conn);
        if (socket >= 0)
            ::shutdown(socket, SHUT_RDWR);
        pgLibrary().PQfinish(m_conn);
        m_conn = nullptr;
    }
    throw ServerError(QCoreApplication::translate("pgdriver", "Соединение с сервером базы данных потеряно"), ErrorCode::ConnectionFailed,
                      QCoreApplication::translate("pgdriver", "Сервер не ответил на отмену команды"), QStringLiteral("08006"),
                      statement);
}

bool PgDriver::waitForResult(int timeoutSeconds, Cancelling &cancelling)
{
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    // Most rows are already in libpq's buffer: the clock is read only when there is something to wait for.
    if (!pgLibrary().PQisBusy(m_conn))
        return true;
    auto deadline = timeoutSeconds > 0 && !cancelling.timedOut ? Clock::now() + std::chrono::seconds(timeoutSeconds)
                                                               : Clock::time_point::max();
    while (pgLibrary().PQisBusy(m_conn)) {
        const auto now = Clock::now();
        if (!cancelling.request) {
            std::lock_guard<std::mutex> lock(m_cancelLock);
            if (m_userCancel) {
                cancelling.request = m_userCancel;
                cancelling.since = m_userCancelAt;
            }
        }
        // The socket is watched in short turns: a cancel from another thread, and the outcome of a cancel
        // request, are seen between them.
        auto until = std::min(deadline, now + milliseconds(100));
        if (cancelling.request) {
            // A request that gets no answer gives the server up. After one that went out, the statement
            // has a time of its own to end only when it ran out of time; a statement the user stopped
            // may take as long as the server needs.
            const bool pending = cancelling.request->outcome() == CancelRequest::Outcome::Pending;
            const auto limit = pending                ? cancelling.since + CancelSendLimit
                               : cancelling.timedOut ? cancelling.since + CancelAnswerLimit
                                                     : Clock::time_point::max();
            if (now >= limit)
                return false;
            until = std::min(until, limit);
        }
        const auto left = std::chrono::ceil<milliseconds>(until - now).count();
        pollfd p{pgLibrary().PQsocket(m_conn), POLLIN, 0};
        const int r = left <= 0 ? 0 : ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR)
            continue;
        if (r > 0) {
            if (!pgLibrary().PQconsumeInput(m_conn))
                return true; // the caller finds the connection broken
            // The server answers: the limits count from its last word.
            if (cancelling.request)
                cancelling.since = Clock::now();
            continue;
        }
        if (Clock::now() >= deadline) {
            deadline = Clock::time_point::max();
            cancelling.timedOut = true;
            std::shared_ptr<PGcancel> cancel;
            {
                std::lock_guard<std::mutex> lock(m_cancelLock);
                cancel = m_cancel;
            }
            cancelling.since = Clock::now();
            if (!cancelling.request) {
                if (!cancel)
                    return false;
                cancelling.request = CancelRequest::send(std::move(cancel));
            }
        }
    }
    return true;
}

std::vector<DriverResult> PgDriver::execute(const SqlStatement &statement, int timeoutSeconds)
{
    try {
        return executeStatement(statement, timeoutSeconds);
    } catch (const std::bad_alloc &) {
        // Memory ran out while the rows came in: what was read is gone already; the server stops sending
        // and the rest of its answer is read past, so that the connection takes the next statement.
        if (m_conn) {
            if (PGcancel *c = pgLibrary().PQgetCancel(m_conn)) {
                char err[256];
                pgLibrary().PQcancel(c, err, sizeof err);
                pgLibrary().PQfreeCancel(c);
            }
            while (PGresult *res = pgLibrary().PQgetResult(m_conn))
                pgLibrary().PQclear(res);
        }
        throw;
    }
}

std::vector<DriverResult> PgDriver::executeStatement(const SqlStatement &statement, int timeoutSeconds)
{
    if (!m_conn || pgLibrary().PQstatus(m_conn) != CONNECTION_OK)
        throwConnectionLost(statement.original);
    {
        // A cancel sent for an earlier statement is not this one's.
        std::lock_guard<std::mutex> lock(m_cancelLock);
        m_userCancel.reset();
    }

    QByteArray text;
    for (qsizetype i = 0; i < statement.parts.size(); ++i) {
        text += statement.parts[i].toUtf8();
        if (i < statement.markers.size())
            text += '$' + QByteArray::number(statement.markers[i] + 1);
    }

    int sent = 0;
    bool binary = false;
    // The statement's text with the types of its values: what fixes the types of its result.
    QByteArray resultKey;
    if (statement.values.isEmpty()) {
        sent = pgLibrary().PQsendQuery(m_conn, text.constData());
    } else {
        const int n = static_cast<int>(statement.values.size());
        std::vector<Oid> types(n);
        std::vector<QByteArray> buffers(n);
        std::vector<const char *> values(n);
        std::vector<int> lengths(n), formats(n);
        for (int i = 0; i < n; ++i) {
            const BoundValue &b = statement.values[i];
            FieldType type = b.type;
            if (type == FieldType::Unknown || type == FieldType::Variant)
                type = fieldTypeOfVariant(b.value);
            types[i] = b.typed ? oidFor(type) : 0;
            if (isNullOrEmpty(b.value)) {
                values[i] = nullptr;
                continue;
            }
            buffers[i] = textOf(b.value, type, b.typed && types[i] == OidBytea);
            values[i] = buffers[i].constData();
            lengths[i] = static_cast<int>(buffers[i].size());
            formats[i] = (b.typed && types[i] == OidBytea) ? 1 : 0;
        }
        resultKey = text + '\0' + QByteArray(reinterpret_cast<const char *>(types.data()), n * qsizetype(sizeof(Oid)));
        binary = m_binaryResults.contains(resultKey);
        sent = pgLibrary().PQsendQueryParams(m_conn, text.constData(), n, types.data(), values.data(), lengths.data(),
                                 formats.data(), binary ? 1 : 0);
    }
    if (!sent)
        throwConnectionLost(statement.original);

    // Rows come one by one (single-row mode) and go straight into the row store, so that the result is
    // never held twice: taking it as one block kept libpq's copy of every value (a third more than the
    // store) until the conversion ended, and left that memory behind, scattered in small blocks, for
    // the life of the list. Converting row by row also runs while the server is still sending.
    pgLibrary().PQsetSingleRowMode(m_conn);
    Cancelling cancelling;
    std::vector<DriverResult> results;
    std::shared_ptr<RowStore> current;
    std::optional<ServerError> error;
    // The first rows of a result are converted here; past DirectRows a thread of its own converts them.
    constexpr int DirectRows = 2048;
    int directRows = 0;
    std::optional<RowConverter> converter;
    while (true) {
        if (!waitForResult(timeoutSeconds, cancelling))
            giveUp(statement.original);
        if (pgLibrary().PQstatus(m_conn) != CONNECTION_OK)
            throwConnectionLost(statement.original);
        PGresult *res = pgLibrary().PQgetResult(m_conn);
        if (!res)
            break;
        ResultGuard guard{res};
        switch (pgLibrary().PQresultStatus(res)) {
        case PGRES_SINGLE_TUPLE:
        case PGRES_TUPLES_OK: {
            if (error)
                break;
            if (!current) {
                current = makeStore(res);
                directRows = 0;
                // Statements with values whose results carry binary values ask for the binary form
                // from their next run on.
                if (!binary && !statement.values.isEmpty() && wantsBinary(res, *current)) {
                    if (m_binaryResults.size() >= 256)
                        m_binaryResults.clear();
                    m_binaryResults.insert(resultKey);
                }
            }
            const bool single = pgLibrary().PQresultStatus(res) == PGRES_SINGLE_TUPLE;
            if (single && !converter && ++directRows > DirectRows) {
                try {
                    converter.emplace(&PgDriver::convertCell, &PgDriver::convertBinaryCell);
                } catch (const std::system_error &) {
                    directRows = std::numeric_limits<int>::min(); // no thread to be had: converted here
                }
            }
            if (single && converter) {
                converter->add(res, current);
                break;
            }
            bool read = convertRows(res, *current);
            if (!single && converter)
                read = converter->finish(true) && read;
            if (!read) {
                // The result's types changed since the statement's last run: it is read as text again.
                m_binaryResults.remove(resultKey);
                current.reset();
                error.emplace(QCoreApplication::translate("pgdriver", "Результат команды получен в неожиданном виде"),
                              ErrorCode::General, QString(), QString(), statement.original);
                break;
            }
            if (pgLibrary().PQresultStatus(res) == PGRES_SINGLE_TUPLE)
                break;
            DriverResult d;
            d.rowsAffected = current->size();
            d.rows = std::move(current);
            current.reset();
            results.push_back(std::move(d));
            break;
        }
        case PGRES_COMMAND_OK: {
            DriverResult r;
            const char *n = pgLibrary().PQcmdTuples(res);
            r.rowsAffected = (n && *n) ? std::atoll(n) : -1;
            results.push_back(std::move(r));
            break;
        }
        case PGRES_EMPTY_QUERY:
            break;
        case PGRES_COPY_IN:
        case PGRES_COPY_OUT:
        case PGRES_COPY_BOTH:
            if (!error)
                error.emplace(QCoreApplication::translate("pgdriver", "Команда COPY не поддерживается"), ErrorCode::General, QString(),
                              QString(), statement.original);
            break;
        default: {
            if (converter)
                converter->finish(false);
            current.reset();
            if (error)
                break;
            const QString state = errorField(res, PG_DIAG_SQLSTATE);
            const QString primary = errorField(res, PG_DIAG_MESSAGE_PRIMARY);
            const QString detail = errorField(res, PG_DIAG_MESSAGE_DETAIL);
            QString serverText = primary;
            if (!detail.isEmpty())
                serverText += u'\n' + detail;
            const QString hint = errorField(res, PG_DIAG_MESSAGE_HINT);
            if (!hint.isEmpty())
                serverText += u'\n' + hint;
            if (primary.isEmpty())
                serverText = QString::fromUtf8(pgLibrary().PQresultErrorMessage(res)).trimmed();
            if (cancelling.timedOut && state == QLatin1String("57014")) {
                error.emplace(QCoreApplication::translate("pgdriver", "Превышено время ожидания выполнения команды"), ErrorCode::Timeout,
                              serverText, state, statement.original);
            } else if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") ||
                       state == QLatin1String("57P02") || state == QLatin1String("57P03")) {
                error.emplace(QCoreApplication::translate("pgdriver", "Соединение с сервером базы данных потеряно"), ErrorCode::ConnectionFailed,
                              serverText, state, statement.original);
            } else {
                const quint32 code = state.startsWith(QLatin1String("23")) ? ErrorCode::IntegrityViolation
                                     : state.startsWith(QLatin1String("28")) ? ErrorCode::LoginFailed
                                                                            : ErrorCode::General;
                error.emplace(detail.isEmpty() ? primary : primary + u'\n' + detail, code, serverText, state,
                              statement.original);
            }
            break;
        }
        }
    }
    if (error) {
        if (error->errorCode() == ErrorCode::ConnectionFailed && pgLibrary().PQstatus(m_conn) != CONNECTION_OK) {
            pgLibrary().PQfinish(m_conn);
            m_conn = nullptr;
        }
        throw *error;
    }
    if (cancelling.timedOut) {
        // The statement finished although it was cancelled: the time-out still stands.
        throw ServerError(QCoreApplication::translate("pgdriver", "Превышено время ожидания выполнения команды"), ErrorCode::Timeout, QString(),
                          QStringLiteral("57014"), statement.original);
    }
    resolvePending(results);
    return results;
}

QList<FieldType> PgDriver::describeParameters(const SqlStatement &statement)
{
    if (!m_conn || pgLibrary().PQstatus(m_conn) != CONNECTION_OK)
        throwConnectionLost(statement.original);
    QByteArray text;
    for (qsizetype i = 0; i < statement.parts.size(); ++i) {
        text += statement.parts[i].toUtf8();
        if (i < statement.markers.size())
            text += '$' + QByteArray::number(statement.markers[i] + 1);
    }
    const int n = static_cast<int>(statement.values.size());
    std::vector<Oid> given(std::size_t(std::max(n, 1)), 0);
    for (int i = 0; i < n; ++i) {
        const BoundValue &b = statement.values[i];
        FieldType type = b.type;
        if (type == FieldType::Unknown || type == FieldType::Variant)
            type = fieldTypeOfVariant(b.value);
        given[std::size_t(i)] = b.typed ? oidFor(type) : 0;
    }
    ResultGuard prepared{pgLibrary().PQprepare(m_conn, "", text.constData(), n, given.data())};
    if (pgLibrary().PQstatus(m_conn) != CONNECTION_OK)
        throwConnectionLost(statement.original);
    if (pgLibrary().PQresultStatus(prepared.res) != PGRES_COMMAND_OK) {
        const QString primary = errorField(prepared.res, PG_DIAG_MESSAGE_PRIMARY);
        const QString serverText = primary.isEmpty() ? QString::fromUtf8(pgLibrary().PQerrorMessage(m_conn)).trimmed() : primary;
        throw ServerError(serverText, ErrorCode::General, serverText, errorField(prepared.res, PG_DIAG_SQLSTATE),
                          statement.original);
    }
    ResultGuard described{pgLibrary().PQdescribePrepared(m_conn, "")};
    if (pgLibrary().PQresultStatus(described.res) != PGRES_COMMAND_OK)
        return {};
    QList<quint32> unknown;
    for (int i = 0; i < pgLibrary().PQnparams(described.res); ++i) {
        const quint32 oid = pgLibrary().PQparamtype(described.res, i);
        if (!isBuiltIn(oid) && !m_domains.contains(oid))
            unknown.append(oid);
    }
    resolveTypes(unknown);
    QList<FieldType> types;
    for (int i = 0; i < pgLibrary().PQnparams(described.res); ++i) {
        quint32 oid = pgLibrary().PQparamtype(described.res, i);
        const auto it = m_domains.constFind(oid);
        if (it != m_domains.cend() && it->base != 0)
            oid = it->base;
        // "unknown" (705): a place that does not tell the value's type.
        types.append(isBuiltIn(oid) && oid != 0 && oid != 705 ? columnFor(QString(), oid, -1).type : FieldType::Unknown);
    }
    return types;
}

void PgDriver::resolveTypes(const QList<quint32> &oids)
{
    if (m_resolving || oids.isEmpty())
        return;
    m_resolving = true;
    QByteArray list = "{";
    for (qsizetype i = 0; i < oids.size(); ++i) {
        if (i)
            list += ',';
        list += QByteArray::number(oids[i]);
    }
    list += '}';
    const char *values[] = {list.constData()};
    PGresult *res = pgLibrary().PQexecParams(m_conn, "select oid, typbasetype, typtypmod from pg_type where oid = any($1::oid[])", 1,
                                 nullptr, values, nullptr, nullptr, 0);
    ResultGuard guard{res};
    m_resolving = false;
    for (quint32 oid : oids)
        m_domains.insert(oid, TypeInfo{});
    if (pgLibrary().PQresultStatus(res) != PGRES_TUPLES_OK)
        return;
    for (int r = 0; r < pgLibrary().PQntuples(res); ++r) {
        TypeInfo t;
        t.base = static_cast<quint32>(std::strtoul(pgLibrary().PQgetvalue(res, r, 1), nullptr, 10));
        t.typmod = std::atoi(pgLibrary().PQgetvalue(res, r, 2));
        m_domains.insert(static_cast<quint32>(std::strtoul(pgLibrary().PQgetvalue(res, r, 0), nullptr, 10)), t);
    }
}

std::shared_ptr<RowStore> PgDriver::makeStore(const PGresult *res)
{
    const int ncols = pgLibrary().PQnfields(res);
    QList<ColumnInfo> cols;
    cols.reserve(ncols);
    for (int c = 0; c < ncols; ++c) {
        quint32 oid = pgLibrary().PQftype(res, c);
        int typmod = pgLibrary().PQfmod(res, c);
        const auto it = m_domains.constFind(oid);
        if (it != m_domains.cend() && it->base != 0) {
            oid = it->base;
            if (typmod < 0)
                typmod = it->typmod;
        }
        // A type not known yet is read as text; resolvePending gives it its real type afterwards.
        ColumnInfo info = columnFor(QString::fromUtf8(pgLibrary().PQfname(res, c)), oid, typmod);
        info.serverType = pgLibrary().PQftype(res, c);
        info.baseTable = pgLibrary().PQftable(res, c);
        info.baseColumn = pgLibrary().PQftablecol(res, c);
        cols.append(info);
    }
    auto store = std::make_shared<RowStore>(cols);
    store->reserve(1024);
    return store;
}

void PgDriver::convertCell(RowStore &store, quint32 row, int c, const char *s, int len)
{
    switch (store.kind(c)) {
    case StorageKind::Integer: {
        if (store.column(c).type == FieldType::Boolean) {
            store.setInteger(row, c, s[0] == 't' ? 1 : 0);
            break;
        }
        qint64 v = 0;
        if (parseInt(s, len, v))
            store.setInteger(row, c, v);
        break;
    }
    case StorageKind::Real: {
        double d = 0;
        const auto rr = std::from_chars(s, s + len, d);
        if (rr.ec == std::errc())
            store.setReal(row, c, d);
        else if (len >= 3 && std::strncmp(s, "NaN", 3) == 0)
            store.setReal(row, c, std::numeric_limits<double>::quiet_NaN());
        else if (len >= 8 && std::strstr(s, "Infinity"))
            store.setReal(row, c, s[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity());
        break;
    }
    case StorageKind::Date: {
        qint64 days = 0;
        if (parseDate(s, len, days))
            store.setInteger(row, c, days);
        break;
    }
    case StorageKind::Time: {
        qint64 ms = 0;
        if (parseTime(s, len, ms))
            store.setInteger(row, c, ms);
        break;
    }
    case StorageKind::DateTime: {
        qint64 ms = 0;
        if (parseTimestamp(s, len, ms))
            store.setInteger(row, c, ms);
        break;
    }
    case StorageKind::Text:
        store.setTextUtf8(row, c, s, len);
        break;
    case StorageKind::Bytes:
        // The hexadecimal form is the server's default.
        if (isHexBytea(s, len)) {
            const qsizetype bytes = (len - 2) / 2;
            const std::unique_ptr<char[]> decoded(new char[static_cast<std::size_t>(bytes)]);
            decodeHex(s + 2, bytes, decoded.get());
            store.setBytes(row, c, QByteArrayView(decoded.get(), bytes));
        } else {
            store.setBytes(row, c, parseEscapedBytea(s, len));
        }
        break;
    case StorageKind::Variant:
        store.setVariant(row, c, QString::fromUtf8(s, len));
        break;
    }
}

bool PgDriver::convertBinaryCell(RowStore &store, quint32 row, int c, quint32 oid, const char *s, int len)
{
    if (store.kind(c) != binaryKind(oid))
        return false;
    switch (oid) {
    case OidBool:
        if (len != 1)
            return false;
        store.setInteger(row, c, s[0] ? 1 : 0);
        return true;
    case OidInt2:
        if (len != 2)
            return false;
        store.setInteger(row, c, bigEndian<qint16>(s));
        return true;
    case OidInt4:
        if (len != 4)
            return false;
        store.setInteger(row, c, bigEndian<qint32>(s));
        return true;
    case OidInt8:
        if (len != 8)
            return false;
        store.setInteger(row, c, bigEndian<qint64>(s));
        return true;
    case OidFloat8: {
        if (len != 8)
            return false;
        const quint64 bits = bigEndian<quint64>(s);
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        store.setReal(row, c, d);
        return true;
    }
    case OidBytea:
        store.setBytes(row, c, QByteArrayView(s, len));
        return true;
    case OidText:
    case OidVarchar:
    case OidBpchar:
    case OidName:
        store.setTextUtf8(row, c, s, len);
        return true;
    default:
        return false;
    }
}

bool PgDriver::convertRows(const PGresult *res, RowStore &store)
{
    const PgLibrary &pq = pgLibrary();
    const int rows = pq.PQntuples(res);
    const int ncols = store.columnCount();
    if (rows <= 0)
        return true;
    bool read = true;
    const quint32 first = store.appendRows(static_cast<quint32>(rows));
    for (int c = 0; c < ncols; ++c) {
        const bool binary = pq.PQfformat(res, c) == 1;
        const quint32 oid = pq.PQftype(res, c);
        for (int r = 0; r < rows; ++r) {
            // A Null has the length 0, so only an empty value needs the question whether it is Null.
            const int len = pq.PQgetlength(res, r, c);
            if (len == 0 && pq.PQgetisnull(res, r, c))
                continue;
            const quint32 row = first + static_cast<quint32>(r);
            if (!binary)
                convertCell(store, row, c, pq.PQgetvalue(res, r, c), len);
            else if (!convertBinaryCell(store, row, c, oid, pq.PQgetvalue(res, r, c), len))
                read = false;
        }
    }
    return read;
}

void PgDriver::resolvePending(std::vector<DriverResult> &results)
{
    // Columns of types the connection had not seen (domains such as udt_flag) were read as text. The
    // types are looked up once, now that the connection is idle, and such columns read again as their
    // base types.
    QList<quint32> unknown;
    for (const DriverResult &r : results) {
        for (int c = 0; r.rows && c < r.rows->columnCount(); ++c) {
            const quint32 oid = r.rows->column(c).serverType;
            if (!isBuiltIn(oid) && !m_domains.contains(oid) && !unknown.contains(oid))
                unknown.append(oid);
        }
    }
    if (unknown.isEmpty())
        return;
    resolveTypes(unknown);
    for (DriverResult &r : results) {
        RowStore *store = r.rows.get();
        for (int c = 0; store && c < store->columnCount(); ++c) {
            const ColumnInfo old = store->column(c);
            if (!unknown.contains(old.serverType))
                continue;
            const TypeInfo t = m_domains.value(old.serverType);
            if (t.base == 0)
                continue;
            ColumnInfo info = columnFor(old.name, t.base, t.typmod);
            info.serverType = old.serverType;
            info.baseTable = old.baseTable;
            info.baseColumn = old.baseColumn;
            std::vector<QByteArray> texts(store->size());
            std::vector<bool> nulls(store->size());
            for (quint32 row = 0; row < store->size(); ++row) {
                nulls[row] = store->isNull(row, c);
                if (!nulls[row])
                    texts[row] = store->text(row, c).toUtf8();
            }
            store->resetColumn(c, info);
            for (quint32 row = 0; row < store->size(); ++row) {
                if (!nulls[row])
                    convertCell(*store, row, c, texts[row].constData(), static_cast<int>(texts[row].size()));
            }
        }
    }
}

} // namespace qv::data
