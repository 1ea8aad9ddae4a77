// The encoding options, the size test and the search for the best filters.
#include "app/window/options.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "app/optimize/filter_search.h"
#include "app/window/busy_work.h"
#include "app/window/level_bar.h"
#include "app/window/level_edit.h"
#include "app/window/main_form.h"
#include "png/png_image.h"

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
        size = EncodedSize(*image_);
        measuredSize_.Remember(*image_, *size);
    }
    newSize_ = *size;
    ShowNewSize();
}

void MainForm::AutoTest() {
    if (autoCheck_->isChecked()) TestSize();
}

void MainForm::AutoCheckClicked() { testButton_->setEnabled(!autoCheck_->isChecked()); }

void MainForm::Optimize() {
    if (!image_->HasHeader()) return;
    RemoveNonKeptChunkEntries();
    StripChunks(*image_);
    int best = SearchBesideWindow();
    // The final size at level 9 takes longer than the whole search on large
    // pictures; it is measured beside the window too, for the test below.
    newSizeLabel_->setText(ProgressText(kTrialCount));
    TrialFilterSet(best, *image_);
    image_->CompressionLevel = uint8_t(kMaxLevel);
    image_->InterlaceMethod = 0;
    int64_t size = 0;
    RunBusy([&] { size = EncodedSize(*image_); });
    measuredSize_.Remember(*image_, size);

    upCheck_->setChecked(best & 1);
    subCheck_->setChecked(best & 2);
    averageCheck_->setChecked(best & 4);
    paethCheck_->setChecked(best & 8);
    // Before the level: with "Auto" ticked the level's change runs a test,
    // which then finds the settings just measured.
    noInterlaceRadio_->setChecked(true);
    levelEdit_->setText(QString::number(kMaxLevel));
    levelBar_->SetLevel(kMaxLevel);
    TestSize();
}

int MainForm::SearchBesideWindow() {
    newSizeLabel_->setText(ProgressText(0));
    // The search reports from its own thread; the label is set on this one.
    // Reports still queued when the search is over die with their receiver.
    QObject progressReceiver;
    int shown = 0;
    const SearchProgress progress = [&](int index) {
        QMetaObject::invokeMethod(
            &progressReceiver,
            [this, &shown, index] {
                if (index <= shown) return;
                shown = index;
                newSizeLabel_->setText(ProgressText(index));
            },
            Qt::QueuedConnection);
    };
    int best = 0;
    RunBusy([&] { best = FilterSearch(*image_, progress); });
    return best;
}

}  // namespace tavlo
