/*
 * Checks that the smallest-files rewrite keeps every frame of an animated PNG, and that a damaged
 * animation is reported and its file left exactly as it was. Each case writes a fixture animation
 * into the test's own scratch folder and rewrites it in place through Optimize. ReadBack then
 * decodes the result so it can be compared with the animation the file was built from.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app/rewrite/rewrite_file.h"
#include "app/scratch_folder.h"
#include "png/codec/animation_fixtures.h"
#include "png/codec/animation_reader.h"
#include "png/codec/same_animation.h"

namespace tavlo {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;
using testing::AnimatedPng;
using testing::Bytes;
using testing::ThreeFrames;

class RewriteAnimationTest : public test::ScratchFolderTest {
  protected:
    // Every call writes to the same name, so each loop case overwrites the file the case before it
    // left.
    fs::path Write(const Bytes& bytes) {
        const fs::path path = folder_ / "moving.png";
        WriteFile(path, bytes);
        return path;
    }

    static RewriteResult Optimize(const fs::path& path, MetadataPolicy policy,
                                  bool keepInterlace = false) {
        ShrinkOptions options;
        options.Strip = policy;
        options.KeepInterlace = keepInterlace;
        RewriteJob job;
        // Path and Target are the same file, so the rewrite replaces the source in place; that is
        // why the tests read back the path they wrote.
        job.Path = job.Target = path.string();
        job.Plan = SmallestFilesPlan(options);
        return RewriteFile(job);
    }
};

// The decoder's error code is dropped, so a file that fails to decode shows only as an empty
// optional, which the callers assert on.
std::optional<Animation> ReadBack(const fs::path& path) {
    const Bytes file = ReadFile(path);
    MemoryReadStream stream(file);
    PngErrorCode error = NoError;
    return ReadAnimation(stream, error);
}

// The smallest-files mode keeps the animation under every metadata policy:
// every frame with its fields, and a hidden default image.
TEST_F(RewriteAnimationTest, KeepsEveryFrame) {
    for (const bool hidden : {false, true}) {
        for (const MetadataPolicy policy :
             {MetadataPolicy::Safe, MetadataPolicy::All, MetadataPolicy::None}) {
            SCOPED_TRACE(::testing::Message() << "hidden " << hidden << " policy " << int(policy));
            const Animation animation = ThreeFrames(hidden);
            const fs::path path = Write(AnimatedPng(animation));
            const RewriteResult result = Optimize(path, policy);
            EXPECT_EQ(result.Outcome, RewriteOutcome::Rewritten);
            // Rewritten alone would allow a file no smaller; each of the six cases (two hidden
            // settings times three policies) must also save bytes.
            EXPECT_LT(result.NewSize, result.OriginalSize);
            const std::optional<Animation> written = ReadBack(path);
            ASSERT_TRUE(written);
            EXPECT_TRUE(SameAnimations(animation, *written));
        }
    }
}

// Keeping every chunk once left the frames interlaced behind a default image
// that was written without interlacing, so that the frames no longer decoded.
TEST_F(RewriteAnimationTest, InterlacedFileKeepingEveryChunkStillPlays) {
    for (const bool keepInterlace : {false, true}) {
        const Animation animation = ThreeFrames();
        const fs::path path = Write(AnimatedPng(animation, 1));
        EXPECT_EQ(Optimize(path, MetadataPolicy::None, keepInterlace).Outcome,
                  RewriteOutcome::Rewritten);
        const std::optional<Animation> written = ReadBack(path);
        ASSERT_TRUE(written) << "keep interlace " << keepInterlace;
        EXPECT_TRUE(SameAnimations(animation, *written));
        // Only the third frame's interlace method is checked: it must be 1 when KeepInterlace is
        // set and 0 when it is not.
        EXPECT_EQ(written->Frames[2].Picture.Format.InterlaceMethod, keepInterlace ? 1 : 0);
    }
}

TEST_F(RewriteAnimationTest, DamagedAnimationIsLeftAlone) {
    // The damaged file is the fixture with IEND and the chunk before it dropped and a fresh IEND
    // appended, so that only the last frame's data is missing.
    std::vector<testing::RawChunk> chunks = testing::SplitChunks(AnimatedPng(ThreeFrames()));
    chunks.pop_back();  // IEND
    chunks.pop_back();  // the last frame's data
    chunks.push_back({"IEND", {}});
    std::vector<testing::MisplacedChunkFile> cases = testing::MisplacedChunkFiles();
    cases.push_back({"last frame's data missing", testing::JoinChunks(chunks)});
    for (const testing::MisplacedChunkFile& c : cases) {
        const fs::path path = Write(c.File);
        const RewriteResult result = Optimize(path, MetadataPolicy::Safe);
        EXPECT_EQ(result.Outcome, RewriteOutcome::Damaged) << c.Name;
        // Every damaged case, whatever its cause, gives this one report text; the file name is
        // passed empty.
        EXPECT_EQ(RewriteMessage(result, "", Wording::Report), "damaged (Invalid animation)")
            << c.Name;
        // A refused file must stay byte for byte as it was written.
        EXPECT_EQ(ReadFile(path), c.File) << c.Name;
    }
}

}  // namespace
}  // namespace tavlo
