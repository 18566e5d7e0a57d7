// Built into the test programs only when the build uses sanitizers (BV_SANITIZE): the
// options every run needs, so that `ctest` in a sanitizer build checks the same way
// everywhere without environment variables. Settings in ASAN_OPTIONS, UBSAN_OPTIONS and
// LSAN_OPTIONS still override these.

extern "C" {

// Leaks are checked at exit; a test program that leaks fails.
const char *__asan_default_options()
{
    return "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:"
           "check_initialization_order=1:abort_on_error=0";
}

const char *__ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// Only what is outside this project: allocations that the system's libraries keep for
// the life of the process on purpose, and which their authors do not free at exit.
const char *__lsan_default_suppressions()
{
    return "";
}
}
