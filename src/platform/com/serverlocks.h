#pragma once

#include <atomic>

namespace qv::com {

// The count of live objects and server locks of one server library: the library may be unloaded only
// when it is zero.
class ServerLocks {
public:
    void lock() { ++m_count; }
    void unlock() { --m_count; }
    int count() const { return m_count; }

private:
    std::atomic<int> m_count{0};
};

} // namespace qv::com
