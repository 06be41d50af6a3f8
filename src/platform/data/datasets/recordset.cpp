#include "platform/data/datasets/recordset.h"

#include "platform/core/parallelparts.h"
#include "platform/core/variant.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/filterexpression.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <tuple>

namespace qv::data {

Recordset::Recordset() = default;

Recordset::Recordset(std::shared_ptr<RowStore> store) : m_store(std::move(store))
{
    if (m_store)
        rebuild();
}

Recordset::Recordset(const Recordset &other)
    : m_store(other.m_store), m_order(other.m_order), m_seenDeletions(other.m_seenDeletions), m_pos(other.m_pos),
      m_sort(other.m_sort), m_filterFunction(other.m_filterFunction)
{
    if (other.m_filter)
        m_filter = std::make_unique<FilterExpression>(other.m_filter->text(), *m_store);
}

Recordset &Recordset::operator=(const Recordset &other)
{
    if (this != &other) {
        Recordset copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Recordset::Recordset(Recordset &&) noexcept = default;
Recordset &Recordset::operator=(Recordset &&) noexcept = default;
Recordset::~Recordset() = default;

Recordset Recordset::clone() const
{
    syncDeletions();
    Recordset copy(*this);
    copy.m_pos = copy.m_order.empty() ? -1 : 0;
    return copy;
}

void Recordset::syncDeletions() const
{
    if (!m_store || m_seenDeletions == m_store->deletionCount())
        return;
    const quint32 current = (m_pos >= 0 && m_pos < static_cast<int>(m_order.size())) ? m_order[m_pos] : 0;
    const bool hadCurrent = m_pos >= 0 && m_pos < static_cast<int>(m_order.size());
    int kept = 0, newPos = -1;
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        const quint32 row = m_order[i];
        if (m_store->isDeleted(row)) {
            if (hadCurrent && static_cast<int>(i) == m_pos)
                newPos = kept; // the row that follows takes its place
            continue;
        }
        if (hadCurrent && row == current)
            newPos = kept;
        m_order[kept++] = row;
    }
    m_order.resize(kept);
    m_seenDeletions = m_store->deletionCount();
    if (newPos >= kept)
        newPos = kept - 1;
    m_pos = hadCurrent ? newPos : (kept > 0 ? std::min(std::max(m_pos, 0), kept - 1) : -1);
}

int Recordset::count() const
{
    syncDeletions();
    return static_cast<int>(m_order.size());
}

int Recordset::position() const
{
    syncDeletions();
    return m_pos;
}

void Recordset::setPosition(int index)
{
    syncDeletions();
    const int n = static_cast<int>(m_order.size());
    m_pos = n == 0 ? -1 : std::clamp(index, 0, n - 1);
}

quint32 Recordset::rowAt(int index) const
{
    syncDeletions();
    Q_ASSERT(index >= 0 && index < static_cast<int>(m_order.size()));
    return m_order[static_cast<std::size_t>(index)];
}

int Recordset::indexOfRow(quint32 row) const
{
    syncDeletions();
    const auto it = std::find(m_order.begin(), m_order.end(), row);
    return it == m_order.end() ? -1 : static_cast<int>(it - m_order.begin());
}

quint32 Recordset::insertRow(int index)
{
    syncDeletions();
    const quint32 row = m_store->appendRow();
    placeRow(row, index);
    return row;
}

void Recordset::placeRow(quint32 row, int index)
{
    syncDeletions();
    index = std::clamp(index, 0, static_cast<int>(m_order.size()));
    m_order.insert(m_order.begin() + index, row);
    m_pos = index;
}

void Recordset::removeAt(int index)
{
    syncDeletions();
    const quint32 row = m_order.at(static_cast<std::size_t>(index));
    m_store->markDeleted(row);
    m_order.erase(m_order.begin() + index);
    m_seenDeletions = m_store->deletionCount();
    const int n = static_cast<int>(m_order.size());
    m_pos = n == 0 ? -1 : std::min(index, n - 1);
}

void Recordset::moveRow(int from, int to)
{
    syncDeletions();
    const int n = static_cast<int>(m_order.size());
    Q_ASSERT(from >= 0 && from < n);
    to = std::clamp(to, 0, n - 1);
    const auto first = m_order.begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else if (to < from)
        std::rotate(first + to, first + from, first + from + 1);
}

bool Recordset::bookmarkValid(Bookmark b) const
{
    return m_store && b < m_store->size() && !m_store->isDeleted(b) && indexOfRow(b) >= 0;
}

bool Recordset::gotoBookmark(Bookmark b)
{
    const int i = m_store && b < m_store->size() ? indexOfRow(b) : -1;
    if (i < 0)
        return false;
    m_pos = i;
    return true;
}

namespace {

struct SortKey {
    int col = -1;
    bool desc = false;
    StorageKind kind = StorageKind::Variant;
    PodBuffer<char16_t> folded;
};

std::vector<SortKey> parseSort(const QString &text, const RowStore &store)
{
    std::vector<SortKey> keys;
    const QStringList parts = text.split(u',', Qt::SkipEmptyParts);
    for (const QString &raw : parts) {
        QString part = raw.trimmed();
        if (part.isEmpty())
            continue;
        bool desc = false;
        const QString upper = part.toUpper();
        if (upper.endsWith(QLatin1String(" DESC"))) {
            desc = true;
            part.chop(5);
        } else if (upper.endsWith(QLatin1String(" ASC"))) {
            part.chop(4);
        }
        part = part.trimmed();
        if (part.startsWith(u'[') && part.endsWith(u']'))
            part = part.mid(1, part.size() - 2);
        const int col = store.columnIndex(part);
        if (col < 0)
            throw DataError(formatMessage(QCoreApplication::translate("recordset", "Поле '%s' не найдено"), {part}));
        SortKey k;
        k.col = col;
        k.desc = desc;
        k.kind = store.kind(col);
        keys.push_back(std::move(k));
    }
    return keys;
}

// A character of a text as sorting compares it: folded to lower case one UTF-16 unit at a time.
inline char16_t foldForSort(char16_t ch)
{
    if (ch < 0x80)
        return ch >= u'A' && ch <= u'Z' ? static_cast<char16_t>(ch + 32) : ch;
    return QChar::toCaseFolded(ch);
}

// An item of a sort by one key: the key's value (or a chunk of a text) next to the row number, so that
// the comparisons touch nothing else. Numbers compare by k1 alone; texts by k1, then k2.
struct SortItem {
    quint64 k1;
    quint32 k2;
    quint32 row;
};

// Texts are compared five folded characters at a time, each character one above its code and 0 past the
// end, packed (85 bits) so that integer order is text order: a text that ends sorts before any that goes
// on, and equal chunks whose last character is 0 belong to equal texts.
constexpr std::size_t TextChunk = 5;

inline void fillTextChunk(SortItem &it, const char16_t *p, std::size_t n, std::size_t depth)
{
    quint64 high = 0; // the first three characters
    quint64 low = 0;  // the last two
    for (std::size_t j = 0; j < TextChunk; ++j) {
        const std::size_t at = depth + j;
        const quint64 ch = at < n ? quint64(foldForSort(p[at])) + 1 : 0;
        if (j < 3)
            high = (high << 17) | ch;
        else
            low = (low << 17) | ch;
    }
    // 51 + 34 bits: k1 takes the first 53 of them, k2 the last 32.
    it.k1 = (high << 2) | (low >> 32);
    it.k2 = static_cast<quint32>(low);
}

inline bool chunkEnded(const SortItem &it)
{
    return (it.k2 & 0x1FFFFu) == 0;
}

// Sorts n items stably by k1 (and k2 after it, when withK2) a byte at a time from the lowest (a radix
// sort): no comparisons and no memory beyond `scratch`, which holds at least n items. A byte that is
// the same in every item is passed over, so that keys of a few varying bytes take as many passes.
// Descending keeps equal items in their order too.
void radixSortItems(SortItem *items, std::size_t n, bool desc, bool withK2, SortItem *scratch)
{
    if (n < 2)
        return;
    constexpr int Bytes = 12; // k2's four below k1's eight
    auto byteOf = [](const SortItem &it, int b) -> unsigned {
        return b < 4 ? (it.k2 >> (8 * b)) & 0xFFu : static_cast<unsigned>((it.k1 >> (8 * (b - 4))) & 0xFFu);
    };
    std::vector<std::array<std::size_t, 256>> counts(Bytes);
    for (auto &c : counts)
        c.fill(0);
    for (std::size_t i = 0; i < n; ++i) {
        const SortItem &it = items[i];
        if (withK2) {
            for (int b = 0; b < 4; ++b)
                ++counts[static_cast<std::size_t>(b)][(it.k2 >> (8 * b)) & 0xFFu];
        }
        for (int b = 0; b < 8; ++b)
            ++counts[static_cast<std::size_t>(b + 4)][(it.k1 >> (8 * b)) & 0xFFu];
    }
    SortItem *from = items;
    SortItem *to = scratch;
    for (int b = withK2 ? 0 : 4; b < Bytes; ++b) {
        const std::array<std::size_t, 256> &count = counts[static_cast<std::size_t>(b)];
        if (count[byteOf(from[0], b)] == n)
            continue; // every item has this byte
        std::array<std::size_t, 256> place;
        std::size_t at = 0;
        for (int v = 0; v < 256; ++v) {
            const std::size_t bucket = static_cast<std::size_t>(desc ? 255 - v : v);
            place[bucket] = at;
            at += count[bucket];
        }
        for (std::size_t i = 0; i < n; ++i)
            to[place[byteOf(from[i], b)]++] = from[i];
        std::swap(from, to);
    }
    if (from != items)
        std::memcpy(items, from, n * sizeof(SortItem));
}

// Sorts the items (texts, none of them Null) stably: by the characters after the prefix that all of them
// share, a chunk at a time, each run of items equal so far sorted again by its next chunk; a short run is
// sorted by its texts directly.
void sortTextItems(PodBuffer<SortItem> &items, const RowStore &s, const SortKey &k)
{
    const PodBuffer<quint64> &cells = s.cells(k.col);
    const char16_t *chars = s.textBuffer(k.col);
    auto textOf = [&](quint32 row) {
        const quint64 cell = cells[row];
        return std::pair<const char16_t *, std::size_t>(chars + (cell >> 32), static_cast<std::size_t>(cell & 0xFFFFFFFFu));
    };
    SortItem *const begin = items.data();
    PodBuffer<SortItem> scratch;
    auto sortRange = [&](std::size_t from, std::size_t to) {
        scratch.resize(std::max(scratch.size(), to - from));
        radixSortItems(begin + from, to - from, k.desc, true, scratch.data());
    };
    // The number of characters after `depth` that a text shares with a reference text.
    auto sharedWith = [](const char16_t *p0, std::size_t n0, const char16_t *p, std::size_t n, std::size_t depth, std::size_t most) {
        const std::size_t limit = std::min({most, n0 > depth ? n0 - depth : 0, n > depth ? n - depth : 0});
        std::size_t j = 0;
        while (j < limit && (p[depth + j] == p0[depth + j] || foldForSort(p[depth + j]) == foldForSort(p0[depth + j])))
            ++j;
        return j;
    };
    auto fill = [&](std::size_t from, std::size_t to, std::size_t depth) {
        const int count = static_cast<int>(to - from);
        runInRanges(count, partsFor(count, 50000), [&](int, int a, int b) {
            const std::size_t end = from + static_cast<std::size_t>(b);
            for (std::size_t i = from + static_cast<std::size_t>(a); i < end; ++i) {
                // The rows lie anywhere: their cells, and then their characters, are asked for ahead.
                if (i + 16 < end)
                    __builtin_prefetch(&cells[items[i + 16].row]);
                if (i + 8 < end)
                    __builtin_prefetch(chars + (cells[items[i + 8].row] >> 32) + depth);
                const auto [p, n] = textOf(items[i].row);
                fillTextChunk(items[i], p, n, depth);
            }
        });
    };
    // Ranges of items equal in their first `depth` characters, to be ordered among themselves.
    struct Range {
        std::size_t from, to, depth;
    };
    std::vector<Range> pending;
    // Orders a short run of items equal in their first `depth` characters by their texts from there on:
    // insertion keeps equal texts in their order and needs no memory (most such runs hold two or three).
    auto sortShortRun = [&](std::size_t from, std::size_t to, std::size_t depth) {
        auto textLess = [&](const SortItem &a, const SortItem &b) {
            const auto [pa, na] = textOf(a.row);
            const auto [pb, nb] = textOf(b.row);
            const std::size_t n = std::min(na, nb);
            for (std::size_t j = depth; j < n; ++j) {
                const char16_t x = foldForSort(pa[j]), y = foldForSort(pb[j]);
                if (x != y)
                    return k.desc ? y < x : x < y;
            }
            return k.desc ? nb < na : na < nb;
        };
        for (std::size_t i = from + 1; i < to; ++i) {
            const SortItem item = begin[i];
            std::size_t j = i;
            for (; j > from && textLess(item, begin[j - 1]); --j)
                begin[j] = begin[j - 1];
            begin[j] = item;
        }
    };
    constexpr std::size_t ShortRun = 32;
    // Sorts the short runs of equal chunks at once and keeps the long ones for another chunk.
    auto queueRuns = [&](std::size_t from, std::size_t to, std::size_t depth) {
        std::size_t cellsAhead = from, charsAhead = from;
        for (std::size_t i = from; i < to;) {
            std::size_t j = i + 1;
            while (j < to && items[j].k1 == items[i].k1 && items[j].k2 == items[i].k2)
                ++j;
            // A run whose texts ended within the chunk holds equal texts, in their order already.
            if (j - i > 1 && !chunkEnded(items[i])) {
                if (j - i > ShortRun) {
                    pending.push_back({i, j, depth + TextChunk});
                } else {
                    // The rows of the runs lie anywhere now: their cells, and then their characters, are
                    // asked for ahead.
                    for (; cellsAhead < std::min(to, j + 16); ++cellsAhead)
                        __builtin_prefetch(&cells[items[cellsAhead].row]);
                    for (; charsAhead < std::min(to, j + 8); ++charsAhead)
                        __builtin_prefetch(chars + (cells[items[charsAhead].row] >> 32) + depth + TextChunk);
                    sortShortRun(i, j, depth + TextChunk);
                }
            }
            i = j;
        }
    };
    if (items.size() < 2)
        return;
    pending.push_back({0, items.size(), 0});
    while (!pending.empty()) {
        const Range r = pending.back();
        pending.pop_back();
        if (r.to - r.from <= ShortRun) {
            sortShortRun(r.from, r.to, r.depth);
            continue;
        }
        // Skip the characters every text of the range shares: a prefix common to a whole column is found
        // once, reading the rows in the order they are stored (as their texts lie).
        // Plain names, not a structured binding: the lambdas below capture them, which clang 14 refuses.
        const auto firstText = textOf(items[r.from].row);
        const auto p0 = std::get<0>(firstText);
        const auto n0 = std::get<1>(firstText);
        std::size_t shared = n0 > r.depth ? n0 - r.depth : 0;
        const int count = static_cast<int>(r.to - r.from);
        const int parts = partsFor(count, 50000);
        std::vector<std::size_t> partShared(static_cast<std::size_t>(parts), shared);
        if (r.from == 0 && r.to == items.size()) {
            const int rows = static_cast<int>(s.size());
            runInRanges(rows, parts, [&](int part, int a, int b) {
                std::size_t common = shared;
                for (quint32 row = static_cast<quint32>(a); row < static_cast<quint32>(b) && common > 0; ++row) {
                    if (!s.isDeleted(row) && !s.isNull(row, k.col)) {
                        const auto [p, n] = textOf(row);
                        common = sharedWith(p0, n0, p, n, r.depth, common);
                    }
                }
                partShared[static_cast<std::size_t>(part)] = common;
            });
        } else {
            runInRanges(count, parts, [&](int part, int a, int b) {
                std::size_t common = shared;
                for (std::size_t i = r.from + static_cast<std::size_t>(a); i < r.from + static_cast<std::size_t>(b) && common > 0; ++i) {
                    const auto [p, n] = textOf(items[i].row);
                    common = sharedWith(p0, n0, p, n, r.depth, common);
                }
                partShared[static_cast<std::size_t>(part)] = common;
            });
        }
        const std::size_t depth = r.depth + *std::min_element(partShared.begin(), partShared.end());
        fill(r.from, r.to, depth);
        sortRange(r.from, r.to);
        queueRuns(r.from, r.to, depth);
    }
}

// Sorts by one key with the key's values laid out next to the row numbers: numbers directly, texts a
// chunk of folded characters at a time. Nulls come first (last when descending), in their order.
void sortOrderByOneKey(std::vector<quint32> &order, const RowStore &s, const SortKey &k)
{
    std::vector<quint32> nulls;
    // The items lie in large pages (see PodBuffer): a million of them fill 16 MB.
    PodBuffer<SortItem> items;
    items.resize(order.size());
    std::size_t used = 0;
    const bool text = k.kind == StorageKind::Text;
    for (const quint32 row : order) {
        if (s.isNull(row, k.col))
            nulls.push_back(row);
        else
            items[used++] = {0, 0, row};
    }
    items.resize(used);
    if (text) {
        sortTextItems(items, s, k);
    } else {
        const int count = static_cast<int>(items.size());
        runInRanges(count, partsFor(count, 50000), [&](int, int from, int to) {
            for (std::size_t i = static_cast<std::size_t>(from); i < static_cast<std::size_t>(to); ++i) {
                SortItem &it = items[i];
                if (k.kind == StorageKind::Real) {
                    // Order-preserving bits of a double.
                    const double d = s.real(it.row, k.col);
                    quint64 bits;
                    std::memcpy(&bits, &d, sizeof bits);
                    it.k1 = (bits & (quint64(1) << 63)) ? ~bits : bits | (quint64(1) << 63);
                } else {
                    it.k1 = static_cast<quint64>(s.integer(it.row, k.col)) ^ (quint64(1) << 63);
                }
            }
        });
        PodBuffer<SortItem> scratch;
        scratch.resize(items.size());
        radixSortItems(items.data(), items.size(), k.desc, false, scratch.data());
    }
    auto out = order.begin();
    if (!k.desc)
        out = std::copy(nulls.begin(), nulls.end(), out);
    for (std::size_t i = 0; i < items.size(); ++i)
        *out++ = items[i].row;
    if (k.desc)
        std::copy(nulls.begin(), nulls.end(), out);
}

} // namespace

void Recordset::applySort()
{
    if (m_sort.trimmed().isEmpty() || m_order.size() < 2)
        return;
    std::vector<SortKey> keys = parseSort(m_sort, *m_store);
    const RowStore &s = *m_store;
    const bool oneKey = keys.size() == 1 && keys[0].kind != StorageKind::Bytes && keys[0].kind != StorageKind::Variant;
    for (SortKey &k : keys) {
        if (k.kind == StorageKind::Text && !oneKey)
            k.folded = s.foldedText(k.col);
    }
    auto compareKey = [&s](const SortKey &k, quint32 a, quint32 b) -> int {
        const bool na = s.isNull(a, k.col), nb = s.isNull(b, k.col);
        if (na || nb)
            return na == nb ? 0 : (na ? -1 : 1);
        switch (k.kind) {
        case StorageKind::Integer:
        case StorageKind::Date:
        case StorageKind::Time:
        case StorageKind::DateTime: {
            const qint64 x = s.integer(a, k.col), y = s.integer(b, k.col);
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        case StorageKind::Real: {
            const double x = s.real(a, k.col), y = s.real(b, k.col);
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        case StorageKind::Text: {
            const quint64 sa = s.cells(k.col)[a], sb = s.cells(k.col)[b];
            const std::u16string_view x(k.folded.data() + (sa >> 32), sa & 0xFFFFFFFFu);
            const std::u16string_view y(k.folded.data() + (sb >> 32), sb & 0xFFFFFFFFu);
            const int c = x.compare(y);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        default:
            return s.compare(a, b, k.col);
        }
    };
    const quint32 current = (m_pos >= 0 && m_pos < static_cast<int>(m_order.size())) ? m_order[m_pos] : 0;
    const bool hadCurrent = m_pos >= 0 && m_pos < static_cast<int>(m_order.size());
    if (oneKey)
        sortOrderByOneKey(m_order, s, keys[0]);
    else
        parallelStableSort(m_order.begin(), m_order.end(), [&](quint32 a, quint32 b) {
            for (const SortKey &k : keys) {
                const int c = compareKey(k, a, b);
                if (c != 0)
                    return k.desc ? c > 0 : c < 0;
            }
            return false;
        });
    if (hadCurrent)
        m_pos = static_cast<int>(std::find(m_order.begin(), m_order.end(), current) - m_order.begin());
}

void Recordset::setSort(const QString &sortText)
{
    syncDeletions();
    if (m_store)
        parseSort(sortText, *m_store); // report a bad text before anything changes
    const bool restore = sortText.trimmed().isEmpty() && !m_sort.trimmed().isEmpty();
    m_sort = sortText;
    if (!m_store)
        return;
    if (restore)
        rebuild();
    else
        applySort();
}

QString Recordset::filter() const
{
    return m_filter ? m_filter->text() : QString();
}

void Recordset::setFilter(const QString &filterText)
{
    if (filterText.trimmed().isEmpty())
        m_filter.reset();
    else
        m_filter = std::make_unique<FilterExpression>(filterText, *m_store);
    rebuild();
}

void Recordset::setFilterFunction(std::function<bool(quint32)> accept)
{
    m_filterFunction = std::move(accept);
    if (m_store)
        rebuild();
}

bool Recordset::accepts(quint32 row) const
{
    if (m_filter && !m_filter->matches(row))
        return false;
    return !m_filterFunction || m_filterFunction(row);
}

void Recordset::rebuild()
{
    const bool hadCurrent = m_pos >= 0 && m_pos < static_cast<int>(m_order.size());
    const quint32 current = hadCurrent ? m_order[m_pos] : 0;
    m_order.clear();
    const quint32 n = m_store->size();
    m_order.reserve(n);
    const bool filtered = m_filter || m_filterFunction;
    for (quint32 row = 0; row < n; ++row) {
        if (m_store->isDeleted(row) || (filtered && !accepts(row)))
            continue;
        m_order.push_back(row);
    }
    m_seenDeletions = m_store->deletionCount();
    m_pos = m_order.empty() ? -1 : 0;
    applySort();
    if (hadCurrent) {
        const auto it = std::find(m_order.begin(), m_order.end(), current);
        if (it != m_order.end())
            m_pos = static_cast<int>(it - m_order.begin());
    }
}

int Recordset::find(const std::vector<int> &columns, const QVariantList &values, LocateOptions options, int from,
                    bool backward) const
{
    syncDeletions();
    if (!m_store || columns.empty() || values.size() != static_cast<qsizetype>(columns.size()))
        return -1;
    QVariantList converted;
    converted.reserve(values.size());
    try {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const ColumnInfo &info = m_store->column(columns[i]);
            const QVariant &v = values[static_cast<qsizetype>(i)];
            if ((options & LocateOption::PartialKey) && isTextType(info.type) && !isNullOrEmpty(v))
                converted.append(v.toString());
            else
                converted.append(convertValue(v, info.type));
        }
    } catch (const DataError &) {
        return -1;
    }
    const bool ci = options.testFlag(LocateOption::CaseInsensitive);
    const bool partial = options.testFlag(LocateOption::PartialKey);
    auto matches = [&](quint32 row) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const int col = columns[i];
            const QVariant &v = converted[static_cast<qsizetype>(i)];
            if (partial && m_store->kind(col) == StorageKind::Text && !isNullOrEmpty(v)) {
                if (m_store->isNull(row, col) ||
                    !m_store->text(row, col).startsWith(v.toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive))
                    return false;
                continue;
            }
            if (m_store->compareValue(row, col, v, ci) != 0)
                return false;
        }
        return true;
    };
    const int n = static_cast<int>(m_order.size());
    if (backward) {
        for (int i = std::min(from, n - 1); i >= 0; --i) {
            if (matches(m_order[static_cast<std::size_t>(i)]))
                return i;
        }
    } else {
        for (int i = std::max(from, 0); i < n; ++i) {
            if (matches(m_order[static_cast<std::size_t>(i)]))
                return i;
        }
    }
    return -1;
}

} // namespace qv::data
