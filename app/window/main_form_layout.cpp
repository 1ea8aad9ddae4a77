// The controls of the main window, made in the order in which Tab visits them.
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "app/window/about.h"
#include "app/window/bold_label.h"
#include "app/window/canvas_widget.h"
#include "app/window/chunk_list_box.h"
#include "app/window/image_scroller.h"
#include "app/window/level_bar.h"
#include "app/window/level_edit.h"
#include "app/window/main_form.h"

namespace tavlo {

namespace {

const QColor kLogoStripColour(48, 144, 224);
const QColor kNoticeTextColour(48, 64, 96);

template <typename Control>
Control* Place(Control* control, const char* name, int x, int y, int width, int height) {
    control->setObjectName(name);
    control->setGeometry(x, y, width, height);
    return control;
}

void Paint(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

void FillBackground(QWidget* widget, const QColor& colour) {
    Paint(widget, QPalette::Window, colour);
    widget->setAutoFillBackground(true);
}

QLabel* InfoLabel(QWidget* parent, const char* name, int y) {
    return Place(new QLabel(parent), name, 5, y, 249, 17);
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, QRect geometry) {
    return Place(new QPushButton(caption, parent), name, geometry.x(), geometry.y(),
                 geometry.width(), geometry.height());
}

// A frame whose top line runs through the middle of its title, as the
// window was laid out for: the controls inside start 16 pixels down.
QGroupBox* Group(QWidget* parent, const char* name, const char* caption, QRect geometry) {
    auto* group = Place(new QGroupBox(caption, parent), name, geometry.x(), geometry.y(),
                        geometry.width(), geometry.height());
    group->setStyleSheet(
        "QGroupBox { border: 1px solid palette(mid); margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0px 2px; }");
    return group;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* caption, int y) {
    return Place(new QCheckBox(caption, parent), name, 8, y, 113, 17);
}

}  // namespace

void MainForm::BuildControls() {
    leftPanel_ = new QFrame(this);
    leftPanel_->setObjectName("LeftPanel");
    leftPanel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    FillBackground(leftPanel_, palette().color(QPalette::Button));
    BuildInfoArea();
    BuildButtons();
    BuildOptionGroups();
    BuildChunksGroup();
    BuildImageView();
    // The frames' style sheet hands the controls inside them the
    // application's font, which a desktop may change while the program runs;
    // the layout is drawn for the window's own font.
    for (QWidget* control : leftPanel_->findChildren<QWidget*>()) control->setFont(font());
}

void MainForm::BuildInfoArea() {
    fileLabel_ = InfoLabel(leftPanel_, "FileLabel", 45);
    propertiesLabel_ = InfoLabel(leftPanel_, "PropertiesLabel", 61);
    newSizeLabel_ = InfoLabel(leftPanel_, "NewSizeLabel", 93);
    originalSizeLabel_ = InfoLabel(leftPanel_, "OriginalSizeLabel", 77);
    // The strip sits inside the panel's one-pixel raised frame.
    logoPanel_ = Place(new QWidget(leftPanel_), "LogoPanel", 1, 1, 279, 35);
    FillBackground(logoPanel_, kLogoStripColour);
    noticeLabel_ = Place(new BoldLabel(kNoticeText, logoPanel_), "NoticeLabel", 141, 4, 134, 31);
    noticeLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Paint(noticeLabel_, QPalette::WindowText, kNoticeTextColour);
    logoBox_ = Place(new CanvasWidget(pictures_.LogoBitmap, logoPanel_), "LogoBox", 0, 0, 141, 35);
    helpButton_ = Button(leftPanel_, "HelpButton", "?", {256, 69, 17, 17});
    sizeIndicator_ = Place(new QFrame(leftPanel_), "SizeIndicator", 256, 93, 17, 17);
    sizeIndicator_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FillBackground(sizeIndicator_, palette().color(QPalette::Button));
}

void MainForm::BuildButtons() {
    openButton_ = Button(leftPanel_, "OpenButton", "&Open...", {5, 117, 65, 21});
    saveButton_ = Button(leftPanel_, "SaveButton", "&Save", {77, 117, 65, 21});
    mailButton_ = Button(leftPanel_, "MailButton", "Ma&il me", {221, 117, 49, 21});
    saveAsButton_ = Button(leftPanel_, "SaveAsButton", "Save &as...", {149, 117, 65, 21});
    optimizeButton_ = Button(leftPanel_, "OptimizeButton", "Optimi&ze (slow)", {5, 145, 89, 21});
    testButton_ = Button(leftPanel_, "TestButton", "&Test", {101, 145, 65, 21});
    autoCheck_ = Place(new QCheckBox("Auto", leftPanel_), "AutoCheck", 173, 145, 49, 21);
}

void MainForm::BuildOptionGroups() {
    filtersGroup_ = Group(leftPanel_, "FiltersGroup", "Filters", {5, 173, 129, 93});
    upCheck_ = Check(filtersGroup_, "UpCheck", "&Up", 16);
    subCheck_ = Check(filtersGroup_, "SubCheck", "Su&b", 34);
    averageCheck_ = Check(filtersGroup_, "AverageCheck", "A&verage", 52);
    paethCheck_ = Check(filtersGroup_, "PaethCheck", "&Paeth", 70);

    levelGroup_ = Group(leftPanel_, "LevelGroup", "Compression level", {5, 273, 129, 45});
    levelBar_ = Place(new LevelBar(levelGroup_), "LevelBar", 8, 16, 89, 21);
    levelEdit_ = Place(new LevelEdit(levelGroup_), "LevelEdit", 104, 16, 17, 21);
    levelEdit_->setText("9");

    interlaceGroup_ = Group(leftPanel_, "InterlaceGroup", "Interlace method", {5, 325, 129, 59});
    noInterlaceRadio_ =
        Place(new QRadioButton("&None", interlaceGroup_), "NoInterlaceRadio", 8, 16, 113, 17);
    adam7Radio_ = Place(new QRadioButton("Ada&m7", interlaceGroup_), "Adam7Radio", 8, 34, 113, 17);
    noInterlaceRadio_->setChecked(true);
}

void MainForm::BuildChunksGroup() {
    chunksGroup_ = Group(leftPanel_, "ChunksGroup", "Chunks", {141, 173, 129, 211});
    // Inside the group: 16 pixels at the top, 33 at the bottom for the button, 8 at the sides.
    chunkList_ = Place(new ChunkListBox(chunksGroup_), "ChunkList", 8, 16, 129 - 16, 211 - 16 - 33);
    chunkList_->setSelectionMode(QAbstractItemView::SingleSelection);
    chunkList_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    deleteButton_ = Button(chunksGroup_, "DeleteButton", "&Delete", {8, 184, 57, 21});
    deleteButton_->setEnabled(false);
}

void MainForm::BuildImageView() {
    imageScroller_ = new ImageScroller(this);
    imageScroller_->setObjectName("ImageScroller");
    imageScroller_->setFrameShape(QFrame::NoFrame);
    imagePanel_ = Place(new CanvasWidget(pictures_.ViewBitmap, nullptr), "ImagePanel", 0, 0,
                        kTileSize, kTileSize);
    imageScroller_->setWidget(imagePanel_);
}

}  // namespace tavlo
