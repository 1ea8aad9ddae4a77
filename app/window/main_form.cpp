#include "app/window/main_form.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include "app/window/canvas_widget.h"
#include "app/window/chunk_list_box.h"
#include "app/window/dialogs.h"
#include "app/window/image_scroller.h"
#include "app/window/level_bar.h"
#include "app/window/level_edit.h"
#include "app/window/program_icon.h"
#include "app/window/window_font.h"
#include "platform/path.h"
#include "platform/resources.h"
#include "png/png_image.h"

namespace tavlo {

namespace {

constexpr int kLeftPanelWidth = 281;
const QPoint kWindowPosition(297, 103);
const QSize kClientSize(553, 389);
// The smallest outer size is 396 × 423; the frame the window was designed
// with took 8 pixels of width and 34 of height from it.
const QSize kSmallestClientSize(396 - 8, 423 - 34);

}  // namespace

MainForm::MainForm(Dialogs& dialogs)
    : dialogs_(dialogs), fileDialog_(dialogs), image_(std::make_unique<PngImage>()) {
    BuildWindow();
    BuildControls();
    BindEvents();
}

MainForm::~MainForm() = default;

void MainForm::BuildWindow() {
    setObjectName("MainForm");
    setWindowTitle("Tavlo");
    setWindowIcon(ProgramIcon());
    setFont(WindowFont());
    move(kWindowPosition);
    resize(kClientSize);
    setMinimumSize(kSmallestClientSize);
    setAcceptDrops(true);
}

void MainForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    leftPanel_->setGeometry(0, 0, kLeftPanelWidth, height());
    imageScroller_->setGeometry(kLeftPanelWidth, 0, width() - kLeftPanelWidth, height());
}

void MainForm::BindEvents() {
    connect(openButton_, &QPushButton::clicked, this, &MainForm::OpenClicked);
    connect(saveButton_, &QPushButton::clicked, this, &MainForm::SaveClicked);
    connect(saveAsButton_, &QPushButton::clicked, this, &MainForm::SaveAsClicked);
    connect(mailButton_, &QPushButton::clicked, this, &MainForm::OpenMailLink);
    connect(helpButton_, &QPushButton::clicked, this, &MainForm::ShowLimitations);
    connect(optimizeButton_, &QPushButton::clicked, this, &MainForm::Optimize);
    connect(testButton_, &QPushButton::clicked, this, &MainForm::TestSize);
    connect(autoCheck_, &QCheckBox::clicked, this, &MainForm::AutoCheckClicked);
    for (QAbstractButton* option : std::initializer_list<QAbstractButton*>{
             upCheck_, subCheck_, averageCheck_, paethCheck_, noInterlaceRadio_, adam7Radio_}) {
        connect(option, &QAbstractButton::clicked, this, &MainForm::AutoTest);
    }
    connect(levelBar_, &LevelBar::Pressed, this, &MainForm::LevelBarPressed);
    connect(levelBar_, &LevelBar::Dragged, this, &MainForm::LevelBarDragged);
    connect(levelEdit_, &QLineEdit::textChanged, this, &MainForm::LevelEditChanged);
    connect(levelEdit_, &LevelEdit::Wheeled, this, &MainForm::LevelEditWheeled);
    connect(chunkList_, &QListWidget::itemSelectionChanged, this, &MainForm::ChunkSelectionChanged);
    connect(chunkList_, &ChunkListBox::DeleteRequested, this, &MainForm::DeleteChunk);
    connect(deleteButton_, &QPushButton::clicked, this, &MainForm::DeleteChunk);
}

void MainForm::InitMainWindow(const QStringList& arguments) {
    PreparePictures();
    EnableImageControls(false);
    ReadSettings();
    HandleCommandLine(arguments);
}

void MainForm::HandleCommandLine(const QStringList& arguments) {
    QString path = arguments.value(1);
    if (path.isEmpty()) return;
    if (IsExistingFile(path.toStdString())) {
        OpenFile(path);
    } else {
        dialogs_.ShowMessage(this, windowTitle(), "File " + path + " not found.",
                             MessageIcon::None);
    }
}

void MainForm::EnableImageControls(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             filtersGroup_, upCheck_, subCheck_, averageCheck_, paethCheck_, levelGroup_, levelBar_,
             levelEdit_, interlaceGroup_, noInterlaceRadio_, adam7Radio_, chunksGroup_, chunkList_,
             saveButton_, saveAsButton_, testButton_, autoCheck_, optimizeButton_}) {
        control->setEnabled(enabled);
    }
}

void MainForm::ShowError(const QString& text) {
    dialogs_.ShowMessage(nullptr, "Tavlo", text, MessageIcon::Error);
}

std::unique_ptr<MainForm> NewMainForm(Dialogs& dialogs, const QStringList& arguments) {
    auto form = std::make_unique<MainForm>(dialogs);
    form->InitMainWindow(arguments);
    return form;
}

}  // namespace tavlo
