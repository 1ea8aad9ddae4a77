#pragma once

// What the window library offers the program. The program loads the library
// only to show the window or a message box, so that its command-line modes
// start without Qt; this header therefore includes nothing of Qt.

#include <optional>
#include <string>
#include <vector>

namespace tavlo {

// Both functions start Qt on platforms, the list QT_QPA_PLATFORM takes,
// whose last entry is offscreen: ending there means no display could be
// opened. Null platforms leave the choice to Qt and the environment.
struct WindowEntry {
    // Serves the window until it is closed and gives the exit status;
    // nothing, without a window, when no display could be opened.
    std::optional<int> (*RunWindow)(int argc, char* argv[], const char* platforms);
    // The same for the many-files window, with the files and folders of paths.
    std::optional<int> (*RunManyFilesWindow)(int argc, char* argv[], const char* platforms,
                                             const std::vector<std::string>& paths);
    // Shows each message in a message box, one after the other; nothing
    // when no display could be opened.
    void (*ShowMessageBoxes)(int argc, char* argv[], const char* platforms,
                             const std::vector<std::string>& messages);
};

// The name under which the library exports its WindowEntry.
inline constexpr char kWindowEntrySymbol[] = "TavloWindowEntry";

}  // namespace tavlo
