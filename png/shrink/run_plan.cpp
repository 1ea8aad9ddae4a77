#include "png/shrink/run_plan.h"

#include <new>

#include "platform/memory_stream.h"
#include "png/codec/raw_rows.h"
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

// The window forgives damage; a file rewritten without asking must be whole.
ShrinkReport RunAutomaticModePlan(const std::vector<uint8_t>& file, Stream& out) {
    ShrinkReport report;
    PngImage image;
    MemoryReadStream lenient(file);
    image.LoadFromStream(lenient);
    if (image.ErrorCode != NoError) {
        report.Error = PngErrorCode(image.ErrorCode);
        report.RefusedOnOpening = true;
        return report;
    }
    MemoryReadStream strict(file);
    report.Error = CheckIntact(strict);
    if (report.Error != NoError) return report;
    report.Loss = LossOfHolding(image);
    ApplyAutomaticModePlan(image);
    image.SaveToStream(out);
    return report;
}

ShrinkReport RunSmallestFilesPlan(const std::vector<uint8_t>& file, const ShrinkOptions& options,
                                  Stream& out) {
    const ShrunkFile shrunk = ShrinkPngFile(file, options);
    ShrinkReport report;
    report.Error = shrunk.Error;
    report.OutOfMemory = shrunk.OutOfMemory;
    if (report.Error == NoError && !report.OutOfMemory)
        out.Write(shrunk.Bytes.data(), shrunk.Bytes.size());
    return report;
}

}  // namespace

ShrinkReport RunPlan(const std::vector<uint8_t>& file, const Plan& plan, Stream& out) {
    try {
        if (plan.Kind == PlanKind::AutomaticMode) return RunAutomaticModePlan(file, out);
        return RunSmallestFilesPlan(file, plan.Options, out);
    } catch (const std::bad_alloc&) {
        ShrinkReport report;
        report.OutOfMemory = true;
        return report;
    }
}

}  // namespace tavlo
