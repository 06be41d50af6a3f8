/*
 * Stores the rows of a table column by column in flat buffers: each column keeps one 64-bit cell
 * per row, a Null bitmap with one bit per row, and, by storage kind, a UTF-16 text buffer, a byte
 * buffer or a list of QVariants. Text and byte cells pack an offset and length into their buffer;
 * numbers, dates and times sit in the cell itself. Writers append new text or bytes at the
 * buffer's end and count what the old value left behind as garbage, which compaction later drops.
 * A small hash table lets repeated short UTF-8 texts reuse an earlier place instead of a new copy.
 * A separate bitmap marks deleted rows and a counter counts them.
 */
#include "platform/data/datasets/rowstore.h"

#include "platform/core/parallelparts.h"
#include "platform/core/variant.h"
#include "platform/data/connection/dataerror.h"

#include <QDateTime>

#include <cstring>
#include <unordered_map>

namespace qv::data {

namespace {

constexpr qint64 MsPerDay = 86400000;

qint64 floorDiv(qint64 a, qint64 b)
{
    // Rounds toward negative infinity: floorDiv(-1, 86400000) gives -1, where plain division gives
    // 0.
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

quint64 packPlace(std::size_t offset, qsizetype length)
{
    // The offset takes the upper 32 bits and the length the lower 32, so a place fits in one cell.
    return (static_cast<quint64>(offset) << 32) | static_cast<quint32>(length);
}

std::size_t placeOffset(quint64 slot) { return static_cast<std::size_t>(slot >> 32); }
qsizetype placeLength(quint64 slot) { return static_cast<qsizetype>(slot & 0xFFFFFFFFu); }

// Copies the values of the rows that are not Null into a fresh buffer, in row order, and points their
// cells there: what overwritten values left behind is dropped. Cells that shared a place share its copy.
template <typename T, typename IsNull>
void compactPlaces(PodBuffer<T> &data, PodBuffer<quint64> &cells, quint32 rows, std::size_t garbage, bool shared,
                   IsNull isNull)
{
    PodBuffer<T> fresh;
    // Garbage counts a shared value once for each cell that let it go, so it may exceed the buffer.
    fresh.reserve(data.size() > garbage ? data.size() - garbage : 0);
    // Keyed by a cell's old packed place; the value is that place's new packed place, so later
    // cells pointing at the same text reuse the first copy.
    std::unordered_map<quint64, quint64> copied;
    for (quint32 r = 0; r < rows; ++r) {
        if (isNull(r))
            continue;
        const quint64 s = cells[r];
        // Without sharing, or for an empty value, every cell gets its own copy.
        if (shared && placeLength(s) > 0) {
            const auto [it, fresh_] = copied.try_emplace(s, 0);
            if (!fresh_) {
                cells[r] = it->second;
                continue;
            }
            it->second = packPlace(fresh.size(), placeLength(s));
        }
        const std::size_t at = fresh.size();
        fresh.append(data.data() + placeOffset(s), static_cast<std::size_t>(placeLength(s)));
        cells[r] = packPlace(at, placeLength(s));
    }
    data.swap(fresh);
}

// A power of two, so a hash masked with RecentSlots - 1 picks a slot.
constexpr std::size_t RecentSlots = 1024;
constexpr quint32 RecentFrom = 256; // rows before which no text is looked for
constexpr qsizetype RecentLongest = 64; // longer texts are not looked for again
// Marks an empty slot of the recent-text table.
constexpr quint64 NoPlace = ~quint64(0);

qint64 wallClockMs(const QDateTime &dt)
{
    // Counts days from the store's epoch and milliseconds within the day, with no time zone, so
    // the stored value is the clock reading shown.
    const qint64 days = dt.date().toJulianDay() - RowStore::DateEpochJulianDay;
    return days * MsPerDay + dt.time().msecsSinceStartOfDay();
}

QDateTime fromWallClockMs(qint64 ms)
{
    // floorDiv keeps the remainder positive for values before the epoch: -1 gives day -1 and
    // 86399999 ms, that is 23:59:59.999 of the day before.
    const qint64 days = floorDiv(ms, MsPerDay);
    const int rest = static_cast<int>(ms - days * MsPerDay);
    return QDateTime(QDate::fromJulianDay(days + RowStore::DateEpochJulianDay), QTime::fromMSecsSinceStartOfDay(rest));
}

template <typename T> int cmp3(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

// UTF-8 to UTF-16; a malformed sequence gives U+FFFD for its first byte, and decoding goes on after
// it. Returns the number of units written (at most n). Runs of plain ASCII are widened eight bytes at
// a time, and two-byte sequences (Cyrillic) decoded in line.
qsizetype decodeUtf8(const unsigned char *s, qsizetype n, char16_t *out)
{
    qsizetype i = 0, o = 0;
    while (i < n) {
        while (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, s + i, sizeof word);
            // A set high bit in any of the eight bytes means a non-ASCII byte, so this block is
            // decoded byte by byte.
            if (word & 0x8080808080808080u)
                break;
            for (int k = 0; k < 8; ++k)
                out[o + k] = s[i + k];
            i += 8;
            o += 8;
        }
        if (i >= n)
            break;
        const unsigned char b = s[i];
        if (b < 0x80) {
            out[o++] = b;
            ++i;
            continue;
        }
        // Fast path for a lead byte 110xxxxx followed by a continuation byte 10xxxxxx.
        if ((b & 0xE0) == 0xC0 && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
            out[o++] = static_cast<char16_t>(((b & 0x1F) << 6) | (s[i + 1] & 0x3F));
            i += 2;
            continue;
        }
        char32_t cp = 0xFFFD;
        int need = 0;
        if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            need = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            need = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            need = 3;
        }
        // need == 0 covers a stray continuation byte or an invalid lead; i + need >= n means the
        // sequence runs past the input.
        if (need == 0 || i + need >= n) {
            out[o++] = 0xFFFD;
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= need; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (!ok) {
            out[o++] = 0xFFFD;
            ++i;
            continue;
        }
        i += need + 1;
        // Code points above the BMP become a surrogate pair: U+1F600 gives 0xF600 after the
        // subtraction, so 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out[o++] = static_cast<char16_t>(0xD800 + (cp >> 10));
            out[o++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out[o++] = static_cast<char16_t>(cp);
        }
    }
    return o;
}

} // namespace

RowStore::RowStore(QList<ColumnInfo> columns) : m_info(std::move(columns))
{
    // Each column's storage kind follows from its field type.
    m_cols.resize(m_info.size());
    for (qsizetype i = 0; i < m_info.size(); ++i)
        m_cols[i].kind = storageKindOf(m_info[i].type);
}

int RowStore::columnIndex(QStringView name) const
{
    // Returns the first column whose name matches regardless of case.
    for (int i = 0; i < m_info.size(); ++i) {
        if (QStringView(m_info[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void RowStore::reserve(quint32 rows)
{
    for (Column &c : m_cols) {
        c.cells.reserve(rows);
        // Bitmaps hold one 64-bit word per 64 rows: 100 rows need 2 words.
        c.nulls.reserve((rows + 63) / 64);
        if (c.kind == StorageKind::Variant)
            c.variants.reserve(rows);
    }
    m_deleted.reserve((rows + 63) / 64);
}

void RowStore::shrinkToFit()
{
    for (Column &c : m_cols) {
        c.cells.shrinkToFit();
        c.nulls.shrinkToFit();
        c.chars.shrinkToFit();
        c.bytes.shrinkToFit();
    }
    m_deleted.shrinkToFit();
}

quint32 RowStore::appendRows(quint32 count)
{
    // Returns the number of the first new row; the new rows start Null in every column.
    const quint32 first = m_rows;
    m_rows += count;
    const std::size_t words = (static_cast<std::size_t>(m_rows) + 63) / 64;
    for (Column &c : m_cols) {
        c.cells.resize(m_rows); // cells of Null rows are never read
        if (c.nulls.size() < words)
            c.nulls.resize(words, ~quint64(0));
        // The word that held the end before: its bits of the new rows become Null too.
        if (first % 64 != 0)
            c.nulls[first >> 6] |= ~quint64(0) << (first & 63);
    }
    if (m_deleted.size() < words)
        m_deleted.resize(words, 0);
    return first;
}

void RowStore::resetColumn(int col, const ColumnInfo &info)
{
    // Replaces the column's description and storage: every row becomes Null and its old text,
    // bytes or variants are dropped.
    m_info[col] = info;
    Column fresh;
    fresh.kind = storageKindOf(info.type);
    fresh.cells.resize(m_rows);
    fresh.nulls.resize((static_cast<std::size_t>(m_rows) + 63) / 64, ~quint64(0));
    m_cols[col] = std::move(fresh);
}

void RowStore::markDeleted(quint32 row)
{
    // A row already marked is not counted again, so m_deletions counts distinct deleted rows.
    if (!testBit(m_deleted, row)) {
        setBit(m_deleted, row, true);
        ++m_deletions;
    }
}

double RowStore::real(quint32 row, int col) const
{
    // Reinterprets the cell's 64 bits as a double; it does not check the Null bit.
    double d;
    const quint64 s = m_cols[col].cells[row];
    std::memcpy(&d, &s, sizeof d);
    return d;
}

qint64 RowStore::integerValue(quint32 row, int col) const
{
    // Null reads as 0; a Real is truncated toward zero by the cast, and other kinds go through
    // QVariant::toLongLong.
    if (isNull(row, col))
        return 0;
    switch (m_cols[col].kind) {
    case StorageKind::Integer:
        return integer(row, col);
    case StorageKind::Real:
        return static_cast<qint64>(real(row, col));
    default:
        return value(row, col).toLongLong();
    }
}

QStringView RowStore::text(quint32 row, int col) const
{
    const Column &c = m_cols[col];
    const quint64 s = c.cells[row];
    // The view points into the column's text buffer, so a later write that grows or compacts that
    // buffer leaves it dangling.
    if (testBit(c.nulls, row))
        return {};
    return QStringView(c.chars.data() + placeOffset(s), placeLength(s));
}

QByteArrayView RowStore::bytes(quint32 row, int col) const
{
    const Column &c = m_cols[col];
    const quint64 s = c.cells[row];
    if (testBit(c.nulls, row))
        return {};
    return QByteArrayView(c.bytes.data() + placeOffset(s), placeLength(s));
}

QVariant RowStore::value(quint32 row, int col) const
{
    const Column &c = m_cols[col];
    if (testBit(c.nulls, row))
        return nullVariant();
    const quint64 s = c.cells[row];
    switch (c.kind) {
    // Integer cells serve three field types: Boolean gives a bool, LargeInt a qlonglong, anything
    // else an int.
    case StorageKind::Integer: {
        const qint64 v = static_cast<qint64>(s);
        switch (m_info[col].type) {
        case FieldType::Boolean:
            return QVariant(v != 0);
        case FieldType::LargeInt:
            return QVariant(static_cast<qlonglong>(v));
        default:
            return QVariant(static_cast<int>(v));
        }
    }
    case StorageKind::Real:
        return QVariant(real(row, col));
    case StorageKind::Date:
        // Dates are stored as days counted from DateEpochJulianDay.
        return QVariant(QDate::fromJulianDay(static_cast<qint64>(s) + DateEpochJulianDay));
    case StorageKind::Time:
        return QVariant(QTime::fromMSecsSinceStartOfDay(static_cast<int>(s)));
    case StorageKind::DateTime:
        // A UTC column stores milliseconds since the Unix epoch and is shown in local time; others
        // store wall-clock milliseconds.
        if (m_info[col].utc)
            return QVariant(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(s), Qt::UTC).toLocalTime());
        return QVariant(fromWallClockMs(static_cast<qint64>(s)));
    case StorageKind::Text:
        return QVariant(text(row, col).toString());
    case StorageKind::Bytes: {
        const QByteArrayView b = bytes(row, col);
        return QVariant(QByteArray(b.data(), b.size()));
    }
    case StorageKind::Variant:
        // For a Variant column the cell holds an index into the column's variant list.
        return c.variants[s];
    }
    return {};
}

void RowStore::releaseCell(Column &c, quint32 row)
{
    if (testBit(c.nulls, row))
        return;
    // Only text and bytes live in a shared buffer; their old length is counted as garbage until
    // compaction copies the live values out.
    if (c.kind == StorageKind::Text || c.kind == StorageKind::Bytes)
        c.garbage += static_cast<std::size_t>(placeLength(c.cells[row]));
}

void RowStore::setNull(quint32 row, int col)
{
    Column &c = m_cols[col];
    releaseCell(c, row);
    // The variant entry is emptied, not removed; a later setVariant on this now-Null cell appends
    // a fresh entry.
    if (c.kind == StorageKind::Variant && !testBit(c.nulls, row))
        c.variants[c.cells[row]] = QVariant();
    setBit(c.nulls, row, true);
}

void RowStore::setInteger(quint32 row, int col, qint64 v)
{
    Column &c = m_cols[col];
    // Also stores dates, times and date-times, whose values are integers in the cell.
    c.cells[row] = static_cast<quint64>(v);
    setBit(c.nulls, row, false);
}

void RowStore::setReal(quint32 row, int col, double v)
{
    Column &c = m_cols[col];
    std::memcpy(&c.cells[row], &v, sizeof v);
    setBit(c.nulls, row, false);
}

void RowStore::compactText(Column &c)
{
    // Any row that is Null is skipped, so its old text is not copied.
    compactPlaces(c.chars, c.cells, m_rows, c.garbage, c.sharesText, [&c](quint32 r) { return testBit(c.nulls, r); });
    c.garbage = 0;
    c.recent.clear(); // the places moved
}

void RowStore::compactBytes(Column &c)
{
    compactPlaces(c.bytes, c.cells, m_rows, c.garbage, false, [&c](quint32 r) { return testBit(c.nulls, r); });
    c.garbage = 0;
}

bool RowStore::shareRecentText(Column &c, quint32 row, std::size_t at, qsizetype length)
{
    // A short result is not worth the table.
    if (c.noSharing || length == 0 || length > RecentLongest || row < RecentFrom)
        return false;
    // The text being tested was just decoded at the end of the buffer, at offset `at`.
    const char16_t *text = c.chars.data() + at;
    // 32-bit FNV-1a hash over the UTF-16 units.
    quint32 hash = 2166136261u;
    for (qsizetype i = 0; i < length; ++i)
        hash = (hash ^ text[i]) * 16777619u;
    // The table is allocated only when the first text is looked up.
    if (c.recent.empty())
        c.recent.assign(RecentSlots, NoPlace);
    quint64 &slot = c.recent[hash & (RecentSlots - 1)];
    // A hit needs the same length and the same units, since different texts can hash to one slot.
    if (slot != NoPlace && placeLength(slot) == length &&
        std::memcmp(c.chars.data() + placeOffset(slot), text, static_cast<std::size_t>(length) * sizeof(char16_t)) == 0) {
        ++c.recentHits;
        c.sharesText = true;
        // Drops the fresh copy from the buffer's end and points the cell at the earlier place;
        // sharesText tells compaction to keep one copy per shared place.
        c.chars.resize(at);
        c.cells[row] = slot;
        setBit(c.nulls, row, false);
        return true;
    }
    // A miss overwrites the slot with the newest place, so the table remembers the latest text per
    // slot.
    slot = packPlace(at, length);
    // After a few thousand texts a column whose texts seldom repeat stops looking.
    if (++c.recentTries == 4096 && c.recentHits < c.recentTries / 4) {
        c.noSharing = true;
        c.recent = {};
    }
    return false;
}

void RowStore::setText(quint32 row, int col, QStringView v)
{
    Column &c = m_cols[col];
    // A view into this column's own buffer would be read after append may have moved it, so it is
    // copied first.
    if (!c.chars.empty() && reinterpret_cast<const char16_t *>(v.utf16()) >= c.chars.data() &&
        reinterpret_cast<const char16_t *>(v.utf16()) < c.chars.data() + c.chars.size()) {
        const QString copy = v.toString(); // the text lives in this very buffer, which may move
        setText(row, col, copy);
        return;
    }
    releaseCell(c, row);
    // Compacts once garbage passes 65536 units and half the buffer; the row is marked Null first
    // so its old text is not carried over.
    if (c.garbage > 65536 && c.garbage > c.chars.size() / 2) {
        setBit(c.nulls, row, true);
        compactText(c);
    }
    // New text always goes at the end of the buffer, never into the old place.
    const std::size_t at = c.chars.size();
    c.chars.append(reinterpret_cast<const char16_t *>(v.utf16()), static_cast<std::size_t>(v.size()));
    c.cells[row] = packPlace(at, v.size());
    setBit(c.nulls, row, false);
}

void RowStore::setTextUtf8(quint32 row, int col, const char *data, qsizetype length)
{
    Column &c = m_cols[col];
    releaseCell(c, row);
    const std::size_t at = c.chars.size();
    // The buffer is grown to the byte count, decoded in place, then trimmed to the units produced.
    c.chars.resize(at + static_cast<std::size_t>(length)); // UTF-16 never needs more units than UTF-8 bytes
    const qsizetype produced = decodeUtf8(reinterpret_cast<const unsigned char *>(data), length, c.chars.data() + at);
    c.chars.resize(at + static_cast<std::size_t>(produced));
    // Only UTF-8 input tries to reuse a recent text; setText always appends.
    if (shareRecentText(c, row, at, produced))
        return;
    c.cells[row] = packPlace(at, produced);
    setBit(c.nulls, row, false);
}

void RowStore::setBytes(quint32 row, int col, QByteArrayView v)
{
    Column &c = m_cols[col];
    // Same guard and compaction rule as setText, for the byte buffer.
    if (!c.bytes.empty() && v.data() >= c.bytes.data() && v.data() < c.bytes.data() + c.bytes.size()) {
        const QByteArray copy(v.data(), v.size());
        setBytes(row, col, copy);
        return;
    }
    releaseCell(c, row);
    if (c.garbage > 65536 && c.garbage > c.bytes.size() / 2) {
        setBit(c.nulls, row, true);
        compactBytes(c);
    }
    const std::size_t at = c.bytes.size();
    c.bytes.append(v.data(), static_cast<std::size_t>(v.size()));
    c.cells[row] = packPlace(at, v.size());
    setBit(c.nulls, row, false);
}

void RowStore::setVariant(quint32 row, int col, const QVariant &v)
{
    Column &c = m_cols[col];
    // A Null cell gets a new list entry; a cell with a value overwrites its entry in place.
    if (testBit(c.nulls, row)) {
        c.cells[row] = c.variants.size();
        c.variants.push_back(v);
    } else {
        c.variants[c.cells[row]] = v;
    }
    setBit(c.nulls, row, false);
}

void RowStore::setValue(quint32 row, int col, const QVariant &value)
{
    // Null or empty input stores Null; anything else is converted to the column's field type
    // before it is stored.
    if (isNullOrEmpty(value)) {
        setNull(row, col);
        return;
    }
    const ColumnInfo &info = m_info[col];
    const QVariant v = convertValue(value, info.type);
    switch (m_cols[col].kind) {
    case StorageKind::Integer:
        // Booleans are stored as 1 or 0.
        setInteger(row, col, info.type == FieldType::Boolean ? (v.toBool() ? 1 : 0) : v.toLongLong());
        break;
    case StorageKind::Real:
        setReal(row, col, v.toDouble());
        break;
    case StorageKind::Date:
        setInteger(row, col, v.toDate().toJulianDay() - DateEpochJulianDay);
        break;
    case StorageKind::Time:
        setInteger(row, col, v.toTime().msecsSinceStartOfDay());
        break;
    case StorageKind::DateTime: {
        const QDateTime dt = v.toDateTime();
        setInteger(row, col, info.utc ? dt.toMSecsSinceEpoch() : wallClockMs(dt));
        break;
    }
    case StorageKind::Text:
        setText(row, col, v.toString());
        break;
    case StorageKind::Bytes: {
        const QByteArray b = v.toByteArray();
        setBytes(row, col, b);
        break;
    }
    case StorageKind::Variant:
        setVariant(row, col, v);
        break;
    }
}

int RowStore::compare(quint32 a, quint32 b, int col) const
{
    const Column &c = m_cols[col];
    const bool na = testBit(c.nulls, a), nb = testBit(c.nulls, b);
    // Null sorts before any value, and two Nulls are equal.
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    switch (c.kind) {
    case StorageKind::Integer:
    case StorageKind::Date:
    case StorageKind::Time:
    case StorageKind::DateTime:
        // These kinds hold integers in the cell, so a signed comparison orders them.
        return cmp3(static_cast<qint64>(c.cells[a]), static_cast<qint64>(c.cells[b]));
    case StorageKind::Real:
        return cmp3(real(a, col), real(b, col));
    case StorageKind::Text:
        // Text always compares without case here.
        return text(a, col).compare(text(b, col), Qt::CaseInsensitive);
    case StorageKind::Bytes: {
        const QByteArrayView x = bytes(a, col), y = bytes(b, col);
        const int r = std::memcmp(x.data(), y.data(), static_cast<std::size_t>(std::min(x.size(), y.size())));
        // Byte values compare byte by byte, then the shorter comes first.
        return r != 0 ? (r < 0 ? -1 : 1) : cmp3(x.size(), y.size());
    }
    case StorageKind::Variant: {
        const QVariant &x = c.variants[c.cells[a]], &y = c.variants[c.cells[b]];
        const QPartialOrdering o = QVariant::compare(x, y);
        if (o == QPartialOrdering::Less)
            return -1;
        if (o == QPartialOrdering::Greater)
            return 1;
        if (o == QPartialOrdering::Equivalent)
            return 0;
        // When QVariant::compare finds no order, the string forms decide, without case.
        return x.toString().compare(y.toString(), Qt::CaseInsensitive);
    }
    }
    return 0;
}

int RowStore::compareValue(quint32 row, int col, const QVariant &converted, bool caseInsensitive) const
{
    const Column &c = m_cols[col];
    // An empty value counts as Null, as in setValue; the value is read with the column type's
    // accessor, so it should already hold that type.
    const bool nr = testBit(c.nulls, row), nv = isNullOrEmpty(converted);
    if (nr || nv)
        return nr == nv ? 0 : (nr ? -1 : 1);
    const ColumnInfo &info = m_info[col];
    switch (c.kind) {
    case StorageKind::Integer:
        return cmp3(static_cast<qint64>(c.cells[row]),
                    info.type == FieldType::Boolean ? qint64(converted.toBool() ? 1 : 0) : converted.toLongLong());
    case StorageKind::Real:
        return cmp3(real(row, col), converted.toDouble());
    case StorageKind::Date:
        return cmp3(static_cast<qint64>(c.cells[row]), converted.toDate().toJulianDay() - DateEpochJulianDay);
    case StorageKind::Time:
        return cmp3(static_cast<qint64>(c.cells[row]), qint64(converted.toTime().msecsSinceStartOfDay()));
    case StorageKind::DateTime: {
        const QDateTime dt = converted.toDateTime();
        return cmp3(static_cast<qint64>(c.cells[row]), info.utc ? dt.toMSecsSinceEpoch() : wallClockMs(dt));
    }
    case StorageKind::Text:
        // Only text and unordered variants honour the case option.
        return text(row, col).compare(converted.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    case StorageKind::Bytes: {
        const QByteArrayView x = bytes(row, col);
        const QByteArray y = converted.toByteArray();
        const int r = std::memcmp(x.data(), y.data(), static_cast<std::size_t>(std::min(x.size(), y.size())));
        return r != 0 ? (r < 0 ? -1 : 1) : cmp3(x.size(), y.size());
    }
    case StorageKind::Variant: {
        const QVariant &x = c.variants[c.cells[row]];
        const QPartialOrdering o = QVariant::compare(x, converted);
        if (o == QPartialOrdering::Less)
            return -1;
        if (o == QPartialOrdering::Greater)
            return 1;
        if (o == QPartialOrdering::Equivalent)
            return 0;
        return x.toString().compare(converted.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
    }
    return 0;
}

PodBuffer<char16_t> RowStore::foldedText(int col) const
{
    // The copy keeps the buffer's offsets, and each unit folds to one unit, so every cell's place
    // also indexes the folded text, garbage included.
    PodBuffer<char16_t> out(m_cols[col].chars);
    // Characters fold one by one, so a long column folds in ranges side by side.
    const int size = static_cast<int>(out.size());
    runInRanges(size, partsFor(size, 250000), [&](int, int from, int to) {
        for (std::size_t i = static_cast<std::size_t>(from); i < static_cast<std::size_t>(to); ++i) {
            char16_t &ch = out[i];
            // ASCII folds by shifting A..Z down to a..z; other units use QChar::toCaseFolded.
            if (ch < 0x80) {
                if (ch >= u'A' && ch <= u'Z')
                    ch = static_cast<char16_t>(ch + 32);
            } else {
                ch = QChar::toCaseFolded(ch);
            }
        }
    });
    return out;
}

std::size_t RowStore::memoryUsage() const
{
    std::size_t total = m_deleted.memoryUsage();
    for (const Column &c : m_cols) {
        // Variants count by list capacity times sizeof(QVariant), not by what they point to.
        total += c.cells.memoryUsage() + c.nulls.memoryUsage() + c.chars.memoryUsage() + c.bytes.memoryUsage() +
                 c.variants.capacity() * sizeof(QVariant);
    }
    return total;
}

} // namespace qv::data
