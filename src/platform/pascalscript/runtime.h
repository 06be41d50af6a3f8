#pragma once

#include "platform/pascalscript/formatsettings.h"
#include "platform/pascalscript/value.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace qv::ps {

class ScriptHost;
class ScriptType;
struct ExceptionObject;

// The stack that routine frames take their slots from. Frames never move once taken, so var
// parameters can point into them.
class ValueStack {
public:
    struct Mark {
        size_t chunk;
        size_t top;
    };

    ValueStack();
    Value *push(size_t n, Mark &mark)
    {
        mark = {m_current, m_top};
        if (m_chunks.empty() || m_top + n > m_chunks[m_current].size)
            nextChunk(n);
        Value *p = m_chunks[m_current].data.get() + m_top;
        m_top += n;
        return p;
    }
    void pop(const Mark &mark)
    {
        m_current = mark.chunk;
        m_top = mark.top;
    }

private:
    struct Chunk {
        std::unique_ptr<Value[]> data;
        size_t size;
    };
    void nextChunk(size_t n);

    std::vector<Chunk> m_chunks;
    size_t m_current = 0;
    size_t m_top = 0;
};

// The state of one run: global variables, the frame stack, the step counter and the limits.
class Runtime {
public:
    Runtime(const ScriptHost &host, const FormatSettings &format);
    ~Runtime();

    const ScriptHost &host;
    const FormatSettings &format;
    std::vector<Value> globals;
    ValueStack stack;

    // Counts down to the next look at the limits; see tick().
    int64_t ticks = 0;
    int depth = 0;
    int maxDepth = 1000;
    int64_t stepLimit = 0; // 0: none
    // How far the process's heap may grow during the run, in bytes; 0: no limit.
    int64_t memoryLimit = 0;
    const std::atomic<bool> *cancelFlag = nullptr;
    // Exceptions whose handler is running, innermost last (for a bare raise).
    std::vector<ExceptionObject *> handling;

    // The generator of Random, seeded when first used.
    std::mt19937_64 &random();

    // Starts counting steps and the heap's growth; the runtime is the thread's current one until finish().
    void start();
    void finish();
    // The runtime running on this thread; nullptr outside a run.
    static Runtime *current();
    // Stops the run with ScriptAborted when the heap, with pending bytes more, has grown past the
    // memory limit since the run started.
    void checkMemory(int64_t pending);
    // One step taken: a loop iteration or a routine call.
    void step()
    {
        if (--ticks < 0) [[unlikely]]
            tick();
    }
    void checkCancelled() const;
    int64_t stepsTaken() const { return m_steps + (m_chunk - ticks); }

private:
    void tick();

    int64_t m_steps = 0;
    int64_t m_chunk = 0;
    int64_t m_heapAtStart = 0;
    std::unique_ptr<std::mt19937_64> m_random;
};

// The slots of one routine activation, and the frame of the routine it is nested in.
struct Frame {
    Value *v;
    Frame *up;
    Runtime *rt;
};

// Sets a fresh slot to the default value of its type.
void initSlot(Value &slot, const ScriptType *type);

} // namespace qv::ps
