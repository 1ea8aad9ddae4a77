#pragma once

#include <QString>

namespace tavlo {

// The progress line of the search after trial k - 1:
// "[" + k × "#" + (16 - k) × ".." + "]".
QString ProgressText(int k);

}  // namespace tavlo
