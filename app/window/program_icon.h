#pragma once

#include <QIcon>

namespace tavlo {

// The program's icon, from the artwork it carries: every window shows it.
QIcon ProgramIcon();

}  // namespace tavlo
