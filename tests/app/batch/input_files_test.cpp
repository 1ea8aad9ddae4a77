#include "app/batch/input_files.h"

#include "app/batch/batch_test_files.h"

namespace tavlo {
namespace {

using namespace test;

class InputFilesTest : public ScratchFolderTest {
  protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        for (const char* name : {"b.png", "a.GIF", "c.Bmp", "notes.txt", "d.png.bak", "sub/e.png",
                                 "sub/deeper/f.gif", "sub/g.jpg"}) {
            WriteFile(folder_ / name, {1});
        }
    }

    // The collected files as (path below the scratch folder, relative path) pairs.
    std::vector<std::pair<std::string, std::string>> Collect(const std::vector<std::string>& paths,
                                                             bool recursive) {
        std::vector<std::pair<std::string, std::string>> found;
        for (const InputFile& file : CollectInputFiles(paths, recursive)) {
            found.emplace_back(fs::path(file.Path).lexically_relative(folder_).string(),
                               file.RelativePath);
        }
        return found;
    }
};

TEST_F(InputFilesTest, FolderGivesItsPicturesByExtensionSorted) {
    using Found = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(Collect({folder_.string()}, false),
              (Found{{"a.GIF", "a.GIF"}, {"b.png", "b.png"}, {"c.Bmp", "c.Bmp"}}));
    EXPECT_EQ(Collect({folder_.string()}, true), (Found{{"a.GIF", "a.GIF"},
                                                        {"b.png", "b.png"},
                                                        {"c.Bmp", "c.Bmp"},
                                                        {"sub/deeper/f.gif", "sub/deeper/f.gif"},
                                                        {"sub/e.png", "sub/e.png"}}));
}

TEST_F(InputFilesTest, ExplicitFilesAreTakenWhateverTheirNameOnceEach) {
    using Found = std::vector<std::pair<std::string, std::string>>;
    const std::string notes = (folder_ / "notes.txt").string();
    const std::string missing = (folder_ / "missing.png").string();
    const std::string e = (folder_ / "sub/e.png").string();
    const std::string eAgain = (folder_ / "sub/../sub/e.png").string();
    EXPECT_EQ(
        Collect({notes, missing, e, (folder_ / "sub").string(), eAgain}, false),
        (Found{
            {"notes.txt", "notes.txt"}, {"missing.png", "missing.png"}, {"sub/e.png", "e.png"}}));
}

TEST_F(InputFilesTest, LinkedFoldersAreNotEnteredSoALoopEnds) {
    fs::create_directory_symlink(folder_, folder_ / "sub/loop");
    const auto found = Collect({folder_.string()}, true);
    EXPECT_EQ(found.size(), 5u);
}

}  // namespace
}  // namespace tavlo
