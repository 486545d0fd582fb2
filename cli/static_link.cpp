// Linked into the statically built command-line tool only (see
// CMakeLists.txt). ICU's one call to dlopen, for its optional plugins, is
// routed here by the linker: a static program cannot load shared objects
// reliably, so none is ever found, and ICU goes on without plugins as it does
// when none is installed.

// The name is the one the linker's --wrap=dlopen gives the call.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" void* __wrap_dlopen(const char* /*file*/, int /*mode*/) { return nullptr; }
