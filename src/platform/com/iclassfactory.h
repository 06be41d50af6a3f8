#pragma once

#include "platform/com/iunknown.h"

namespace qv::com {

// Creates the objects of one class of a server library.
class IClassFactory : public IUnknown {
public:
    static constexpr IID Iid{0x00000001, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

    // A new object asked for its interface iid. outer must be null (no aggregation).
    virtual HRESULT CreateInstance(IUnknown *outer, const IID &iid, void **object) = 0;
    // Keeps the server library loaded (lock true) until the matching unlock.
    virtual HRESULT LockServer(bool lock) = 0;
};

} // namespace qv::com
