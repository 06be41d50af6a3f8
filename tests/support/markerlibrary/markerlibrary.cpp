// A library that leaves a mark when something loads it: its constructor sets QVTEST_MARKER_LOADED in the
// environment of the process. The tests of what the program must never load name it where outside text
// could choose a library (a driver, a server library), and check the mark afterwards (markerlibrary.h).

#include <cstdlib>

namespace {

__attribute__((constructor)) void markLoaded()
{
    ::setenv("QVTEST_MARKER_LOADED", "1", 1);
}

} // namespace
