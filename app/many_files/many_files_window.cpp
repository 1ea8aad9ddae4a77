/*
 * Builds the many-files window: rows of choices, a sortable table over FileTableModel, and a
 * footer with the totals, the status, a progress bar and Start and Cancel. Drops, the add dialog,
 * the row menu and keys all go to the ManyFilesRun, whose signals call ShowProgress to refresh the
 * title, bar, texts and which controls are enabled. Choices are loaded from QSettings when the
 * window is made and saved at each Start; a change of choice while idle puts every finished row
 * back to waiting. Closing during a run cancels it, and the window is then deleted only when the
 * run finishes.
 */
#include "app/many_files/many_files_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "app/many_files/dropped_paths.h"
#include "app/many_files/file_table_model.h"
#include "app/many_files/many_files_run.h"
#include "app/many_files/run_notification.h"
#include "app/many_files/size_text.h"

namespace tavlo {

namespace {

// Where the choices are remembered between runs.
const char* const kOrganisation = "Tavlo";
// The organisation and application names under which QSettings keeps the choices, both when
// loading and when saving.
const char* const kApplication = "Tavlo";

// Width and height in pixels at the first show.
const QSize kStartSize(860, 480);
// Room for a typical file name, in characters of the font in use.
const int kFileColumnCharacters = 36;

QComboBox* NewComboBox(const char* name, const QStringList& items) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    // Never narrower than its longest item, in whatever font the desktop
    // hands it later: the window grows instead.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Minimum lets the box grow past its hint but never shrink below it; its height stays fixed.
    box->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    box->addItems(items);
    return box;
}

QCheckBox* NewCheckBox(const char* name, const QString& caption, const QString& tip) {
    auto* check = new QCheckBox(caption);
    check->setObjectName(name);
    check->setToolTip(tip);
    return check;
}

// A caption in front of a control, which Alt with its letter reaches.
QLabel* CaptionFor(QWidget* control, const QString& caption) {
    auto* label = new QLabel(caption);
    // With the buddy set, the caption's & letter moves focus to the control.
    label->setBuddy(control);
    return label;
}

}  // namespace

// The text of the "?" button's message box.
QString FileManagersHelp() {
    return "Drop files and folders on this window, or choose \"Make smaller with Tavlo\" in a "
           "file manager: Dolphin and the desktop's menu offer it as it is. Nautilus runs only "
           "the scripts in each user's own folder; to get it there, run once:\n\n"
           "mkdir -p ~/.local/share/nautilus/scripts\n"
           "ln -s \"/usr/share/tavlo/nautilus-scripts/Make smaller with Tavlo\" "
           "~/.local/share/nautilus/scripts/";
}

// 1 gives "Tavlo — 1 file", 3 gives "Tavlo — 3 files".
QString ManyFilesTitle(size_t count) {
    return QString("Tavlo — %1 %2").arg(count).arg(count == 1 ? "file" : "files");
}

ManyFilesWindow::ManyFilesWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), run_(new ManyFilesRun(this)) {
    // Qt::Window makes this a top-level window even when it has a parent.
    setObjectName("ManyFilesWindow");
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildChoices());
    layout->addWidget(BuildKeepOriginals());
    // The table is made after the run exists, since its model reads the run's rows.
    BuildTable();
    layout->addWidget(table_, 1);
    layout->addWidget(BuildFooter());
    resize(kStartSize);
    QSettings settings(kOrganisation, kApplication);
    // The loaded choices are shown before the change signals are connected, so loading them
    // requeues nothing.
    ShowChoices(LoadChoices(settings));
    for (QComboBox* box : {effortBox_, metadataBox_, keepOriginalsBox_})
        connect(box, &QComboBox::currentIndexChanged, this, &ManyFilesWindow::ChoicesChanged);
    for (QCheckBox* check : {zopfliCheck_, interlaceCheck_, makePngsCheck_})
        connect(check, &QCheckBox::toggled, this, &ManyFilesWindow::ChoicesChanged);
    // activated comes on every pick, even of the current item, so choosing the folder item again
    // opens the dialog again.
    connect(keepOriginalsBox_, &QComboBox::activated, this, &ManyFilesWindow::KeepOriginalsChosen);
    // Needs noticeLabel_, which BuildFooter has already made.
    ShowNotice();
    connect(run_, &ManyFilesRun::RowsAdded, this, &ManyFilesWindow::ShowProgress);
    connect(run_, &ManyFilesRun::RowChanged, this, &ManyFilesWindow::ShowProgress);
    connect(run_, &ManyFilesRun::Finished, this, &ManyFilesWindow::RunFinished);
    // Every RunEnded goes to the desktop notification.
    connect(this, &ManyFilesWindow::RunEnded, this, &NotifyDesktop);
    // Shows the empty list's title, bar and buttons before any file is added.
    ShowProgress();
}

// The run, a child, waits in its own destructor for the files in work.
ManyFilesWindow::~ManyFilesWindow() = default;

QWidget* ManyFilesWindow::BuildChoices() {
    // One container for the whole row, so ShowProgress can disable every choice at once during a
    // run.
    choices_ = new QWidget;
    choices_->setObjectName("Choices");
    // The index is the effort less one, as ShowChoices and ChosenChoices convert it.
    effortBox_ = NewComboBox("EffortBox", {"1 (quick)", "2 (balanced)", "3 (thorough)"});
    effortBox_->setToolTip("1 is quick, 2 the balance, 3 tries everything Tavlo knows");
    // ShowChoices and ChosenChoices turn the index straight into MetadataPolicy and back, so this
    // order has to match the enum's values.
    metadataBox_ = NewComboBox(
        "MetadataBox",
        {NameOf(MetadataPolicy::Safe), NameOf(MetadataPolicy::All), NameOf(MetadataPolicy::None)});
    metadataBox_->setToolTip(
        "safe keeps the chunks that change how the picture looks, all strips them too, none "
        "keeps every chunk");
    zopfliCheck_ = NewCheckBox("ZopfliCheck", "&Zopfli", "slower, a few per cent smaller");
    interlaceCheck_ =
        NewCheckBox("InterlaceCheck", "&Keep interlace", "an interlaced picture stays interlaced");
    makePngsCheck_ = NewCheckBox("MakePngsCheck", "&GIF and BMP become PNG files",
                                 "a GIF or BMP file gets a PNG file beside it; the file stays");
    auto* row = new QHBoxLayout(choices_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(CaptionFor(effortBox_, "&Effort:"));
    row->addWidget(effortBox_);
    row->addSpacing(12);
    row->addWidget(CaptionFor(metadataBox_, "Strip &metadata:"));
    row->addWidget(metadataBox_);
    row->addSpacing(12);
    for (QCheckBox* check : {zopfliCheck_, interlaceCheck_, makePngsCheck_}) row->addWidget(check);
    row->addStretch(1);
    return choices_;
}

// The originals are replaced, kept where they are while the results go
// into a folder the user picks, or replaced with a copy in the trash.
QWidget* ManyFilesWindow::BuildKeepOriginals() {
    auto* row = new QWidget;
    // The indexes 0, 1 and 2 of these items are what KeepOriginalsChosen and ShowKeepOriginals
    // test.
    keepOriginalsBox_ = NewComboBox(
        "KeepOriginalsBox",
        {"no, replace them", "yes, results into a folder…", "yes, originals into the trash"});
    keepOriginalsBox_->setToolTip(
        "the smaller files go into a folder of your choice and the originals stay as they are, "
        "or the originals that smaller files replace go to the trash");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CaptionFor(keepOriginalsBox_, "Keep &originals:"));
    layout->addWidget(keepOriginalsBox_);
    layout->addStretch(1);
    addButton_ = new QPushButton("&Add files…");
    addButton_->setObjectName("AddButton");
    removeButton_ = new QPushButton("&Remove");
    removeButton_->setObjectName("RemoveButton");
    removeButton_->setToolTip("takes the selected files off the list (Delete); the files stay");
    connect(addButton_, &QPushButton::clicked, this, &ManyFilesWindow::AddFilesClicked);
    connect(removeButton_, &QPushButton::clicked, this, &ManyFilesWindow::RemoveSelected);
    auto* help = new QPushButton("?");
    help->setObjectName("HelpButton");
    help->setToolTip("how to reach this window from a file manager");
    // Four widths of "?" in the button's font.
    help->setFixedWidth(help->fontMetrics().horizontalAdvance("?") * 4);
    connect(help, &QPushButton::clicked, this,
            [this] { QMessageBox::information(this, "Tavlo", FileManagersHelp()); });
    layout->addWidget(addButton_);
    layout->addWidget(removeButton_);
    layout->addWidget(help);
    return row;
}

void ManyFilesWindow::AddFilesClicked() {
    QFileDialog dialog(this, "Add files");
    dialog.setObjectName("AddFilesDialog");
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Both cases are listed, since a file system may tell upper from lower case.
    dialog.setNameFilter("PNG, GIF and BMP files (*.png *.PNG *.gif *.GIF *.bmp *.BMP)");
    if (dialog.exec() == QDialog::Accepted) AddPaths(dialog.selectedFiles());
}

std::vector<size_t> ManyFilesWindow::SelectedRows() const {
    std::vector<size_t> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        rows.push_back(size_t(sorted_->mapToSource(index).row()));
    return rows;
}

void ManyFilesWindow::RemoveSelected() {
    run_->Remove(SelectedRows());
    ShowProgress();
}

// Other choices make every finished file worth another run; the records of
// work done pass over those that are as small as the choices can make them.
void ManyFilesWindow::ChoicesChanged() {
    // The notice follows the choices even during a run.
    ShowNotice();
    // While running, the choices are disabled anyway and the rows are left as they are.
    if (run_->Running()) return;
    // Every index: Requeue leaves waiting rows and rows in work as they are.
    std::vector<size_t> all(run_->Rows().size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    run_->Requeue(all);
    ShowProgress();
}

// What can be done with the rows under the mouse: open their folder, try a
// failed file again, take them off the list.
QMenu* ManyFilesWindow::MenuFor(const std::vector<size_t>& rows) {
    auto* menu = new QMenu(this);
    menu->setObjectName("RowMenu");
    // The menu is deleted once it closes, so each right-click makes a new one.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Needs at least one row; the folder shown is that of the first one only.
    const FileRow& first = run_->Rows()[rows.front()];
    const QString folder = QFileInfo(QString::fromStdString(first.File.Path)).absolutePath();
    menu->addAction("Show in folder",
                    [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
    // The indexes are copied when the menu is made; Requeue skips those that are no longer valid.
    QAction* again = menu->addAction("Try again", this, [this, chosen = rows] {
        run_->Requeue(chosen);
        ShowProgress();
    });
    // The item is offered only when a failed row is among them, but Requeue puts back every
    // finished row of the choice.
    again->setEnabled(std::any_of(rows.begin(), rows.end(), [this](size_t row) {
        return run_->Rows()[row].State == FileState::Failed;
    }));
    menu->addAction("Remove", this, [this, chosen = rows] {
        run_->Remove(chosen);
        ShowProgress();
    });
    return menu;
}

void ManyFilesWindow::KeepOriginalsChosen(int index) {
    // Index 1 asks for the folder, starting in the current one; a cancelled dialog leaves
    // outFolder_ as it was.
    if (index == 1) {
        QFileDialog dialog(this, "Folder for the smaller files",
                           QString::fromStdString(outFolder_));
        dialog.setObjectName("OutFolderDialog");
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            outFolder_ = dialog.selectedFiles()[0].toStdString();
        }
    } else {
        // Replacing and trash both write into the file's own folder, so any folder is forgotten.
        outFolder_.clear();
    }
    // Trash only for index 2, the third item.
    originalsToTrash_ = index == 2;
    // Shows the state rather than the pick: a cancelled folder dialog with no folder yet sends the
    // box back to "no, replace them".
    ShowKeepOriginals();
    ShowNotice();
}

void ManyFilesWindow::ShowNotice() {
    noticeLabel_->setText(RunNotice(ChosenChoices()));
}

void ManyFilesWindow::BuildTable() {
    model_ = new FileTableModel(*run_, this);
    table_ = new QTableView;
    table_->setObjectName("FileTable");
    sorted_ = new QSortFilterProxyModel(this);
    sorted_->setSourceModel(model_);
    // The proxy sorts by the model's own sort role instead of the shown text.
    sorted_->setSortRole(FileTableModel::SortRole);
    table_->setModel(sorted_);
    // In the order the files came until a header is clicked.
    table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table_->setSortingEnabled(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setWordWrap(false);
    // Tab moves on to the choices and the buttons, not from cell to cell.
    table_->setTabKeyNavigation(false);
    // A long name keeps its start and its extension.
    table_->setTextElideMode(Qt::ElideMiddle);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table_, &QTableView::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = table_->indexAt(at);
        if (!index.isValid()) return;
        // A right-click on an unselected row selects only that row; on a selected one the
        // selection stays.
        if (!table_->selectionModel()->isRowSelected(index.row(), {}))
            table_->selectRow(index.row());
        MenuFor(SelectedRows())->popup(table_->viewport()->mapToGlobal(at));
    });
    table_->verticalHeader()->hide();
    // Widths are set before the last column is made to stretch.
    FitToFont();
    table_->horizontalHeader()->setStretchLastSection(true);
}

void ManyFilesWindow::FitToFont() {
    // Six pixels over the font's height per row.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    // Fixed widths that fit the longest entry of each column: columns that
    // followed their contents would jump while the files finish. The header's
    // own hint holds its caption and sort mark in the style and font in use.
    QHeaderView* header = table_->horizontalHeader();
    // The focus frame's margin plus one, on both sides: a margin of 2 gives 6 pixels.
    const int cellMargins =
        2 * (table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table_) + 1);
    // Each column gets the wider of its header's hint and its longest text.
    const auto fit = [&](int column, const QString& longest) {
        header->resizeSection(
            column, std::max(header->sectionSizeHint(column),
                             table_->fontMetrics().horizontalAdvance(longest) + cellMargins));
    };
    // 36 average characters for the file name, half that for the folder.
    const int fileColumnWidth = table_->fontMetrics().averageCharWidth() * kFileColumnCharacters;
    header->resizeSection(FileTableModel::FileColumn, fileColumnWidth);
    header->resizeSection(FileTableModel::FolderColumn, fileColumnWidth / 2);
    // Sample texts as wide as the widest sizes these columns are given room for.
    fit(FileTableModel::BeforeColumn, "999,999,999");
    fit(FileTableModel::AfterColumn, "999,999,999");
    fit(FileTableModel::SavingColumn, "100.0 %");
    // The longest of the state words.
    fit(FileTableModel::StateColumn, StateText(FileState::AlreadySmallest));
}

void ManyFilesWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    const bool restyled =
        event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange;
    // The table is made in the constructor, after changes the constructor may cause.
    if (restyled && table_) FitToFont();
}

QWidget* ManyFilesWindow::BuildFooter() {
    auto* footer = new QWidget;
    totalLabel_ = new QLabel;
    totalLabel_->setObjectName("TotalLabel");
    statusLabel_ = new QLabel;
    statusLabel_->setObjectName("StatusLabel");
    noticeLabel_ = new QLabel;
    noticeLabel_->setObjectName("NoticeLabel");
    noticeLabel_->setWordWrap(true);
    progressBar_ = new QProgressBar;
    progressBar_->setObjectName("ProgressBar");
    // Qt puts the value and the maximum in place of %v and %m.
    progressBar_->setFormat("%v of %m files");
    startButton_ = new QPushButton("&Start");
    startButton_->setObjectName("StartButton");
    cancelButton_ = new QPushButton("&Cancel");
    cancelButton_->setObjectName("CancelButton");
    connect(startButton_, &QPushButton::clicked, this, &ManyFilesWindow::StartClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &ManyFilesWindow::CancelClicked);
    auto* grid = new QVBoxLayout(footer);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QHBoxLayout;
    texts->addWidget(totalLabel_, 1);
    texts->addWidget(statusLabel_);
    auto* controls = new QHBoxLayout;
    controls->addWidget(progressBar_, 1);
    controls->addWidget(startButton_);
    controls->addWidget(cancelButton_);
    grid->addLayout(texts);
    grid->addWidget(noticeLabel_);
    grid->addLayout(controls);
    return footer;
}

void ManyFilesWindow::ShowChoices(const ManyFilesChoices& choices) {
    // Effort 1 to 3 shows as index 0 to 2.
    effortBox_->setCurrentIndex(choices.Shrink.Effort - 1);
    metadataBox_->setCurrentIndex(int(choices.Shrink.Strip));
    zopfliCheck_->setChecked(choices.Shrink.Zopfli);
    interlaceCheck_->setChecked(choices.Shrink.KeepInterlace);
    makePngsCheck_->setChecked(choices.MakePngs);
    outFolder_ = choices.OutFolder;
    originalsToTrash_ = choices.OriginalsToTrash;
    ShowKeepOriginals();
}

void ManyFilesWindow::ShowKeepOriginals() {
    // Trash comes before a folder; a remembered folder shows as index 1, none as index 0.
    keepOriginalsBox_->setCurrentIndex(originalsToTrash_ ? 2 : outFolder_.empty() ? 0 : 1);
}

ManyFilesChoices ManyFilesWindow::ChosenChoices() const {
    // The inverse of ShowChoices, read back from the controls.
    ManyFilesChoices choices;
    choices.Shrink.Effort = effortBox_->currentIndex() + 1;
    choices.Shrink.Strip = MetadataPolicy(metadataBox_->currentIndex());
    choices.Shrink.Zopfli = zopfliCheck_->isChecked();
    choices.Shrink.KeepInterlace = interlaceCheck_->isChecked();
    choices.MakePngs = makePngsCheck_->isChecked();
    choices.OutFolder = outFolder_;
    choices.OriginalsToTrash = originalsToTrash_;
    return choices;
}

void ManyFilesWindow::AddPaths(const QStringList& paths) {
    std::vector<InputFile> files;
    QStringList emptyFolders;
    for (const QString& path : paths) {
        // One path at a time, so a folder with no matching files can be told apart from the
        // others.
        const std::vector<InputFile> named = FilesNamed({path});
        // Only folders count; a plain file that gives no input adds nothing to the note.
        if (named.empty() && QFileInfo(path).isDir()) emptyFolders << path;
        files.insert(files.end(), named.begin(), named.end());
    }
    // Each add replaces the note, and clears it when every folder gave files.
    emptyFoldersNote_ = emptyFolders.isEmpty()
                            ? QString()
                            : "no PNG, GIF or BMP files in " + emptyFolders.join(", ");
    run_->Add(files);
    ShowProgress();
}

void ManyFilesWindow::StartClicked() {
    const ManyFilesChoices choices = ChosenChoices();
    QSettings settings(kOrganisation, kApplication);
    // Saved before Start, so the next window begins with the choices of this run.
    SaveChoices(settings, choices);
    // Cleared so the status line shows the run rather than an old note.
    emptyFoldersNote_.clear();
    run_->Start(choices);
    ShowProgress();
}

void ManyFilesWindow::CancelClicked() {
    run_->Cancel();
    ShowProgress();
}

void ManyFilesWindow::RunFinished() {
    ShowProgress();
    // A cancelled run ends with no desktop notification.
    if (!run_->Cancelled()) emit RunEnded("Tavlo: " + StatusText(), TotalText());
}

void ManyFilesWindow::ShowProgress() {
    const size_t count = run_->Rows().size();
    // Files not yet finished, so finished ones include skipped and failed files.
    const size_t open = run_->CountIn(FileState::Waiting) + run_->CountIn(FileState::Working);
    // With 10 rows, 3 waiting and 2 in work the title reads "Tavlo — 5 of 10 files".
    setWindowTitle(run_->Running() ? QString("Tavlo — %1 of %2 files").arg(count - open).arg(count)
                                   : ManyFilesTitle(count));
    // An empty range would show a busy bar, as if something were under way.
    progressBar_->setRange(0, int(std::max<size_t>(count, 1)));
    progressBar_->setValue(int(count - open));
    progressBar_->setFormat(count == 0 ? "no files" : "%v of %m files");
    totalLabel_->setText(TotalText());
    statusLabel_->setText(StatusText());
    choices_->setEnabled(!run_->Running());
    keepOriginalsBox_->setEnabled(!run_->Running());
    // Start only when idle and something waits.
    startButton_->setEnabled(!run_->Running() && run_->CountIn(FileState::Waiting) > 0);
    // Cancel only once per run.
    cancelButton_->setEnabled(run_->Running() && !run_->Cancelled());
}

QString ManyFilesWindow::StatusText() const {
    // The note on empty folders hides every other status until the next add or Start.
    if (!emptyFoldersNote_.isEmpty()) return emptyFoldersNote_;
    const size_t failed = run_->CountIn(FileState::Failed);
    const QString failures = failed > 0 ? QString(", %1 failed").arg(failed) : QString();
    // After a cancel, only the files in work are left to finish.
    if (run_->Running() && run_->Cancelled()) {
        return QString("Cancelled: %1 in work finishing").arg(run_->CountIn(FileState::Working));
    }
    if (run_->Running()) {
        const size_t working = run_->CountIn(FileState::Working);
        return QString("Working on %1 %2").arg(working).arg(working == 1 ? "file" : "files") +
               failures;
    }
    if (run_->CountIn(FileState::Waiting) > 0) {
        return QString("%1 waiting").arg(run_->CountIn(FileState::Waiting)) + failures;
    }
    return "Finished" + failures;
}

QString ManyFilesWindow::TotalText() const {
    const Totals& totals = run_->FinishedTotals();
    QStringList parts;
    // Before is above zero only when some PNG file has a size after.
    if (totals.Before > 0) {
        parts << QString("%1 bytes before, %2 after, saving %3")
                     .arg(BytesText(totals.Before), BytesText(totals.After),
                          SavingText(totals.Before, totals.After));
    }
    if (totals.PngFilesMade > 0) {
        parts << QString("%1 PNG %2 made from GIF and BMP files (%3 bytes)")
                     .arg(totals.PngFilesMade)
                     .arg(totals.PngFilesMade == 1 ? "file" : "files")
                     .arg(BytesText(totals.MadeBytes));
    }
    // Neither part applies before a file finishes, and also when only conversions finished without
    // writing a PNG file.
    if (parts.isEmpty()) return "Total: no file finished yet";
    return "Total: " + parts.join("; ");
}

void ManyFilesWindow::dragEnterEvent(QDragEnterEvent* event) {
    // The drag is taken only when its data holds paths; anything else is left to the default
    // handling.
    if (!DroppedPaths(*event->mimeData()).isEmpty()) AcceptAsCopy(*event);
}

void ManyFilesWindow::dropEvent(QDropEvent* event) {
    // Adds only when the drop was accepted as a copy.
    if (AcceptAsCopy(*event)) AddPaths(DroppedPaths(*event->mimeData()));
}

bool ManyFilesWindow::AskToCancelAndClose() {
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    "Tavlo is still making files smaller. Closing starts no more files; those in "
                    "work are finished whole.",
                    QMessageBox::NoButton, this);
    box.setObjectName("CloseQuestion");
    // The only button that closes; any other way out of the box keeps the window open.
    QPushButton* close = box.addButton("Cancel and close", QMessageBox::DestructiveRole);
    box.setDefaultButton(box.addButton("Keep working", QMessageBox::RejectRole));
    box.exec();
    return box.clickedButton() == close;
}

void ManyFilesWindow::closeEvent(QCloseEvent* event) {
    // Asks only when a run goes on and has not been cancelled; a no keeps the window open and
    // running.
    if (run_->Running() && !run_->Cancelled() && !AskToCancelAndClose()) {
        event->ignore();
        return;
    }
    // Does nothing when no run goes on.
    run_->Cancel();
    // Deleted now, the run would wait on this thread for the files in work,
    // and every other window of the program with it: it goes when they end.
    if (run_->Running() && testAttribute(Qt::WA_DeleteOnClose)) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        // Deleted through the event loop when the run's last file is in.
        connect(run_, &ManyFilesRun::Finished, this, &QObject::deleteLater);
    }
    // Lets the base class accept the close.
    QWidget::closeEvent(event);
}

void ManyFilesWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter starts only when the Start button could be pressed.
            if (startButton_->isEnabled()) StartClicked();
            return;
        case Qt::Key_Delete: RemoveSelected(); return;
        case Qt::Key_Escape:
            // During any run, even one already cancelled, Escape only cancels and never closes.
            if (run_->Running()) {
                CancelClicked();
            } else {
                close();
            }
            return;
        default: QWidget::keyPressEvent(event);
    }
}

}  // namespace tavlo
