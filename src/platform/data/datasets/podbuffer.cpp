#include "platform/data/datasets/podbuffer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace qv::data::podblock {

namespace {

constexpr std::size_t HugePage = 2 * 1024 * 1024;

std::size_t pageSize()
{
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t roundUp(std::size_t bytes, std::size_t unit)
{
    return (bytes + unit - 1) / unit * unit;
}

// A fresh mapping of whole huge pages that starts on a huge-page boundary and asks for huge pages.
void *map(std::size_t bytes)
{
    const std::size_t span = bytes + HugePage;
    void *raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    char *start = static_cast<char *>(raw);
    char *aligned = reinterpret_cast<char *>(roundUp(reinterpret_cast<std::uintptr_t>(start), HugePage));
    if (aligned > start)
        munmap(start, static_cast<std::size_t>(aligned - start));
    const std::size_t tail = span - static_cast<std::size_t>(aligned - start) - bytes;
    if (tail)
        munmap(aligned + bytes, tail);
    madvise(aligned, bytes, MADV_HUGEPAGE);
    return aligned;
}

using Clock = std::chrono::steady_clock;

// Freed mappings kept for reuse (see podbuffer.h). Blocks start on a huge-page boundary; a thread of
// its own gives back those kept longer than KeptMilliseconds and ends when none is left.
struct Kept {
    struct Block {
        char *start;
        std::size_t bytes;
        Clock::time_point freed;
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Block> blocks;
    std::size_t bytes = 0;
    bool trimming = false;
};

Kept &kept()
{
    static Kept *const k = new Kept; // never destroyed: the trimming thread may outlive static destruction
    return *k;
}

void giveBackExpired(Kept &k, std::unique_lock<std::mutex> &lock)
{
    const Clock::time_point now = Clock::now();
    std::vector<Kept::Block> expired;
    for (std::size_t i = 0; i < k.blocks.size();) {
        if (now - k.blocks[i].freed >= std::chrono::milliseconds(KeptMilliseconds)) {
            expired.push_back(k.blocks[i]);
            k.bytes -= k.blocks[i].bytes;
            k.blocks[i] = k.blocks.back();
            k.blocks.pop_back();
        } else {
            ++i;
        }
    }
    lock.unlock();
    for (const Kept::Block &b : expired)
        munmap(b.start, b.bytes);
    lock.lock();
}

void trimKept()
{
    Kept &k = kept();
    std::unique_lock lock(k.mutex);
    while (!k.blocks.empty()) {
        k.wake.wait_for(lock, std::chrono::milliseconds(KeptMilliseconds / 3));
        giveBackExpired(k, lock);
    }
    k.trimming = false;
}

// Keeps a freed mapping for reuse; false when the kept blocks already hold as much as they may.
bool keep(void *block, std::size_t bytes)
{
    if (reinterpret_cast<std::uintptr_t>(block) % HugePage != 0)
        return false;
    Kept &k = kept();
    std::lock_guard lock(k.mutex);
    if (k.bytes + bytes > CachedBytes)
        return false;
    if (!k.trimming) {
        try {
            std::thread(trimKept).detach();
        } catch (const std::system_error &) {
            return false;
        }
        k.trimming = true;
    }
    k.blocks.push_back({static_cast<char *>(block), bytes, Clock::now()});
    k.bytes += bytes;
    return true;
}

// A kept block of at least `bytes` (a multiple of HugePage), the smallest there is; one larger by a huge
// page or more is cut, and its rest stays kept. Sets `bytes` to what the block holds; null when none fits.
void *takeKept(std::size_t &bytes)
{
    Kept &k = kept();
    std::lock_guard lock(k.mutex);
    std::size_t best = k.blocks.size();
    for (std::size_t i = 0; i < k.blocks.size(); ++i) {
        if (k.blocks[i].bytes >= bytes && (best == k.blocks.size() || k.blocks[i].bytes < k.blocks[best].bytes))
            best = i;
    }
    if (best == k.blocks.size())
        return nullptr;
    Kept::Block &b = k.blocks[best];
    char *start = b.start;
    if (b.bytes / 4 > bytes) {
        b.start += bytes;
        b.bytes -= bytes;
    } else {
        bytes = b.bytes;
        b = k.blocks.back();
        k.blocks.pop_back();
    }
    k.bytes -= bytes;
    return start;
}

} // namespace

std::size_t capacityFor(std::size_t bytes)
{
    // A huge page is only given to a 2 MB stretch that lies wholly inside the mapping when it is first
    // written, so a mapping grows by whole huge pages (what is never written costs nothing).
    return bytes < MappedBytes ? bytes : roundUp(bytes, HugePage);
}

std::size_t residentBytes(std::size_t used, std::size_t capacity)
{
    return capacity < MappedBytes ? capacity : roundUp(used, pageSize());
}

void *grow(void *block, std::size_t used, std::size_t oldBytes, std::size_t &newBytes)
{
    if (newBytes < MappedBytes) {
        void *p = std::realloc(block, newBytes);
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    // A kept block is taken in preference to new pages: copying what the buffer holds costs less than
    // the faults of as many new pages.
    if (void *p = takeKept(newBytes)) {
        if (used)
            std::memcpy(p, block, used);
        release(block, oldBytes);
        return p;
    }
    if (oldBytes < MappedBytes) {
        void *p = map(newBytes);
        if (used)
            std::memcpy(p, block, used);
        std::free(block);
        return p;
    }
    // The pages move with the mapping: nothing is copied and no written page is touched again.
    if (reinterpret_cast<std::uintptr_t>(block) % HugePage == 0 && mremap(block, oldBytes, newBytes, 0) != MAP_FAILED) {
        madvise(block, newBytes, MADV_HUGEPAGE);
        return block;
    }
    // Elsewhere: a new mapping of the new size is made first, so that the place is ours, and the old one
    // moves over it, taking its place whole.
    void *p = map(newBytes);
    if (mremap(block, oldBytes, newBytes, MREMAP_MAYMOVE | MREMAP_FIXED, p) == MAP_FAILED) {
        munmap(p, newBytes);
        throw std::bad_alloc();
    }
    madvise(p, newBytes, MADV_HUGEPAGE);
    return p;
}

std::size_t shrink(void *block, std::size_t bytes, std::size_t used)
{
    if (bytes < MappedBytes)
        return bytes;
    const std::size_t fitted = std::max(roundUp(used, pageSize()), MappedBytes);
    // Shrinking where it stands: the pages past the new end, and the unused part of a huge page cut
    // through, go back to the system.
    if (fitted >= bytes || mremap(block, bytes, fitted, 0) == MAP_FAILED)
        return bytes;
    return fitted;
}

void release(void *block, std::size_t bytes)
{
    if (!block)
        return;
    if (bytes < MappedBytes) {
        std::free(block);
        return;
    }
    // A mapping is whole pages; a caller whose element size does not divide the page size may pass less.
    bytes = roundUp(bytes, pageSize());
    if (!keep(block, bytes))
        munmap(block, bytes);
}

void releaseKept()
{
    Kept &k = kept();
    std::unique_lock lock(k.mutex);
    std::vector<Kept::Block> blocks;
    blocks.swap(k.blocks);
    k.bytes = 0;
    lock.unlock();
    for (const Kept::Block &b : blocks)
        munmap(b.start, b.bytes);
}

std::size_t keptBytes()
{
    Kept &k = kept();
    std::lock_guard lock(k.mutex);
    return k.bytes;
}

} // namespace qv::data::podblock
