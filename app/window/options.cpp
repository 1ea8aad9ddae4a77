// The encoding options, the size test and the search for the best filters.
#include "app/window/options.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "app/window/busy_work.h"
#include "app/window/image_snapshot.h"
#include "app/window/level_bar.h"
#include "app/window/level_edit.h"
#include "app/window/main_form.h"
#include "png/png_image.h"
#include "png/shrink/sixteen_sets/automatic_plan.h"

namespace tavlo {

QString ProgressText(int k) {
    return "[" + QString(k, '#') + QString("..").repeated(kTrialCount - k) + "]";
}

void MainForm::ApplyOptions(PngImage& image) const {
    FilterSet filters = 0;
    if (upCheck_->isChecked()) filters |= kFilterUp;
    if (subCheck_->isChecked()) filters |= kFilterSub;
    if (averageCheck_->isChecked()) filters |= kFilterAverage;
    if (paethCheck_->isChecked()) filters |= kFilterPaeth;
    image.Filters = filters;
    image.CompressionLevel = uint8_t(LevelOfText(levelEdit_->text()));
    if (noInterlaceRadio_->isChecked()) {
        image.InterlaceMethod = 0;
    } else if (adam7Radio_->isChecked()) {
        image.InterlaceMethod = 1;
    }
}

void MainForm::TestSize() {
    // Without a header there is no picture whose size could be measured.
    if (!image_->HasHeader()) return;
    ApplyOptions(*image_);
    std::optional<int64_t> size = measuredSize_.Of(*image_);
    if (!size) {
        int64_t measured = 0;
        EncodeBesideWindow([&] { measured = EncodedSize(*image_); });
        measuredSize_.Remember(*image_, measured);
        size = measured;
    }
    newSize_ = *size;
    ShowNewSize();
}

void MainForm::AutoTest() {
    if (autoCheck_->isChecked()) TestSize();
}

void MainForm::AutoCheckClicked() {
    testButton_->setEnabled(!autoCheck_->isChecked());
}

void MainForm::ShowOptions(const PngImage& image) {
    upCheck_->setChecked(image.Filters & kFilterUp);
    subCheck_->setChecked(image.Filters & kFilterSub);
    averageCheck_->setChecked(image.Filters & kFilterAverage);
    paethCheck_->setChecked(image.Filters & kFilterPaeth);
    (image.InterlaceMethod == 0 ? noInterlaceRadio_ : adam7Radio_)->setChecked(true);
    // Last: with "Auto" ticked the level's change runs a test, which then
    // finds the settings just measured.
    levelEdit_->setText(QString::number(image.CompressionLevel));
    levelBar_->SetLevel(image.CompressionLevel);
}

void MainForm::Optimize() {
    if (!image_->HasHeader()) return;
    // Made first and so ended last: a close asked for meanwhile comes once
    // the window is back as it was.
    StoppableWork work(*optimizeButton_);
    const QString sizeLine = newSizeLabel_->text();
    ImageSnapshot before(*image_);
    const QString caption = optimizeButton_->text();
    optimizeButton_->setText("Cancel");
    const bool done = OptimizeBesideWindow(work);
    optimizeButton_->setText(caption);
    optimizeButton_->setEnabled(true);
    if (!done) {
        before.Restore(*image_);
        FillChunkList();
        newSizeLabel_->setText(sizeLine);
        return;
    }
    ShowOptions(*image_);
    TestSize();
}

void MainForm::EncodeBesideWindow(const std::function<void()>& encode) {
    const QString line = newSizeLabel_->text();
    newSizeLabel_->setText(ProgressText(kTrialCount));
    RunBusy(encode);
    newSizeLabel_->setText(line);
}

bool MainForm::OptimizeBesideWindow(StoppableWork& work) {
    newSizeLabel_->setText(ProgressText(0));
    // The search reports from its own thread; the label is set on this one.
    // Reports still queued when the search is over die with their receiver.
    QObject progressReceiver;
    int shown = 0;
    const auto searched = work.Run([&](const StopRequest& stop) {
        const SearchProgress progress = [&](int index) {
            stop.StopHereIfAsked();
            QMetaObject::invokeMethod(
                &progressReceiver,
                [this, &shown, index] {
                    if (index <= shown) return;
                    shown = index;
                    newSizeLabel_->setText(ProgressText(index));
                },
                Qt::QueuedConnection);
        };
        ApplyAutomaticModePlan(*image_, progress);
    });
    if (!searched) return false;
    // The plan strips and reorders the chunks: the list shows what will be written.
    FillChunkList();
    // The final size at level 9 takes longer than the whole search on large
    // pictures; it is measured beside the window too, for the test that follows.
    newSizeLabel_->setText(ProgressText(kTrialCount));
    int64_t size = 0;
    if (!work.Run([&](const StopRequest& stop) { size = EncodedSize(*image_, stop); }))
        return false;
    measuredSize_.Remember(*image_, size);
    return true;
}

}  // namespace tavlo
