// Linked into every executable of the sanitizer build. A sanitizer report ends the process with
// status 86, so that it can never pass for the engine's own fatal-error status 1 in a test that
// expects a fatal error.
extern "C" const char* __asan_default_options() {
    return "exitcode=86";
}

extern "C" const char* __ubsan_default_options() {
    return "exitcode=86:print_stacktrace=1";
}

extern "C" const char* __tsan_default_options() {
    return "exitcode=86:halt_on_error=1";
}
