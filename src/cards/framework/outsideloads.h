#pragma once

// While an OutsideLoadsStop with stop set lives, controls that load from outside the database when their
// update ends (a forum list asking its server) skip that load: after one such load of a refresh failed,
// the others of the same refresh are not tried one after another.

namespace outsideloads {

inline bool &stopped()
{
    static bool value = false;
    return value;
}

} // namespace outsideloads

class OutsideLoadsStop {
public:
    explicit OutsideLoadsStop(bool stop) : m_previous(outsideloads::stopped()) { outsideloads::stopped() = m_previous || stop; }
    ~OutsideLoadsStop() { outsideloads::stopped() = m_previous; }
    OutsideLoadsStop(const OutsideLoadsStop &) = delete;
    OutsideLoadsStop &operator=(const OutsideLoadsStop &) = delete;

private:
    bool m_previous;
};

inline bool OutsideLoadsStopped()
{
    return outsideloads::stopped();
}
