/*
 * Holds the per-run machinery of the script interpreter. ValueStack hands out frame slots from
 * chunks that are never reallocated while in use. Runtime counts steps in chunks of up to
 * kTickInterval: step() decrements ticks, and only when the count runs out does tick() check
 * cancellation, the step limit and heap growth measured with mallinfo2. start() must come before
 * the run and finish() after it; together they set and clear the thread-local current runtime.
 * initSlot gives fresh slots the default of their type.
 */
#include "platform/pascalscript/runtime.h"

#include "platform/pascalscript/scripterror.h"
#include "platform/pascalscript/scripttype.h"

#include <algorithm>
#include <QCoreApplication>

#include <malloc.h>

namespace qv::ps {

namespace {
// The minimum number of slots in a chunk.
constexpr size_t kChunkSize = 4096;
// The number of steps between checks of the limits.
constexpr int64_t kTickInterval = 4096;

// Thread-local, so runs on different threads each see their own runtime.
thread_local Runtime *currentRuntime = nullptr;

// Bytes the process holds from the heap: small blocks and those mapped on their own.
int64_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return int64_t(info.uordblks) + int64_t(info.hblkhd);
}
} // namespace

ValueStack::ValueStack() = default;

void ValueStack::nextChunk(size_t n)
{
    if (m_chunks.empty()) {
        // the first frame: taken only when a routine is called
        m_chunks.push_back({std::make_unique<Value[]>(std::max(n, kChunkSize)), std::max(n, kChunkSize)});
        m_current = 0;
        m_top = 0;
        return;
    }
    // The tail of the previous chunk stays unused until pop returns to it through the mark taken
    // before this call.
    ++m_current;
    if (m_current == m_chunks.size()) {
        const size_t size = std::max(n, kChunkSize);
        m_chunks.push_back({std::make_unique<Value[]>(size), size});
    } else if (m_chunks[m_current].size < n) {
        // Nothing above the current chunk is in use: the stack is last in, first out.
        m_chunks[m_current] = {std::make_unique<Value[]>(n), n};
    }
    // A new frame starts at the first slot of its chunk.
    m_top = 0;
}

Runtime::Runtime(const ScriptHost &host, const FormatSettings &format) : host(host), format(format) {}

std::mt19937_64 &Runtime::random()
{
    if (!m_random)
        m_random = std::make_unique<std::mt19937_64>(std::random_device{}());
    return *m_random;
}

Runtime::~Runtime() = default;

void Runtime::start()
{
    m_steps = 0;
    // With a limit of 1000 the first chunk is 1000 steps; with no limit it is kTickInterval.
    m_chunk = stepLimit > 0 ? std::min(stepLimit, kTickInterval) : kTickInterval;
    ticks = m_chunk;
    // The heap baseline is taken only when a limit applies, since mallinfo2 is not free.
    m_heapAtStart = memoryLimit > 0 ? heapInUse() : 0;
    currentRuntime = this;
}

void Runtime::finish()
{
    if (currentRuntime == this)
        currentRuntime = nullptr;
}

Runtime *Runtime::current()
{
    return currentRuntime;
}

void Runtime::checkMemory(int64_t pending)
{
    if (memoryLimit <= 0)
        return;
    if (heapInUse() + pending - m_heapAtStart > memoryLimit) {
        throw ScriptAborted(ScriptAborted::Reason::Memory,
                            QCoreApplication::translate("runtime", "Сценарий превысил предел памяти в %1 МБ и был остановлен")
                                .arg(memoryLimit / (1024 * 1024)));
    }
}

void Runtime::checkCancelled() const
{
    if (cancelFlag && cancelFlag->load(std::memory_order_relaxed))
        throw ScriptAborted(ScriptAborted::Reason::Cancelled, QCoreApplication::translate("runtime", "Выполнение сценария прервано"));
}

void Runtime::tick()
{
    // The current chunk is used up; this call is the first step after it.
    m_steps += m_chunk;
    checkCancelled();
    // With a limit of 10000, the first chunk is 4096 and the next is 4096. The third is min(1808,
    // 4096) = 1808. The tick after it finds 10000 + 1 > 10000 and aborts, so exactly 10000 steps
    // run.
    if (stepLimit > 0 && m_steps + 1 > stepLimit) {
        // Zeroing both makes stepsTaken report exactly m_steps after the abort.
        m_chunk = 0;
        ticks = 0;
        throw ScriptAborted(ScriptAborted::Reason::StepLimit,
                            QCoreApplication::translate("runtime", "Сценарий превысил предел в %1 шагов и был остановлен").arg(stepLimit));
    }
    m_chunk = stepLimit > 0 ? std::min(stepLimit - m_steps, kTickInterval) : kTickInterval;
    ticks = m_chunk - 1;
    // Memory is checked once per chunk rather than on every step.
    checkMemory(0);
}

void initSlot(Value &slot, const ScriptType *type)
{
    switch (type->kind) {
    case TypeKind::Integer:
        slot.setInt(0);
        break;
    case TypeKind::Enum:
        // Enums start at their lowest ordinal, type->low, which need not be 0.
        slot.setInt(type->low);
        break;
    case TypeKind::Boolean:
        slot.setBool(false);
        break;
    case TypeKind::Char:
        slot.setChar(0);
        break;
    case TypeKind::Float:
        slot.setFloat(0);
        break;
    case TypeKind::String:
        slot.setStr(QString());
        break;
    case TypeKind::Variant:
        slot.clear();
        break;
    default:
        // Every other kind takes its default from the type itself.
        slot = type->defaultValue();
        break;
    }
}

} // namespace qv::ps
