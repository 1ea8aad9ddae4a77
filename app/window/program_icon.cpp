#include "app/window/program_icon.h"

#include <QPixmap>
#include <span>

#include "platform/resources.h"

namespace tavlo {

QIcon ProgramIcon() {
    std::span<const uint8_t> bytes = FindResource("MAINICON");
    QPixmap pixmap;
    pixmap.loadFromData(bytes.data(), uint(bytes.size()), "PNG");
    return QIcon(pixmap);
}

}  // namespace tavlo
