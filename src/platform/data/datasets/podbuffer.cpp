#include "platform/data/datasets/podbuffer.h"

#include <algorithm>
#include <cstdint>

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

void *grow(void *block, std::size_t used, std::size_t oldBytes, std::size_t newBytes)
{
    if (newBytes < MappedBytes) {
        void *p = std::realloc(block, newBytes);
        if (!p)
            throw std::bad_alloc();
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
    if (bytes >= MappedBytes)
        munmap(block, bytes);
    else
        std::free(block);
}

} // namespace qv::data::podblock
