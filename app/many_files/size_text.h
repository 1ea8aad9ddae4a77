#pragma once

#include <QString>
#include <cstdint>

namespace tavlo {

// A size in bytes with its thousands marked: "1,234,567".
QString BytesText(uint64_t bytes);
// What the smaller size saves of the larger one: "12.3 %"; empty without a size before.
QString SavingText(uint64_t before, uint64_t after);

}  // namespace tavlo
