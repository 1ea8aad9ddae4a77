#pragma once

#include <QStringList>
#include <QWidget>
#include <string>
#include <vector>

#include "app/many_files/many_files_choices.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QSortFilterProxyModel;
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

  signals:
    // A run went through to its end (not cancelled): what the desktop's
    // notification says of it.
    void RunEnded(const QString& summary, const QString& body);

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Another font or style sizes the table again.
    void changeEvent(QEvent* event) override;
    // Enter starts, Escape cancels a run or closes an idle window.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QWidget* BuildChoices();
    QWidget* BuildKeepOriginals();
    QMenu* MenuFor(const std::vector<size_t>& rows);
    std::vector<size_t> SelectedRows() const;
    void AddFilesClicked();
    void RemoveSelected();
    void ChoicesChanged();
    void KeepOriginalsChosen(int index);
    void ShowKeepOriginals();
    void ShowNotice();
    QWidget* BuildFooter();
    void BuildTable();
    // The rows and the columns sized for the font and style in use.
    void FitToFont();
    void ShowChoices(const ManyFilesChoices& choices);
    ManyFilesChoices ChosenChoices() const;
    void StartClicked();
    void CancelClicked();
    void RunFinished();
    bool AskToCancelAndClose();
    void ShowProgress();
    QString StatusText() const;
    QString TotalText() const;

    ManyFilesRun* run_ = nullptr;
    FileTableModel* model_ = nullptr;
    // The table's view of the model, sorted by the column the user clicked.
    QSortFilterProxyModel* sorted_ = nullptr;
    QComboBox* effortBox_ = nullptr;
    QComboBox* metadataBox_ = nullptr;
    QCheckBox* zopfliCheck_ = nullptr;
    QCheckBox* interlaceCheck_ = nullptr;
    QCheckBox* makePngsCheck_ = nullptr;
    QComboBox* keepOriginalsBox_ = nullptr;
    // Where the results go while the originals are kept; empty: in place.
    std::string outFolder_;
    bool originalsToTrash_ = false;
    QLabel* noticeLabel_ = nullptr;
    QWidget* choices_ = nullptr;
    QTableView* table_ = nullptr;
    QLabel* totalLabel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* removeButton_ = nullptr;
    // The folders of the last paths added that hold no picture.
    QString emptyFoldersNote_;
};

// How to reach the window from the file managers, for its "?" button.
QString FileManagersHelp();

// The title for a window that holds count files: "Tavlo — 16 files".
QString ManyFilesTitle(size_t count);

}  // namespace tavlo
