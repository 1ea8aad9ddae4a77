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

QColor IndicatorColour(int64_t newSize, int64_t originalSize) {
    if (newSize < originalSize) return QColor(0, 255, 0);
    if (newSize > originalSize) return QColor(255, 0, 0);
    return QColor(255, 255, 0);
}

void MainForm::ShowOriginalSize() {
    originalSizeLabel_->setText(OriginalSizeText(originalSize_));
}

void MainForm::ShowNewSize() {
    std::optional<int64_t> percentage = SizePercentage(newSize_, originalSize_);
    // Without an original size there is nothing to compare: the indicator keeps its colour.
    if (percentage) ColourSizeIndicator(IndicatorColour(newSize_, originalSize_));
    newSizeLabel_->setText(NewSizeText(newSize_, percentage));
}

void MainForm::ClearNewSize() {
    // A colour left from another file would judge a size nobody measured.
    ColourSizeIndicator(leftPanel_->palette().color(QPalette::Window));
    newSizeLabel_->clear();
}

void MainForm::ColourSizeIndicator(const QColor& colour) {
    QPalette palette = sizeIndicator_->palette();
    palette.setColor(QPalette::Window, colour);
    sizeIndicator_->setPalette(palette);
}

}  // namespace tavlo
