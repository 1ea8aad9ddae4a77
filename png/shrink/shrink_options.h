#pragma once

#include <optional>
#include <string_view>

namespace tavlo {

// Which chunks besides the picture's own survive.
enum class MetadataPolicy {
    Safe,  // what changes how the picture looks (gAMA, cHRM, sRGB, iCCP, sBIT, cICP, mDCV,
           // cLLI, the orientation of eXIf) and the print size (pHYs)
    All,   // strip all: only what is needed to show the picture, the orientation among it
    None,  // strip nothing: every chunk stays
};

// A policy's name, as the command line, the many-files window, its settings
// and the records of work done spell it ("safe", "all", "none"); nothing
// for a name that is none of them.
const char* NameOf(MetadataPolicy policy);
std::optional<MetadataPolicy> MetadataPolicyNamed(std::string_view name);

// The search small pictures get at effort 3: every format, every strategy,
// every deflater at every level.
constexpr int kExhaustiveEffort = 4;

struct ShrinkOptions {
    // 1 is quick, 2 the balance, 3 tries everything it knows.
    int Effort = 2;
    // Writes the winner with Zopfli: slower, a few per cent smaller.
    bool Zopfli = false;
    MetadataPolicy Strip = MetadataPolicy::Safe;
    // An interlaced picture stays interlaced.
    bool KeepInterlace = false;
    // The colour of a fully transparent pixel may change to one that
    // compresses better: no viewer shows it, a program that ignores alpha
    // would.
    bool FreeClearColour = false;
    // Threads the trials of one picture may use.
    unsigned Threads = 1;
};

}  // namespace tavlo
