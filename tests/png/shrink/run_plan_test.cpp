#include "png/shrink/run_plan.h"

#include <gtest/gtest.h>

#include "png/shrink/shrink_test_support.h"

namespace tavlo {
namespace {

using testing::FileOf;
using testing::MakePicture;

PictureMatch ProveFile(PlanRun& run, const std::vector<uint8_t>& file) {
    MemoryStream made;
    made.Write(file.data(), file.size());
    return run.Prove(made, ClearColour::Kept);
}

// The automatic mode holds 8 bits a sample: a picture it would lose is
// refused on reading, and no file made from it ever passes the proof.
TEST(PlanRun, TheAutomaticModeKnowsALossOnReading) {
    struct Case {
        const char* Name;
        RawPicture Picture;
        bool WouldChange;
    };
    const Case cases[] = {
        {"16 bits with low bytes of their own",
         MakePicture(8, 8, 0, 16,
                     [](uint32_t x, uint32_t y, uint32_t) { return x * 4099 + y * 7; }),
         true},
        {"8-bit grey",
         MakePicture(8, 8, 0, 8, [](uint32_t x, uint32_t y, uint32_t) { return x * 30 + y; }),
         false},
        {"8-bit colour",
         MakePicture(8, 8, 2, 8, [](uint32_t x, uint32_t y, uint32_t s) { return x * 30 + y + s; }),
         false},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = FileOf(c.Picture);
        const Plan plan = AutomaticModePlan();
        PlanRun run(file, plan);
        EXPECT_EQ(run.Report().Error, NoError) << c.Name;
        EXPECT_EQ(run.Report().PictureWouldChange, c.WouldChange) << c.Name;
        if (c.WouldChange) {
            EXPECT_EQ(run.Report().Loss, HeldLoss::SixteenBits) << c.Name;
            EXPECT_EQ(ProveFile(run, file), PictureMatch::Differs) << c.Name;
        }
    }
}

// The smallest-files plans prove the new file against the picture they read:
// interlaced or not, one changed pixel is found.
TEST(PlanRun, TheProofComparesWithThePictureRead) {
    for (const uint8_t interlace : {0, 1}) {
        RawPicture picture =
            MakePicture(13, 11, 2, 8, [](uint32_t x, uint32_t y, uint32_t s) { return x * y + s; });
        picture.Format.InterlaceMethod = interlace;
        const std::vector<uint8_t> file = FileOf(picture);
        const Plan plan = SmallestFilesPlan({});
        PlanRun run(file, plan);
        ASSERT_EQ(run.Report().Error, NoError);
        MemoryStream made;
        run.Make(made);
        EXPECT_EQ(run.Prove(made, ClearColour::Kept), PictureMatch::Same) << int(interlace);
        EXPECT_LT(made.Size(), file.size());
        picture.Row(10)[3 * 12] ^= 1;
        EXPECT_EQ(ProveFile(run, FileOf(picture)), PictureMatch::Differs) << int(interlace);
    }
}

}  // namespace
}  // namespace tavlo
