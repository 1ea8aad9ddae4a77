// A lack of memory in one file's work ends that file, never the batch.
#include <atomic>
#include <cstdlib>
#include <new>

#include "app/batch/batch_run.h"
#include "app/batch/batch_test_files.h"
#include "app/batch/optimize_file.h"

// Every allocation of this binary comes through here, so that a test can
// make one of them fail: the failAt-th (from 0) of exactly failingSize bytes.
namespace {
std::atomic<size_t> failingSize{0};
std::atomic<int> failAt{-1};
std::atomic<int> seen{0};
}  // namespace

void* operator new(std::size_t size) {
    if (size != 0 && size == failingSize.load() && seen.fetch_add(1) == failAt.load())
        throw std::bad_alloc();
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
// These pair with the operator new above, which the compiler cannot see
// through once it inlines them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

namespace tavlo {
namespace {

using namespace test;

// Counts the allocations of size bytes from here on, failing the failing-th
// of them (-1 for none).
void WatchAllocations(size_t size, int failing) {
    failAt = failing;
    seen = 0;
    failingSize = size;
}

class OutOfMemoryTest : public ScratchFolderTest {
  protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        // A file that Tavlo made: nothing smaller is found, so an output
        // folder gets a copy of it.
        smallest_ = folder_ / "smallest.png";
        WriteFile(smallest_, StoredPng());
        ASSERT_EQ(OptimizeFile({smallest_.string(), "smallest.png"}, {}).Rewrite.Outcome,
                  RewriteOutcome::Rewritten);
        content_ = ReadFile(smallest_);
    }
    void TearDown() override {
        WatchAllocations(0, -1);
        ScratchFolderTest::TearDown();
    }

    // How many allocations of the file's size its optimisation into an
    // output folder makes, once the first run has set up what it keeps: the
    // last of them is the copy's read of the whole file.
    int FileSizedAllocations() {
        int allocations = 0;
        for (const char* out : {"first", "second"}) {
            WatchAllocations(content_.size(), -1);
            const FileOutcome outcome =
                OptimizeFile({smallest_.string(), "smallest.png"}, Into(out));
            EXPECT_EQ(outcome.Rewrite.Outcome, RewriteOutcome::AlreadySmallest);
            EXPECT_EQ(ReadFile(folder_ / out / "smallest.png"), content_);
            allocations = seen;
        }
        return allocations;
    }
    FileSettings Into(const std::string& out) {
        FileSettings settings;
        settings.OutFolder = (folder_ / out).string();
        return settings;
    }

    fs::path smallest_;
    Bytes content_;
};

TEST_F(OutOfMemoryTest, TheCopyIntoTheOutputFolderFailsAsNotEnoughMemory) {
    const int allocations = FileSizedAllocations();
    ASSERT_GE(allocations, 2);
    WatchAllocations(content_.size(), allocations - 1);
    const FileOutcome outcome = OptimizeFile({smallest_.string(), "smallest.png"}, Into("out"));
    EXPECT_EQ(outcome.Rewrite.Outcome, RewriteOutcome::OutOfMemory);
    EXPECT_EQ(outcome.CopiedTo, (folder_ / "out" / "smallest.png").string());
    EXPECT_FALSE(fs::exists(folder_ / "out" / "smallest.png"));
    EXPECT_EQ(ReadFile(smallest_), content_);
}

TEST_F(OutOfMemoryTest, TheBatchGoesOnAfterAFileRanOutOfMemory) {
    const int allocations = FileSizedAllocations();
    const fs::path other = folder_ / "other.png";
    WriteFile(other, DamagedPng());
    const std::vector<InputFile> files = {{smallest_.string(), "smallest.png"},
                                          {other.string(), "other.png"}};
    std::vector<RewriteOutcome> outcomes;
    WatchAllocations(content_.size(), allocations - 1);
    RunBatch(files, Into("out"), 1, [&](const InputFile&, const FileOutcome& outcome) {
        outcomes.push_back(outcome.Rewrite.Outcome);
    });
    EXPECT_EQ(outcomes,
              (std::vector<RewriteOutcome>{RewriteOutcome::OutOfMemory, RewriteOutcome::Damaged}));
}

}  // namespace
}  // namespace tavlo
