#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavlo {

// A raw deflate stream of the data from Zopfli's rounds, in blocks whose
// ends a quick search of ours chooses. Zopfli's own search for block ends
// takes a few tenths of a second even on a few kilobytes; ours reads one
// quick parse of the data and places an end where the symbols' statistics
// change, each end kept only where Zopfli's exact count of the blocks' bits
// says it pays. Meant for data of a few kilobytes.
std::vector<uint8_t> DeflateInQuickBlocks(const uint8_t* data, size_t size, int iterations);

}  // namespace tavlo
