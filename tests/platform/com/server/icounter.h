#pragma once

#include "platform/com/iunknown.h"

// The interface of the test server's one class: a counter that also reports how many counters live and
// how many were made since the library was loaded.
class ICounter : public qv::com::IUnknown {
public:
    static constexpr qv::com::IID Iid{0x5A0F3C11, 0x2B7D, 0x4E69, 0x8C, 0x14, 0x7E, 0x2D, 0x61, 0x0B, 0x93, 0x3A};

    virtual qv::com::HRESULT Increment(qint32 *value) = 0;
    virtual qint32 LiveObjects() = 0;
    // Counters made since the library was loaded.
    virtual qint32 CreatedObjects() = 0;
};

namespace comtest {
constexpr qv::com::CLSID CLSID_Counter{0x1C9E4B27, 0x6D03, 0x4F5A, 0xA2, 0x88, 0x3F, 0x41, 0x0C, 0x7B, 0xD5, 0x12};
constexpr QUuid LIBID_CounterLib{0x7E21A9D4, 0x0B6C, 0x4A3F, 0x95, 0x5E, 0x18, 0xC2, 0x4D, 0x6A, 0x70, 0xE8};
} // namespace comtest
