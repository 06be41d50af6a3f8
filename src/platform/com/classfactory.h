#pragma once

#include "platform/com/comobject.h"
#include "platform/com/iclassfactory.h"

#include <functional>

namespace qv::com {

// The standard class object of a server library: creates the objects of one class through a creator
// function and answers LockServer with the library's lock count. The class object itself does not keep
// the library loaded.
class ClassFactory final : public ComObject<IClassFactory> {
public:
    // Makes a new object (no reference counted yet) that raises locks while it lives.
    using Creator = std::function<IUnknown *(ServerLocks *locks)>;

    ClassFactory(Creator create, ServerLocks *locks);

    HRESULT CreateInstance(IUnknown *outer, const IID &iid, void **object) override;
    HRESULT LockServer(bool lock) override;

private:
    ~ClassFactory() override;

    Creator m_create;
    ServerLocks *m_serverLocks;
};

} // namespace qv::com
