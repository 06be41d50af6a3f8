#pragma once

#include "platform/com/iunknown.h"

#include <utility>

namespace qv::com {

// Holds one counted reference to an interface and releases it when it goes.
template <class T> class ComPtr {
public:
    ComPtr() = default;
    // Takes a new reference to p.
    ComPtr(T *p) : m_p(p)
    {
        if (m_p)
            m_p->AddRef();
    }
    ComPtr(const ComPtr &other) : ComPtr(other.m_p) {}
    ComPtr(ComPtr &&other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ~ComPtr() { reset(); }

    ComPtr &operator=(const ComPtr &other)
    {
        ComPtr copy(other);
        std::swap(m_p, copy.m_p);
        return *this;
    }
    ComPtr &operator=(ComPtr &&other) noexcept
    {
        ComPtr moved(std::move(other));
        std::swap(m_p, moved.m_p);
        return *this;
    }

    // Adopts a reference the caller already counted (an out parameter of QueryInterface or a factory).
    static ComPtr attach(T *p)
    {
        ComPtr r;
        r.m_p = p;
        return r;
    }

    void reset()
    {
        if (T *p = std::exchange(m_p, nullptr))
            p->Release();
    }

    // The address to pass as the out parameter of a call that returns a counted reference; the held
    // reference is released first.
    void **put()
    {
        reset();
        return reinterpret_cast<void **>(&m_p);
    }

    // Asks the held object for the interface U.
    template <class U> HRESULT queryInterface(ComPtr<U> &out) const
    {
        if (!m_p)
            return E_POINTER;
        return m_p->QueryInterface(U::Iid, out.put());
    }

    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T *m_p = nullptr;
};

} // namespace qv::com
