#include "app/many_files/size_text.h"

#include <QLocale>

namespace tavlo {

QString BytesText(uint64_t bytes) {
    return QLocale(QLocale::English).toString(qulonglong(bytes));
}

QString SavingText(uint64_t before, uint64_t after) {
    if (before == 0) return {};
    const double saving = 100.0 * (double(before) - double(after)) / double(before);
    return QString::number(saving, 'f', 1) + " %";
}

}  // namespace tavlo
