# The test run under AddressSanitizer and UndefinedBehaviorSanitizer (QV_SANITIZE=ON, build-sanitize/,
# started by "QV_SANITIZE=1 scripts/test" and by .ci/run after the plain run). Every test program that
# qv_test registers runs with these options, whether ctest is started by scripts/test or by hand: a report
# outside the suppressed system libraries (asan.supp, ubsan.supp beside this file, each entry with its
# reason) ends the program with a failure.
set(qv_sanitizers_dir "${CMAKE_CURRENT_LIST_DIR}")
set(QV_SANITIZER_ENVIRONMENT
  # Leaks are not looked for: this run is for use after free, overflows and undefined behaviour.
  "ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:check_initialization_order=1:suppressions=${qv_sanitizers_dir}/asan.supp"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:report_error_type=1:suppressions=${qv_sanitizers_dir}/ubsan.supp")

# The tests that cannot run under the sanitizers, each with its reason. A name alone leaves the whole
# program out; "program:filter" leaves out the GoogleTest cases the filter names. A report of ours is
# mended, not left out here.
set(QV_SANITIZE_EXCLUDED
  # The script engine's memory budget reads the heap's size from glibc's malloc statistics (mallinfo2),
  # which AddressSanitizer's own allocator does not keep: under it the budget never fills.
  "test_platform_pascalscript:PascalLimits.ManyLongStringsUseUpTheMemoryBudget"
)
