#include "app/window/path_abbreviation.h"

#include <QStringList>

namespace tavlo {

namespace {

constexpr const char* kMark = "...";

}  // namespace

QString AbbreviatePath(const QString& path, int maxLength) {
    if (path.size() <= maxLength) return path;
    QStringList parts = path.split('/');
    // parts: the first folder (empty for an absolute path), the middle folders, the file name.
    for (qsizetype dropped = 1; dropped + 2 <= parts.size(); ++dropped) {
        QStringList kept = parts.mid(0, 1) << kMark;
        kept << parts.mid(1 + dropped);
        QString shortened = kept.join('/');
        if (shortened.size() <= maxLength) return shortened;
    }
    QString fileName = parts.last();
    QString marked = QString(kMark) + "/" + fileName;
    if (marked.size() <= maxLength) return marked;
    return fileName.left(maxLength - 3) + kMark;
}

}  // namespace tavlo
