#include "app/window/window_font.h"

#include <QFontDatabase>
#include <QStringList>

namespace tavlo {

namespace {

// Only the regular face: Wine's bold Tahoma renders as a wide, thin face at
// small sizes, while bold made from the regular face looks as intended.
constexpr const char* kTahomaFile = "/usr/share/wine/fonts/tahoma.ttf";
constexpr int kPixelSize = 11;

QString FontFamily() {
    static const QString family = [] {
        int id = QFontDatabase::addApplicationFont(kTahomaFile);
        QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

}  // namespace

QFont WindowFont() {
    QString family = FontFamily();
    QFont font = family.isEmpty() ? QFont("Sans Serif") : QFont(family);
    if (family.isEmpty()) font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kPixelSize);
    return font;
}

}  // namespace tavlo
