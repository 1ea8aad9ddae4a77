#pragma once

#include <QIcon>

namespace tavlo {

// The program's icon, from the artwork it carries at 32 and 256 pixels:
// every window shows it.
QIcon ProgramIcon();

}  // namespace tavlo
