// The test server: one class "QvTest.Counter.1" answering ICounter.

#include "platform/com/servermodule.h"
#include "server/icounter.h"

#include <atomic>

namespace {

// Counters alive right now, shared by every Counter in the loaded library. The constructor raises
// it and the destructor lowers it, so tests can see when references end an object.
std::atomic<int> g_live{0};
// Counters made since the library was loaded. It is only ever raised, so it starts again from zero
// when the library is unloaded and then loaded anew, which is how tests detect a reload.
std::atomic<int> g_created{0};

class Counter final : public qv::com::ComObject<ICounter> {
public:
    explicit Counter(qv::com::ServerLocks *locks) : ComObject<ICounter>(locks)
    {
        ++g_live;
        ++g_created;
    }

    qv::com::HRESULT Increment(qint32 *value) override
    {
        if (!value)
            return qv::com::E_POINTER;
        *value = ++m_value;
        return qv::com::S_OK;
    }
    qint32 LiveObjects() override { return g_live; }
    qint32 CreatedObjects() override { return g_created; }

private:
    // The destructor is private, so a Counter ends only through ComObject's reference counting.
    // That is also the only place g_live goes down.
    ~Counter() override { --g_live; }

    qint32 m_value = 0;
};

// One ServerModule for the whole library, built on first use. It carries the single class with its
// two ProgIDs, threading model and type library, plus a lambda that makes a Counter bound to the
// module's lock counter.
qv::com::ServerModule &module()
{
    static qv::com::ServerModule instance(
        QStringLiteral("comtestserver"),
        qv::com::ServerTypeLibrary{comtest::LIBID_CounterLib, QStringLiteral("1.0"),
                                   QStringLiteral("comtestserver 1.0 Type Library")},
        {qv::com::ServerClass{comtest::CLSID_Counter, QStringLiteral("QvTest.Counter.1"),
                              QStringLiteral("QvTest.Counter"), QStringLiteral("Counter Class"),
                              QStringLiteral("Apartment"),
                              [](qv::com::ServerLocks *locks) -> qv::com::IUnknown * { return new Counter(locks); }}});
    return instance;
}

} // namespace

// Each exported entry point only forwards to the module, so the runtime reaches the class table
// through these four functions alone.
QV_COM_EXPORT qv::com::HRESULT DllGetClassObject(const qv::com::CLSID &clsid, const qv::com::IID &iid, void **object)
{
    return module().DllGetClassObject(clsid, iid, object);
}

QV_COM_EXPORT qv::com::HRESULT DllCanUnloadNow()
{
    return module().DllCanUnloadNow();
}

QV_COM_EXPORT qv::com::HRESULT DllRegisterServer()
{
    return module().DllRegisterServer();
}

QV_COM_EXPORT qv::com::HRESULT DllUnregisterServer()
{
    return module().DllUnregisterServer();
}
