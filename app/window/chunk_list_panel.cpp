// The chunk list: the chunks in the order they will be written, and removal
// of the ones the picture does not need.
#include <QPushButton>
#include <QSignalBlocker>

#include "app/window/chunk_list_box.h"
#include "app/window/main_form.h"
#include "png/png_image.h"
#include "png/shrink/sixteen_sets/chunk_policy.h"

namespace tavlo {

void MainForm::FillChunkList() {
    // Changes made by the program are not selection changes by the user.
    QSignalBlocker blocker(chunkList_);
    chunkList_->clear();
    for (const auto& chunk : image_->Chunks)
        chunkList_->addItem(QString::fromStdString(chunk->Name));
    // Nothing is selected in the new list, so nothing may be deleted.
    deleteButton_->setEnabled(false);
}

int MainForm::SelectedChunkIndex() const {
    QList<QListWidgetItem*> selected = chunkList_->selectedItems();
    return selected.isEmpty() ? -1 : chunkList_->row(selected.first());
}

void MainForm::ChunkSelectionChanged() {
    int index = SelectedChunkIndex();
    bool removable = index >= 0 && size_t(index) < image_->Chunks.size() &&
                     !IsProtectedChunk(image_->Chunks[size_t(index)]->Name);
    deleteButton_->setEnabled(removable);
}

void MainForm::DeleteChunk() {
    int index = SelectedChunkIndex();
    if (index < 0 || size_t(index) >= image_->Chunks.size()) return;
    if (IsProtectedChunk(image_->Chunks[size_t(index)]->Name)) return;
    image_->Chunks.erase(image_->Chunks.begin() + index);
    RemoveChunkEntry(index);
    deleteButton_->setEnabled(false);
    AutoTest();
}

void MainForm::RemoveChunkEntry(int index) {
    QSignalBlocker blocker(chunkList_);
    delete chunkList_->takeItem(index);
    chunkList_->clearSelection();
}

}  // namespace tavlo
