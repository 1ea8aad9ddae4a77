#include "app/rewrite/terminal_text.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

// Controls and bytes that are no UTF-8 are escaped byte by byte; any other
// text, UTF-8 of every length among it, passes as it is.
TEST(TerminalTextTest, EscapesControlsAndBrokenUtf8Only) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain/a b.png: 12 -> 10 bytes", "plain/a b.png: 12 -> 10 bytes"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80.png",
         "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80.png"},
        {"new\nline\ttab\rreturn", "new\\nline\\ttab\\rreturn"},
        {std::string("nul\0bell\a", 9) + "\x1b[2Jdel\x7f", "nul\\x00bell\\x07\\x1b[2Jdel\\x7f"},
        {"c1 \xc2\x9b"
         "31m no-break\xc2\xa0space",
         "c1 \\xc2\\x9b31m no-break\xc2\xa0space"},
        {"latin1 \xe9t\xe9", "latin1 \\xe9t\\xe9"},
        {"overlong \xc0\xaf surrogate \xed\xa0\x80",
         "overlong \\xc0\\xaf surrogate \\xed\\xa0\\x80"},
        {"too high \xf4\x90\x80\x80 cut \xe2\x82", "too high \\xf4\\x90\\x80\\x80 cut \\xe2\\x82"},
        {"back\\slash", "back\\slash"},
    };
    for (const Case& c : cases) EXPECT_EQ(TerminalText(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace tavlo
