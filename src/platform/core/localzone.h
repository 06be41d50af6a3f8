#pragma once

namespace qv {

// Every stored date-time is turned from UTC into local time as it is read. With TZ unset, the C library
// looks at /etc/localtime again on each such conversion (a file-system call per value); naming that file
// in TZ once gives the same zone without the repeated look-up. Nothing changes when TZ is set. A change
// of the system's zone while the program runs is then seen only by the next start.
void PinLocalTimeZone();

} // namespace qv
