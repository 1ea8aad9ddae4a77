#pragma once

#include <iosfwd>

#include "app/batch/batch_options.h"

namespace tavlo {

// The smallest-files mode, "tavlo --optimize [options] PATH...", with the
// options its command line gave; a list of files named "-" is read from in.
// Reports on out and err (a progress bar too when errIsTerminal). Returns
// the exit status: 0 when every file was optimized or is already as small as
// Tavlo can make it, 1 when any failed (or, in a check, could be made
// smaller), 2 when the list of files cannot be read.
int RunBatchMode(const BatchOptions& options, std::istream& in, std::ostream& out,
                 std::ostream& err, bool errIsTerminal);

}  // namespace tavlo
