#pragma once

// Inputs the strict reader's targets go on with.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/memory_stream.h"
#include "png/codec/raw_picture.h"
#include "png/codec/raw_rows.h"

namespace tavlo::fuzz {

// The strict reader takes the input's header, and the picture it claims is
// small enough to be encoded again on every run.
inline bool StrictlyOpensSmallEnough(const uint8_t* data, size_t size) {
    MemoryReadStream input({data, size});
    RawRowReader reader(input);
    if (reader.Open() != NoError) return false;
    const RawFormat& f = reader.Format();
    return SmallEnoughToEncode(f.Pixels().RowBytes(f.Width) * f.Height);
}

}  // namespace tavlo::fuzz
