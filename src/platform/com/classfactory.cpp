/*
 * Creates the objects of one class through a stored creator function and turns creation failures
 * into result codes. LockServer passes lock and unlock on to the library's lock count when one was
 * given.
 */
#include "platform/com/classfactory.h"

#include <new>

namespace qv::com {

ClassFactory::ClassFactory(Creator create, ServerLocks *locks) : m_create(std::move(create)), m_serverLocks(locks) {}

ClassFactory::~ClassFactory() = default;

HRESULT ClassFactory::CreateInstance(IUnknown *outer, const IID &iid, void **object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    IUnknown *created = nullptr;
    // No exception may leave through the interface: a failed allocation becomes E_OUTOFMEMORY and
    // anything else becomes E_UNEXPECTED.
    try {
        created = m_create(m_serverLocks);
    } catch (const std::bad_alloc &) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
    if (!created)
        return E_OUTOFMEMORY;
    // The temporary reference ends the object when it does not have the interface asked for.
    created->AddRef();
    const HRESULT hr = created->QueryInterface(iid, object);
    created->Release();
    return hr;
}

HRESULT ClassFactory::LockServer(bool lock)
{
    // With no lock count given, LockServer succeeds and does nothing.
    if (!m_serverLocks)
        return S_OK;
    if (lock)
        m_serverLocks->lock();
    else
        m_serverLocks->unlock();
    return S_OK;
}

} // namespace qv::com
