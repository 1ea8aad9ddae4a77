#include "app/batch/file_list.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tavlo {
namespace {

// One carriage return before a new line ends the line with it; in a list of
// NUL-ended names it is part of the name.
TEST(FileListTest, CarriageReturnEndsALineOnlyBeforeANewLine) {
    struct Case {
        std::string list;
        char separator;
        std::vector<std::string> names;
    };
    using Names = std::vector<std::string>;
    const Case cases[] = {
        {"a.png\r\nb c.png\r\n", '\n', Names{"a.png", "b c.png"}},
        {"a.png\r\nlast.png\r", '\n', Names{"a.png", "last.png"}},
        {"two.png\r\r\n\r\n", '\n', Names{"two.png\r"}},
        {"in\rside.png\n", '\n', Names{"in\rside.png"}},
        {std::string("a.png\r\0b.png\r\n\0", 15), '\0', Names{"a.png\r", "b.png\r\n"}},
    };
    for (const Case& c : cases) {
        std::istringstream list(c.list);
        EXPECT_EQ(ReadFileList(list, c.separator), c.names) << c.list;
    }
}

}  // namespace
}  // namespace tavlo
