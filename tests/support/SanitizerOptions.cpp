// Built into the test programs only when the build uses sanitizers (BV_SANITIZE): the
// options every run needs, so that `ctest` in a sanitizer build checks the same way
// everywhere without environment variables. The same options go to the programs a test
// starts (stand-ins, slidewire, the applications) through the environment. Settings in
// ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS still override these.
#include <cstdlib>

// Qt WebEngine's Chromium frees objects with a sized delete of another type (reported as
// new-delete-type-mismatch inside libQt6WebEngineCore); that one check is off where
// WebEngine is loaded, every other check stays on.
// GCC 12's sanitizer guesses the bounds of a library's dynamic TLS block from a header
// that today's glibc does not write, whenever the block lies 16 bytes into a page (it then
// takes garbage for the bounds and the leak check dies at exit, as chance places the
// block): __tls_get_addr is not followed. Those blocks are heap blocks reachable from the
// thread's own records, which the leak check scans anyway.
#define BV_ASAN_OPTIONS                                                                                      \
    "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1" \
    ":intercept_tls_get_addr=0"
#define BV_ASAN_WEBENGINE ":new_delete_type_mismatch=0"
#define BV_UBSAN_OPTIONS "print_stacktrace=1:halt_on_error=1"
#define BV_LSAN_OPTIONS "suppressions=" BV_LSAN_SUPPRESSIONS

extern "C" {

const char *__asan_default_options()
{
#ifdef BV_LOADS_WEBENGINE
    return BV_ASAN_OPTIONS BV_ASAN_WEBENGINE;
#else
    return BV_ASAN_OPTIONS;
#endif
}

const char *__ubsan_default_options() { return BV_UBSAN_OPTIONS; }

// Only what is outside this project (tests/support/lsan.supp).
const char *__lsan_default_options() { return BV_LSAN_OPTIONS; }
}

namespace {
// Child processes read their options from the environment; the web application loads
// WebEngine, so children get its exception too.
const bool childOptions = [] {
    setenv("ASAN_OPTIONS", BV_ASAN_OPTIONS BV_ASAN_WEBENGINE, 0);
    setenv("UBSAN_OPTIONS", BV_UBSAN_OPTIONS, 0);
    setenv("LSAN_OPTIONS", BV_LSAN_OPTIONS, 0);
    return true;
}();
} // namespace
