#pragma once

#include <QStringList>
#include <QWidget>

#include "app/many_files/many_files_choices.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace tavlo {

class FileTableModel;
class ManyFilesRun;

// The window for many files at once: the files and how far each got, the
// choices for their rewrite, Start and Cancel. Files and folders dropped on
// it join the list, and the run when one goes on.
class ManyFilesWindow : public QWidget {
    Q_OBJECT

  public:
    explicit ManyFilesWindow(QWidget* parent = nullptr);
    ~ManyFilesWindow() override;

    // Lists the files the paths name; a folder with all its subfolders.
    void AddPaths(const QStringList& paths);
    const ManyFilesRun& Run() const { return *run_; }

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QWidget* BuildChoices();
    QWidget* BuildFooter();
    void BuildTable();
    void ShowChoices(const ManyFilesChoices& choices);
    ManyFilesChoices ChosenChoices() const;
    void StartClicked();
    void ShowProgress();
    QString StatusText() const;
    QString TotalText() const;

    ManyFilesRun* run_ = nullptr;
    FileTableModel* model_ = nullptr;
    QComboBox* effortBox_ = nullptr;
    QComboBox* metadataBox_ = nullptr;
    QCheckBox* zopfliCheck_ = nullptr;
    QCheckBox* interlaceCheck_ = nullptr;
    QCheckBox* makePngsCheck_ = nullptr;
    QWidget* choices_ = nullptr;
    QTableView* table_ = nullptr;
    QLabel* totalLabel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

// The title for a window that holds count files: "Tavlo — 16 files".
QString ManyFilesTitle(size_t count);

}  // namespace tavlo
