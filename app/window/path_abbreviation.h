#pragma once

#include <QString>

namespace tavlo {

// A path shortened to at most maxLength characters for a one-line label:
// folder names after the first one are left out from the left and marked
// with "...", so the start and the file name stay readable. A file name
// that is too long by itself keeps its beginning and ends in "...".
QString AbbreviatePath(const QString& path, int maxLength = 40);

}  // namespace tavlo
