#pragma once

namespace tavlo {

// One thread per core pays off: the search's work is all computation.
int SearchWorkerCount();

}  // namespace tavlo
