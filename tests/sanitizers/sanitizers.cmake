# The test run under AddressSanitizer and UndefinedBehaviorSanitizer (QV_SANITIZE=ON, build-sanitize/,
# started by "QV_SANITIZE=1 scripts/test" and by .ci/run after the plain run). Every test program that
# qv_test registers runs with these options, whether ctest is started by scripts/test or by hand: a report
# outside the suppressed system libraries (asan.supp, ubsan.supp beside this file, each entry with its
# reason) ends the program with a failure.
set(qv_sanitizers_dir "${CMAKE_CURRENT_LIST_DIR}")
# Leaks are not looked for: this run is for use after free, overflows and undefined behaviour. Stack frames
# that have returned stay poisoned for a while, so that a write through a pointer into one (a window
# clearing a variable of a function that has ended) is found, not only a use of a scope that ended inside
# a live frame.
string(CONCAT QV_SANITIZER_ASAN_OPTIONS "detect_leaks=0:detect_stack_use_after_return=1:halt_on_error=1:"
       "check_initialization_order=1:suppressions=${qv_sanitizers_dir}/asan.supp")
set(QV_SANITIZER_UBSAN_OPTIONS
    "print_stacktrace=1:halt_on_error=1:report_error_type=1:suppressions=${qv_sanitizers_dir}/ubsan.supp")

# The programs that load Qt WebEngine (the browser window, linked or loaded on demand from the menu).
# Chromium inside libQt6WebEngineCore frees objects through a pointer to a smaller base type, which
# AddressSanitizer reports as a new-delete type mismatch; its suppression file cannot name that kind of
# report, so these programs alone run without that one check.
set(QV_SANITIZE_WEBENGINE
  test_app test_app_demomenu test_app_sweep_commands test_app_sweep_unchangedsave test_shell_demomenu
  test_shell_browser)

# The tests left out of the sanitizer run, each with its reason. A name alone leaves the whole program out;
# "program:filter" leaves out the GoogleTest cases the filter names (of every test of that program).
set(QV_SANITIZE_EXCLUDED
  # Cannot run under the sanitizers: the script engine's memory budget reads the heap's size from glibc's
  # malloc statistics (mallinfo2), which AddressSanitizer's own allocator does not keep, so the budget
  # never fills.
  "test_platform_pascalscript:PascalLimits.ManyLongStringsUseUpTheMemoryBudget"
)
