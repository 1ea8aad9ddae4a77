// Build-time helper: turns the program's 32 x 32 "MAINICON" artwork into the
// square PNG icons a desktop theme looks for.
// Usage: icon_sizes ARTWORK OUTPUT_DIR SIZE...   (writes OUTPUT_DIR/SIZE.png)
//
// The artwork is drawn on whole pixels, so growing it by a whole factor with
// nearest-neighbour keeps its edges sharp; sizes between whole factors are
// reached by growing to the next whole factor and smoothing down from there,
// and smaller sizes are smoothed down from the artwork itself.
#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fputs("usage: icon_sizes ARTWORK OUTPUT_DIR SIZE...\n", stderr);
        return 2;
    }
    QImage artwork(QString::fromLocal8Bit(argv[1]));
    if (artwork.isNull() || artwork.width() != artwork.height()) {
        std::fprintf(stderr, "icon_sizes: %s is not a square picture\n", argv[1]);
        return 1;
    }
    artwork = artwork.convertToFormat(QImage::Format_ARGB32);
    const QString outputDir = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0) {
            std::fprintf(stderr, "icon_sizes: bad size %s\n", argv[i]);
            return 2;
        }
        QImage icon = artwork;
        const int factor = (size + artwork.width() - 1) / artwork.width();
        if (factor > 1) icon = icon.scaled(artwork.width() * factor, artwork.height() * factor);
        if (icon.width() != size)
            icon = icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QString path = outputDir + "/" + QString::number(size) + ".png";
        if (!icon.save(path, "PNG")) {
            std::fprintf(stderr, "icon_sizes: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
