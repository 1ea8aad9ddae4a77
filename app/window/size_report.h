#pragma once

#include <QColor>
#include <QString>
#include <cstdint>
#include <optional>

namespace tavlo {

// The new size as a whole percentage of the original, truncated; worked out
// in 64 bits so large files cannot wrap. Nothing when the original is 0.
std::optional<int64_t> SizePercentage(int64_t newSize, int64_t originalSize);

QString OriginalSizeText(int64_t originalSize);
// "New file size: N bytes, P%", or without the percentage when there is none.
QString NewSizeText(int64_t newSize, std::optional<int64_t> percentage);
// Green when the file got smaller, yellow when it stayed, red when it grew,
// by the bytes themselves: the percentage is truncated and would call a
// file a little larger "100%".
QColor IndicatorColour(int64_t newSize, int64_t originalSize);

}  // namespace tavlo
