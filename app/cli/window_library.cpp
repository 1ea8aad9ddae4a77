#include "app/cli/window_library.h"

#include <dlfcn.h>

namespace tavlo {

const WindowEntry* LoadWindowLibrary(std::string& error) {
    // Never closed: Qt does not expect to be unloaded while the program runs.
    void* library = ::dlopen(TAVLO_WINDOW_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    void* entry = library ? ::dlsym(library, kWindowEntrySymbol) : nullptr;
    if (!entry) error = ::dlerror();
    return static_cast<const WindowEntry*>(entry);
}

}  // namespace tavlo
