#pragma once

// Splits the rows of a picture operation over a few threads: job(from, to) runs for disjoint row
// ranges and all have finished on return. Small pictures run on the calling thread.

#include <algorithm>
#include <thread>
#include <vector>

template <typename Job>
void parallelRows(int rows, Job job)
{
    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
    const int parts = std::min(threads, std::max(1, rows / 64));
    if (parts <= 1) {
        job(0, rows);
        return;
    }
    std::vector<std::thread> workers;
    workers.reserve(size_t(parts));
    for (int p = 0; p < parts; ++p)
        workers.emplace_back(job, rows * p / parts, rows * (p + 1) / parts);
    for (auto &worker : workers)
        worker.join();
}
