#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "png/codec/png_error.h"
#include "png/codec/raw_rows.h"
#include "png/codec/same_picture.h"
#include "png/shrink/plan.h"
#include "png/shrink/shrink_png.h"

namespace tavlo {

class HeldPictureRows;
class PngImage;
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
    // The automatic mode's plan: its held picture is known, from the reading
    // alone, not to show the file's picture, so no file made from it can.
    bool PictureWouldChange = false;
};

// The optimiser's run of a plan on one PNG file, in two steps meant to run
// at once on two threads: Make writes the new file while Prove reads it back
// as it comes and compares its picture with the original's at full
// precision. None of them throws for a lack of memory.
class PlanRun {
  public:
    // Reads the file here, once and strictly: the picture the plan works on
    // and the picture its proof compares with both come of that one reading.
    // The file must outlive the run.
    PlanRun(const std::vector<uint8_t>& file, const Plan& plan);
    ~PlanRun();
    PlanRun(const PlanRun&) = delete;
    PlanRun& operator=(const PlanRun&) = delete;

    // A failure to read the file, or a refusal certain before any search.
    const ShrinkReport& Report() const { return report_; }
    // Writes into out the smallest file the plan finds, which may still be
    // larger than the original; what out got is no file when the report
    // then tells of a failure.
    void Make(Stream& out);
    // Reads the made file from its start and compares its picture with the
    // original's.
    PictureMatch Prove(Stream& made, ClearColour clear);

  private:
    void ReadForAutomaticMode();
    void TellRefusal();

    const std::vector<uint8_t>& file_;
    const Plan& plan_;
    ShrinkReport report_;
    // The smallest-files plans' picture, read once for the search and the proof.
    std::unique_ptr<ReadPng> read_;
    // The automatic mode's held picture, and its rows as they are written.
    std::unique_ptr<PngImage> image_;
    std::unique_ptr<HeldPictureRows> heldRows_;
};

}  // namespace tavlo
