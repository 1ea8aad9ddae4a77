// The encoding options, the size test and the search for the best filters.
#include "app/window/options.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "app/optimize/filter_search.h"
#include "app/window/level_bar.h"
#include "app/window/level_edit.h"
#include "app/window/main_form.h"
#include "platform/memory_stream.h"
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
    CountingStream stream;
    image_->SaveToStream(stream);
    newSize_ = int64_t(stream.Size());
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
    // The search blocks the window; the label is repainted at once so the
    // progress shows while no events are handled.
    int best = FilterSearch(*image_, [this](int index) {
        newSizeLabel_->setText(ProgressText(index));
        newSizeLabel_->repaint();
    });
    upCheck_->setChecked(best & 1);
    subCheck_->setChecked(best & 2);
    averageCheck_->setChecked(best & 4);
    paethCheck_->setChecked(best & 8);
    levelEdit_->setText(QString::number(kMaxLevel));
    levelBar_->SetLevel(kMaxLevel);
    noInterlaceRadio_->setChecked(true);
    TestSize();
}

}  // namespace tavlo
