#pragma once

#include <string>

#include "app/window/window_entry.h"

namespace tavlo {

// The window library, loaded on the first call and kept to the end of the
// program; null, with the reason in error, when it cannot be loaded.
const WindowEntry* LoadWindowLibrary(std::string& error);

}  // namespace tavlo
