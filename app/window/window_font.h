#pragma once

#include <QFont>

namespace tavlo {

// Tahoma at 11 pixels, the font the window was laid out for. Wine's copy of
// Tahoma is registered on first use (it lies outside fontconfig's folders);
// without it the system's sans-serif font takes its place at the same size.
QFont WindowFont();

}  // namespace tavlo
