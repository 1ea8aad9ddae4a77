#pragma once

#include <QColor>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/window/file_dialog.h"
#include "app/window/image_view.h"
#include "app/window/measured_size.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tavlo {

class CanvasWidget;
class ChunkListBox;
class ImageScroller;
class Dialogs;
class LevelBar;
class LevelEdit;
class ManyFilesWindow;
class PngImage;
class StoppableWork;

// The main window. It owns the one image of the run, the pictures of the
// image view and the file dialog; its handlers live in the files named after
// what they do (opening, saving, options, chunk list, image view, about).
class MainForm : public QWidget {
    Q_OBJECT

  public:
    explicit MainForm(Dialogs& dialogs);
    ~MainForm() override;

    // Start-up: pictures, disabled image controls, settings, then the image
    // named as the first argument after the program's own name.
    void InitMainWindow(const QStringList& arguments);
    void EnableImageControls(bool enabled);

    // Opening.
    void LoadImage(const QString& path);

    // Saving and the size report.
    void SaveImage(const QString& path);
    void ShowOriginalSize();
    void ShowNewSize();
    // After a load: no new size yet, and the indicator has the panel colour.
    void ClearNewSize();
    void ReadSettings();

    // Encoding options and the search.
    void ApplyOptions(PngImage& image) const;
    void TestSize();
    void AutoTest();
    void Optimize();

    // The chunk list panel.
    void FillChunkList();

    // The image view.
    void ShowImage();

    PngImage& Image() { return *image_; }
    const QString& CurrentFileName() const { return currentFileName_; }
    const QString& InitialDir() const { return initialDir_; }
    int64_t OriginalSize() const { return originalSize_; }
    int64_t NewSize() const { return newSize_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void BuildWindow();
    void BuildControls();
    void BuildInfoArea();
    void BuildButtons();
    void BuildOptionGroups();
    void BuildChunksGroup();
    void BuildImageView();
    void BindEvents();
    void HandleCommandLine(const QStringList& arguments);
    void ShowError(const QString& text);
    void ColourSizeIndicator(const QColor& colour);

    void OpenClicked();
    void OpenFile(const QString& path);
    // One file dropped opens as Open opens it; more, or a folder, go to the many-files window.
    void OpenDropped(const QStringList& paths);
    void ShowManyFiles(const QStringList& paths);
    void SaveClicked();
    bool MayReplace(const QString& path);
    // The questions before a save: true when it may go on.
    bool MayLosePicture(const std::vector<uint8_t>& file);
    bool MayGrow(const QString& path, int64_t newSize);
    void ShowSavedSize(const QString& path);
    void SaveAsClicked();
    void AutoCheckClicked();
    void LevelBarPressed(int level);
    void LevelBarDragged(int level);
    void LevelEditChanged(const QString& text);
    void LevelEditWheeled(int delta);
    int SelectedChunkIndex() const;
    void ChunkSelectionChanged();
    void DeleteChunk();
    void RemoveChunkEntry(int index);
    // The other way round from ApplyOptions: the controls show the image's settings.
    void ShowOptions(const PngImage& image);
    // The search and the final encoding; false when the user stopped them.
    bool OptimizeBesideWindow(StoppableWork& work);
    // Runs an encoding of the picture beside the window, which keeps painting
    // and shows the encoding stage in the size line meanwhile.
    void EncodeBesideWindow(const std::function<void()>& encode);
    void PreparePictures();
    void ShowLimitations();
    void OpenMailLink();

    Dialogs& dialogs_;
    FileDialog fileDialog_;
    std::unique_ptr<PngImage> image_;
    Pictures pictures_;
    MeasuredSize measuredSize_;
    QString currentFileName_;
    // The PNG file the picture was read from; empty after a GIF or BMP file.
    QString openedPng_;
    // The files opened or written in this run: Save replaces them without asking.
    QSet<QString> filesOfTheUser_;
    // The many-files window while it is open: later drops of many files join it.
    QPointer<ManyFilesWindow> manyFiles_;
    QString initialDir_;
    int64_t originalSize_ = 0;
    int64_t newSize_ = 0;

    QFrame* leftPanel_ = nullptr;
    QWidget* logoPanel_ = nullptr;
    CanvasWidget* logoBox_ = nullptr;
    QLabel* noticeLabel_ = nullptr;
    QLabel* fileLabel_ = nullptr;
    QLabel* propertiesLabel_ = nullptr;
    QLabel* originalSizeLabel_ = nullptr;
    QLabel* newSizeLabel_ = nullptr;
    QPushButton* helpButton_ = nullptr;
    QFrame* sizeIndicator_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* mailButton_ = nullptr;
    QPushButton* saveAsButton_ = nullptr;
    QPushButton* optimizeButton_ = nullptr;
    QPushButton* testButton_ = nullptr;
    QCheckBox* autoCheck_ = nullptr;
    QGroupBox* filtersGroup_ = nullptr;
    QCheckBox* upCheck_ = nullptr;
    QCheckBox* subCheck_ = nullptr;
    QCheckBox* averageCheck_ = nullptr;
    QCheckBox* paethCheck_ = nullptr;
    QGroupBox* levelGroup_ = nullptr;
    LevelBar* levelBar_ = nullptr;
    LevelEdit* levelEdit_ = nullptr;
    QGroupBox* interlaceGroup_ = nullptr;
    QRadioButton* noInterlaceRadio_ = nullptr;
    QRadioButton* adam7Radio_ = nullptr;
    QGroupBox* chunksGroup_ = nullptr;
    ChunkListBox* chunkList_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    ImageScroller* imageScroller_ = nullptr;
    CanvasWidget* imagePanel_ = nullptr;
};

// Builds the window with all its controls and runs its start-up.
std::unique_ptr<MainForm> NewMainForm(Dialogs& dialogs, const QStringList& arguments);

}  // namespace tavlo
