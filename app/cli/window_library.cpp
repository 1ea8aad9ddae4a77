#include "app/cli/window_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace tavlo {

namespace {

// The folder the running program was started from, with its links resolved.
std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    const std::string program(path, size_t(length));
    return program.substr(0, program.rfind('/'));
}

}  // namespace

const WindowEntry* LoadWindowLibrary(std::string& error) {
    const std::string library = ProgramFolder() + "/" + TAVLO_WINDOW_LIBRARY;
    // Never closed: Qt does not expect to be unloaded while the program runs.
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* entry = handle ? ::dlsym(handle, kWindowEntrySymbol) : nullptr;
    if (!entry) error = ::dlerror();
    return static_cast<const WindowEntry*>(entry);
}

}  // namespace tavlo
