#pragma once

#include "platform/com/iunknown.h"
#include "platform/com/serverlocks.h"

#include <atomic>

namespace qv::com {

// The reference counting and interface question of an object that implements one interface (and
// IUnknown). The object ends with its last Release. An object of a server library keeps that
// library's lock count raised while it lives.
template <class Interface> class ComObject : public Interface {
public:
    HRESULT QueryInterface(const IID &iid, void **object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == IUnknown::Iid || iid == Interface::Iid) {
            *object = static_cast<Interface *>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

    quint32 AddRef() override { return ++m_refs; }

    quint32 Release() override
    {
        const quint32 left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    explicit ComObject(ServerLocks *locks = nullptr) : m_locks(locks)
    {
        if (m_locks)
            m_locks->lock();
    }
    ~ComObject() override
    {
        if (m_locks)
            m_locks->unlock();
    }

private:
    std::atomic<quint32> m_refs{0};
    ServerLocks *m_locks;
};

} // namespace qv::com
