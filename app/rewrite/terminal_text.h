#pragma once

#include <string>
#include <string_view>

namespace tavlo {

// A message line as a terminal may show it: a file's name can hold any byte
// but "/" and NUL, and control characters (C0, DEL, C1) or bytes that are no
// UTF-8 would move the cursor, end the line or change the terminal's state.
// Those are shown escaped, as \n, \t, \r or \xHH for each byte; every other
// UTF-8 character stays as it is, so that a line without them is unchanged.
std::string TerminalText(std::string_view text);

}  // namespace tavlo
