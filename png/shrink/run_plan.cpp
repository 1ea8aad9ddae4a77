#include "png/shrink/run_plan.h"

#include <new>

#include "platform/memory_stream.h"
#include "png/held/strict_rows.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"
#include "png/shrink/shrink_png.h"
#include "png/shrink/sixteen_sets/automatic_plan.h"

namespace tavlo {

namespace {

HeldLoss LossOfHolding(const PngImage& image) {
    if (image.Header()->BitDepth == 16) return HeldLoss::SixteenBits;
    if (image.GammaChangesColours()) return HeldLoss::Gamma;
    return HeldLoss::Unknown;
}

}  // namespace

PlanRun::PlanRun(const std::vector<uint8_t>& file, const Plan& plan) : file_(file), plan_(plan) {
    try {
        if (plan.Kind == PlanKind::AutomaticMode) {
            ReadForAutomaticMode();
        } else {
            read_ = std::make_unique<ReadPng>(ReadPngFile(file_));
            report_.Error = read_->Error;
        }
    } catch (const std::bad_alloc&) {
        report_.OutOfMemory = true;
    }
}

PlanRun::~PlanRun() = default;

// The window forgives damage; a file rewritten without asking must be whole.
// The strict reader inflates the image data, and the window's forgiving load
// places its rows into the held picture as it reads everything else.
void PlanRun::ReadForAutomaticMode() {
    MemoryReadStream strict(file_);
    RawRowReader reader(strict);
    StrictRows rows(reader);
    image_ = std::make_unique<PngImage>();
    if (reader.Open() == NoError) {
        MemoryReadStream lenient(file_);
        image_->LoadFromStrictRead(lenient, rows);
    }
    if (reader.Error() != NoError || image_->ErrorCode != NoError || reader.Finish() != NoError) {
        image_.reset();
        TellRefusal();
        return;
    }
    report_.Loss = LossOfHolding(*image_);
    report_.PictureWouldChange = !rows.Exact;
    heldRows_ = std::make_unique<HeldPictureRows>(*image_, reader.Format());
}

// A file the one reading refused is read again by each reader alone, the
// window's first, so that the refusal is told as it always was.
void PlanRun::TellRefusal() {
    PngImage image;
    MemoryReadStream lenient(file_);
    image.LoadFromStream(lenient);
    if (image.ErrorCode != NoError) {
        report_.Error = PngErrorCode(image.ErrorCode);
        report_.RefusedOnOpening = true;
        return;
    }
    MemoryReadStream strict(file_);
    report_.Error = CheckIntact(strict);
    // Each reader alone took the file, both at once did not: only the memory
    // they held together can have been short.
    if (report_.Error == NoError) report_.OutOfMemory = true;
}

void PlanRun::Make(Stream& out) {
    try {
        if (read_) {
            const std::vector<uint8_t> smallest = ShrinkReadPng(file_, *read_, plan_.Options);
            report_.OutOfMemory = smallest.empty();
            out.Write(smallest.data(), smallest.size());
            return;
        }
        ApplyAutomaticModePlan(*image_);
        image_->SaveToStream(out);
    } catch (const std::bad_alloc&) {
        report_.OutOfMemory = true;
    }
}

PictureMatch PlanRun::Prove(Stream& made, ClearColour clear) {
    if (read_) return ComparePictureWithFile(*read_->Picture, made, clear);
    const PictureMatch match = ComparePictureWithFile(*heldRows_, made, clear);
    // A file that shows the held picture differs where the held picture does.
    return match == PictureMatch::Same && report_.PictureWouldChange ? PictureMatch::Differs
                                                                     : match;
}

}  // namespace tavlo
