#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tavlo {

// The smallest-files mode, "tavlo --optimize [options] PATH...": the arguments
// after "--optimize"; reports on out and err (a progress bar too when
// errIsTerminal). Returns the exit status: 0 when every file was optimized or
// is already as small as Tavlo can make it, 1 when any failed, 2 for a
// command line that cannot be understood.
int RunBatchMode(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 bool errIsTerminal);

}  // namespace tavlo
