#pragma once

#include "qel_common/ui/guardedcall.h"

#include <type_traits>

// Runs work and then the clean-up step that follows it on every way out, as a try/finally would, with the
// step in the function that owns it rather than in a destructor (from which a failure would end the
// program). After a failure of the work the step still runs, a failure of its own is shown in the error
// box, and the work's failure goes on to the caller; after a normal end a failure of the step goes to the
// caller.
template <class Work, class Step> decltype(auto) WithFinally(Work &&work, Step &&step)
{
    using Result = std::invoke_result_t<Work &>;
    if constexpr (std::is_void_v<Result>) {
        try {
            work();
        } catch (...) {
            GuardedCall(step);
            throw;
        }
        step();
    } else {
        Result result = [&]() -> Result {
            try {
                return work();
            } catch (...) {
                GuardedCall(step);
                throw;
            }
        }();
        step();
        return result;
    }
}
