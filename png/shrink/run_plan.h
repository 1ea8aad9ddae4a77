#pragma once

#include <cstdint>
#include <vector>

#include "png/codec/png_error.h"
#include "png/shrink/plan.h"

namespace tavlo {

class Stream;

// What holding a picture the way the window does would lose of it.
enum class HeldLoss {
    Unknown,      // nothing known: the colours may still come out otherwise
    SixteenBits,  // the low byte of 16-bit samples
    Gamma,        // colours through gamma tables that do not give them back
};

struct ShrinkReport {
    // NoError, or why the file could not be read.
    PngErrorCode Error = NoError;
    // The reader of the held picture refused the file, before the strict one
    // could look at it (the automatic mode's plan).
    bool RefusedOnOpening = false;
    bool OutOfMemory = false;
    // The automatic mode's plan: what its held picture may lose.
    HeldLoss Loss = HeldLoss::Unknown;
};

// The optimiser: reads the PNG file and writes into out the smallest file
// the plan finds, which may still be larger than the original, and whose
// picture the caller proves by reading it back. What out got is no file when
// the report tells of a failure. Never throws for a lack of memory.
ShrinkReport RunPlan(const std::vector<uint8_t>& file, const Plan& plan, Stream& out);

}  // namespace tavlo
