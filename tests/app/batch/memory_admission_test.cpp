// Memory admission: files start together only while their expected peaks fit.
#include "app/batch/memory_admission.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

constexpr uint64_t kMiB = 1024 * 1024;

TEST(MemoryAdmission, FilesStartTogetherWhileTheirPeaksFit) {
    struct Case {
        const char* Name;
        std::vector<uint64_t> Needs;
        uint64_t Limit;
        unsigned Jobs;
        size_t AtOnce;
    };
    const Case cases[] = {
        {"small files fill the jobs", {10, 10, 10, 10}, 1000, 2, 2},
        {"as many as fit", {300, 300, 300, 300}, 1000, 4, 3},
        {"exactly the limit", {500, 500}, 1000, 2, 2},
        {"a file past the limit runs alone", {1500, 10, 10}, 1000, 4, 1},
        {"nothing starts beside a file past the limit", {10, 1500, 10}, 1000, 4, 1},
        {"files keep their order", {600, 600, 10}, 1000, 3, 1},
        {"one job", {1, 1}, 1000, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilesAtOnce(c.Needs, c.Limit, c.Jobs), c.AtOnce) << c.Name;
}

TEST(MemoryAdmission, PeaksFollowThePictureAndTheEffort) {
    const PictureSize grey{16384, 16384, 8, 0};
    const uint64_t held = uint64_t(16384) * 16384;
    const uint64_t quick = EstimatedPeak(grey, 1, 4 * kMiB);
    EXPECT_GE(quick, 2 * held);
    EXPECT_LE(quick, 2 * held + 128 * kMiB);
    EXPECT_EQ(EstimatedPeak(grey, 2, 4 * kMiB), quick);
    EXPECT_GE(EstimatedPeak(grey, 3, 4 * kMiB), 3 * held);
    // Palette indexes may become colours of four bytes each.
    const PictureSize palette{4096, 4096, 8, 3};
    EXPECT_GE(EstimatedPeak(palette, 1, 0), 5 * uint64_t(4096) * 4096);
    // Two files that fit a limit side by side start together; two copies
    // of the huge grey picture in 1 GiB do not.
    EXPECT_EQ(FilesAtOnce({quick, quick}, 1024 * kMiB, 2), 1u);
    EXPECT_EQ(FilesAtOnce({quick, quick}, 2 * quick, 2), 2u);
}

}  // namespace
}  // namespace tavlo
