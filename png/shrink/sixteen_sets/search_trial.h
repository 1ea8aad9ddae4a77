#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace tavlo {

class PngImage;
class SearchRows;
class TrialChoices;

// What the files of all trials share: every byte but the image data, and
// how the image data is compressed and cut into chunks.
struct TrialFile {
    // The signature and every chunk but the image data, as SaveToStream writes them.
    uint64_t FixedSize = 0;
    int Level = 1;
    // Compressed bytes per "IDAT" chunk (all but the last are full).
    uint32_t ChunkSize = 65535;
};

// Counts what a save of the image writes but its image data chunk (at list
// index idatIndex), for trials at a compression level; the chunk list stays
// as it is. Like any save, this writes the header first, which is what turns
// a 2-bit picture into a 4-bit one. Nothing when memory is short.
std::optional<TrialFile> MeasureTrialFile(PngImage& image, size_t idatIndex, int level);

enum class TrialOutcome { Complete, Abandoned, Failed };

struct TrialSize {
    TrialOutcome Outcome = TrialOutcome::Failed;
    uint64_t Size = 0;  // the file size, when complete
};

// The file size of one trial: its rows go through the saver's row encoder
// with the filters the trial chose, into the image data saver's deflater and
// chunk writer (the same level, the same pieces: filter byte, then row),
// which only count the bytes. Gives up, as Abandoned, as soon as canStillWin
// says no to the size reached so far. Failed when memory or zlib refuse.
TrialSize MeasureTrial(const SearchRows& rows, const TrialChoices& choices, int trial,
                       const TrialFile& file, const std::function<bool(uint64_t)>& canStillWin);

}  // namespace tavlo
