#pragma once

// Work split over a few threads: parts of it run side by side, one of them on the calling thread, and
// all have finished on return. The parts must not write anything they share.

#include <QtGlobal>

#include <algorithm>
#include <thread>
#include <vector>

namespace qv {

// How many parts a piece of work of `units` is split into: one per `unitsPerPart` (at least one), at
// most the processors of the machine and eight.
inline int partsFor(qint64 units, qint64 unitsPerPart)
{
    const qint64 threads = std::clamp<qint64>(std::thread::hardware_concurrency(), 1, 8);
    return static_cast<int>(std::clamp<qint64>(units / unitsPerPart, 1, threads));
}

// Runs work(part) for every part from 0 to parts - 1, part 0 on the calling thread and each other on a
// thread of its own.
template <typename Work>
void runInParts(int parts, const Work &work)
{
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<std::size_t>(std::max(parts - 1, 0)));
    for (int part = 1; part < parts; ++part)
        helpers.emplace_back([&work, part] { work(part); });
    work(0);
    for (std::thread &t : helpers)
        t.join();
}

// Where range `part` of `parts` consecutive ranges over 0 .. count - 1 begins (part == parts: count).
inline int partBound(int count, int part, int parts)
{
    return static_cast<int>(qint64(count) * part / parts);
}

// Runs job(part, from, to) over `parts` consecutive ranges that together cover 0 .. count - 1.
template <typename Job>
void runInRanges(int count, int parts, const Job &job)
{
    runInParts(parts, [&](int part) { job(part, partBound(count, part, parts), partBound(count, part + 1, parts)); });
}

// Sorts [first, last) by `less` with `sortPart` (std::sort or std::stable_sort): ranges of at least
// `perPart` elements are sorted side by side, then neighbours are merged in pairs, the pairs of each round
// side by side. The merges keep the order of equal elements, so a stable sort of the parts gives a stable
// sort of the whole.
template <typename It, typename Less, typename SortPart>
void parallelSortWith(It first, It last, Less less, qint64 perPart, SortPart sortPart)
{
    const int count = static_cast<int>(last - first);
    const int parts = partsFor(count, perPart);
    std::vector<int> bounds(static_cast<std::size_t>(parts) + 1);
    for (int part = 0; part <= parts; ++part)
        bounds[static_cast<std::size_t>(part)] = partBound(count, part, parts);
    runInParts(parts, [&](int part) {
        sortPart(first + bounds[static_cast<std::size_t>(part)], first + bounds[static_cast<std::size_t>(part) + 1], less);
    });
    while (bounds.size() > 2) {
        const int pairs = static_cast<int>(bounds.size() - 1) / 2;
        runInParts(pairs, [&](int pair) {
            const std::size_t b = static_cast<std::size_t>(pair) * 2;
            std::inplace_merge(first + bounds[b], first + bounds[b + 1], first + bounds[b + 2], less);
        });
        std::vector<int> merged;
        for (std::size_t b = 0; b < bounds.size(); b += 2)
            merged.push_back(bounds[b]);
        if (merged.back() != bounds.back())
            merged.push_back(bounds.back());
        bounds = std::move(merged);
    }
}

template <typename It, typename Less>
void parallelSort(It first, It last, Less less, qint64 perPart = 20000)
{
    parallelSortWith(first, last, less, perPart, [](It a, It b, const Less &l) { std::sort(a, b, l); });
}

template <typename It, typename Less>
void parallelStableSort(It first, It last, Less less, qint64 perPart = 20000)
{
    parallelSortWith(first, last, less, perPart, [](It a, It b, const Less &l) { std::stable_sort(a, b, l); });
}

// The rows of a picture operation: job(from, to) for ranges of at least 64 rows; small pictures run on
// the calling thread alone.
template <typename Job>
void parallelRows(int rows, const Job &job)
{
    runInRanges(rows, partsFor(rows, 64), [&](int, int from, int to) { job(from, to); });
}

} // namespace qv
