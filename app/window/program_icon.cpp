#include "app/window/program_icon.h"

#include <QPixmap>
#include <span>

#include "platform/resources.h"

namespace tavlo {

namespace {

QPixmap Artwork(const char* name) {
    std::span<const uint8_t> bytes = FindResource(name);
    QPixmap pixmap;
    pixmap.loadFromData(bytes.data(), uint(bytes.size()), "PNG");
    return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
    // Drawn for both sizes: a desktop that wants a large icon gets sharp
    // edges instead of the small one's pixels grown.
    QIcon icon(Artwork("MAINICON"));
    icon.addPixmap(Artwork("MAINICON256"));
    return icon;
}

}  // namespace tavlo
