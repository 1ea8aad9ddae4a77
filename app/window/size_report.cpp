#include "app/window/size_report.h"

#include <QFrame>
#include <QLabel>
#include <QPalette>

#include "app/window/main_form.h"

namespace tavlo {

std::optional<int64_t> SizePercentage(int64_t newSize, int64_t originalSize) {
    if (originalSize == 0) return std::nullopt;
    return newSize * 100 / originalSize;
}

QString OriginalSizeText(int64_t originalSize) {
    return QString("Original file size: %1 bytes").arg(originalSize);
}

QString NewSizeText(int64_t newSize, std::optional<int64_t> percentage) {
    QString text = QString("New file size: %1 bytes").arg(newSize);
    return percentage ? text + QString(", %1%").arg(*percentage) : text;
}

QColor IndicatorColour(int64_t percentage) {
    if (percentage < 100) return QColor(0, 255, 0);
    if (percentage > 100) return QColor(255, 0, 0);
    return QColor(255, 255, 0);
}

void MainForm::ShowOriginalSize() {
    originalSizeLabel_->setText(OriginalSizeText(originalSize_));
}

void MainForm::ShowNewSize() {
    std::optional<int64_t> percentage = SizePercentage(newSize_, originalSize_);
    // Without an original size there is nothing to compare: the indicator keeps its colour.
    if (percentage) {
        QPalette palette = sizeIndicator_->palette();
        palette.setColor(QPalette::Window, IndicatorColour(*percentage));
        sizeIndicator_->setPalette(palette);
    }
    newSizeLabel_->setText(NewSizeText(newSize_, percentage));
}

}  // namespace tavlo
