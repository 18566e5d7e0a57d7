// The web engine's library is not built with the sanitizers: it frees some of its own
// objects through pointers of another type and keeps process-wide state until the end,
// as do fontconfig and udev below it. None of that is this project's, so a sanitizer
// build of these tests passes over it; the hooks are unused in other builds.
extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\n"
           "leak:libfontconfig.so\n"
           "leak:libudev.so\n";
}
