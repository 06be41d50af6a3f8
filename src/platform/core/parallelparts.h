#pragma once

#include <QtGlobal>

#include <algorithm>
#include <thread>
#include <vector>

namespace qv {

// How many parts a piece of work of `units` is split into: one part per `unitsPerPart` begun, at most
// `maxParts`, the processors of the machine and eight.
inline int partsFor(qint64 units, qint64 unitsPerPart, int maxParts)
{
    const qint64 processors = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::max<qint64>(1, std::min<qint64>({units / unitsPerPart + 1, maxParts, processors, 8})));
}

// Runs work(part) for every part from 0 to parts - 1, part 0 on the calling thread and each other on a
// thread of its own, and returns when all are done. The parts must not write anything they share.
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

} // namespace qv
