#pragma once

#include <QtGlobal>

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace qv::data {

// The memory under a PodBuffer. A block below MappedBytes comes from malloc. A larger one is a mapping of
// its own, in whole huge pages of the system (2 MB), asked for as such: one page fault then fills 2 MB
// instead of 4 KB, and on a virtual machine a fault can cost tens of microseconds. It grows with mremap,
// so that its pages move with it instead of being copied (a copy touches as many new pages again), and
// goes back to the system whole when freed, whatever malloc's thresholds have become. shrink() gives
// back what lies past the written end, a huge page cut through included.
//
// A freed mapping is kept for a few seconds (up to CachedBytes in all) and given to the next buffer that
// needs one: a list read again soon after it was closed (a refresh) writes into pages that are already
// there instead of new ones. A new page costs its fault and its zeroing, and on a virtual machine whose
// host takes freed memory back, the host's own faults too: tens of microseconds for each 4 KB.
namespace podblock {
constexpr std::size_t MappedBytes = 256 * 1024;
// At most this much freed memory is kept for reuse, each block for KeptMilliseconds.
constexpr std::size_t CachedBytes = 512 * 1024 * 1024;
constexpr int KeptMilliseconds = 3000;
// The bytes a block asked for `bytes` really gets (whole huge pages for a mapping).
std::size_t capacityFor(std::size_t bytes);
// The bytes of a block of `capacity` bytes that hold memory when `used` of them were written: all of a
// malloc block, the touched pages of a mapping (once shrunk to them).
std::size_t residentBytes(std::size_t used, std::size_t capacity);
// Grows a block of oldBytes (of which `used` hold data) to at least newBytes (from capacityFor), which
// it sets to the bytes the block now has (more when a kept block a little larger is reused); a failure
// throws std::bad_alloc and leaves the block as it was.
void *grow(void *block, std::size_t used, std::size_t oldBytes, std::size_t &newBytes);
// Gives back what a mapping holds past `used` bytes (whole pages); returns the block's bytes now.
std::size_t shrink(void *block, std::size_t bytes, std::size_t used);
void release(void *block, std::size_t bytes);
// Gives every kept block back to the system now (as malloc_trim does for malloc's free memory).
void releaseKept();
// Bytes of freed blocks kept for reuse.
std::size_t keptBytes();
} // namespace podblock

// A growable array of plain values that leaves new elements uninitialised and grows without copying
// large buffers (see podblock), so that every page is touched once. For the row store's column buffers,
// which are written once per cell.
template <typename T> class PodBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PodBuffer() = default;
    PodBuffer(const PodBuffer &other) { append(other.m_data, other.m_size); }
    PodBuffer &operator=(const PodBuffer &other)
    {
        if (this != &other) {
            m_size = 0;
            append(other.m_data, other.m_size);
        }
        return *this;
    }
    PodBuffer(PodBuffer &&other) noexcept { swap(other); }
    PodBuffer &operator=(PodBuffer &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~PodBuffer() { podblock::release(m_data, m_capacity * sizeof(T)); }

    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    // Bytes of memory the buffer holds (the untouched end of a large one holds none).
    std::size_t memoryUsage() const { return podblock::residentBytes(m_size * sizeof(T), m_capacity * sizeof(T)); }
    bool empty() const { return m_size == 0; }
    T *data() { return m_data; }
    const T *data() const { return m_data; }
    T &operator[](std::size_t i) { return m_data[i]; }
    const T &operator[](std::size_t i) const { return m_data[i]; }

    void reserve(std::size_t n)
    {
        if (n <= m_capacity)
            return;
        std::size_t bytes = podblock::capacityFor(n * sizeof(T));
        m_data = static_cast<T *>(podblock::grow(m_data, m_size * sizeof(T), m_capacity * sizeof(T), bytes));
        m_capacity = bytes / sizeof(T);
    }
    // Lets the memory past the end go (of a large buffer; a small one keeps its block).
    void shrinkToFit() { m_capacity = podblock::shrink(m_data, m_capacity * sizeof(T), m_size * sizeof(T)) / sizeof(T); }
    // Grows without touching the new elements.
    void resize(std::size_t n)
    {
        if (n > m_capacity)
            reserve(std::max(n, m_capacity + m_capacity / 2 + 16));
        m_size = n;
    }
    void resize(std::size_t n, const T &value)
    {
        const std::size_t old = m_size;
        resize(n);
        for (std::size_t i = old; i < n; ++i)
            m_data[i] = value;
    }
    void append(const T *values, std::size_t n)
    {
        const std::size_t at = m_size;
        resize(m_size + n);
        if (n)
            std::memcpy(m_data + at, values, n * sizeof(T));
    }
    void push_back(const T &v) { append(&v, 1); }
    void clear() { m_size = 0; }
    void swap(PodBuffer &other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

private:
    T *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace qv::data
