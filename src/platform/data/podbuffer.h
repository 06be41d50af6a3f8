#pragma once

#include <QtGlobal>

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace qv::data {

// A growable array of plain values that leaves new elements uninitialised and grows with realloc, so
// that large buffers are extended in place (no copy, no second touch of their pages). For the row
// store's column buffers, which are written once per cell.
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
    ~PodBuffer() { std::free(m_data); }

    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    T *data() { return m_data; }
    const T *data() const { return m_data; }
    T &operator[](std::size_t i) { return m_data[i]; }
    const T &operator[](std::size_t i) const { return m_data[i]; }

    void reserve(std::size_t n)
    {
        if (n <= m_capacity)
            return;
        T *p = static_cast<T *>(std::realloc(m_data, n * sizeof(T)));
        if (!p)
            throw std::bad_alloc();
        m_data = p;
        m_capacity = n;
    }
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
