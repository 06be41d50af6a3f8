#pragma once

#include "platform/com/hresult.h"

#include <QUuid>

namespace qv::com {

using IID = QUuid;
using CLSID = QUuid;

// The root of every interface: reference counting and the question for another interface of the same
// object. Objects start with no reference; whoever hands out a pointer counts it (AddRef), and the last
// Release ends the object. Interfaces name their id as the static member Iid.
class IUnknown {
public:
    static constexpr IID Iid{0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

    // Sets *object to the interface iid of this object with one reference counted, or to null and
    // returns E_NOINTERFACE. A null object gives E_POINTER.
    virtual HRESULT QueryInterface(const IID &iid, void **object) = 0;
    virtual quint32 AddRef() = 0;
    virtual quint32 Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

} // namespace qv::com
