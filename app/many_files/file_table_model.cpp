#include "app/many_files/file_table_model.h"

#include <filesystem>

#include "app/many_files/many_files_run.h"
#include "app/many_files/size_text.h"

namespace tavlo {

namespace {

const char* const kHeaders[] = {"File",   "Folder", "Before (bytes)", "After (bytes)",
                                "Saving", "State",  "Reason"};

// The folder the file is in, as the user named it; "." for the folder at hand.
QString FolderOf(const FileRow& row) {
    const QString folder =
        QString::fromStdString(std::filesystem::path(row.File.Path).parent_path().string());
    return folder.isEmpty() ? "." : folder;
}

// The whole path, and for a GIF or BMP file the PNG file it became.
QString PathTip(const FileRow& row) {
    const QString path = QString::fromStdString(row.File.Path);
    const std::string& target = row.Result.TargetPath;
    if (row.State != FileState::Done || target.empty() || target == row.File.Path) return path;
    return path + "\nbecame " + QString::fromStdString(target);
}

}  // namespace

FileTableModel::FileTableModel(const ManyFilesRun& run, QObject* parent)
    : QAbstractTableModel(parent), run_(run) {
    connect(&run, &ManyFilesRun::RowsAdded, this, [this](size_t first, size_t count) {
        beginInsertRows({}, int(first), int(first + count - 1));
        endInsertRows();
    });
    connect(&run, &ManyFilesRun::RowsAboutToBeRemoved, this, [this](size_t first, size_t count) {
        beginRemoveRows({}, int(first), int(first + count - 1));
    });
    connect(&run, &ManyFilesRun::RowsRemoved, this, [this] { endRemoveRows(); });
    connect(&run, &ManyFilesRun::RowChanged, this, [this](size_t row) {
        emit dataChanged(index(int(row), 0), index(int(row), ReasonColumn));
    });
}

int FileTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(run_.Rows().size());
}

int FileTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ReasonColumn + 1;
}

QVariant FileTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const FileRow& row = run_.Rows()[size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole: return Text(index.row(), index.column());
        case SortRole: return SortValue(index.row(), index.column());
        // The reason may be longer than its column.
        case Qt::ToolTipRole:
            if (index.column() == FileColumn) return PathTip(row);
            return row.Reason.empty() ? QVariant() : QString::fromStdString(row.Reason);
        case Qt::TextAlignmentRole:
            if (index.column() <= FolderColumn || index.column() >= StateColumn) return {};
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default: return {};
    }
}

QString FileTableModel::Text(int rowIndex, int column) const {
    const FileRow& row = run_.Rows()[size_t(rowIndex)];
    const uint64_t before = row.Result.OriginalSize;
    const std::optional<uint64_t> after = SizeAfter(row);
    switch (column) {
        case FileColumn: return QString::fromStdString(row.File.RelativePath);
        case FolderColumn: return FolderOf(row);
        // Known once the file was read, even when it failed after.
        case BeforeColumn: return before > 0 ? BytesText(before) : QString();
        case AfterColumn: return after ? BytesText(*after) : QString();
        // A PNG file made beside a GIF or BMP file saves nothing.
        case SavingColumn:
            return after && !IsConversion(row) ? SavingText(before, *after) : QString();
        case StateColumn: return StateText(row.State);
        case ReasonColumn: return QString::fromStdString(row.Reason);
        default: return {};
    }
}

QVariant FileTableModel::SortValue(int rowIndex, int column) const {
    const FileRow& row = run_.Rows()[size_t(rowIndex)];
    const std::optional<uint64_t> after = SizeAfter(row);
    // Rows without a size come first.
    switch (column) {
        case BeforeColumn: return qulonglong(row.Result.OriginalSize);
        case AfterColumn: return after ? qlonglong(*after) : qlonglong(-1);
        case SavingColumn:
            if (!after || IsConversion(row) || row.Result.OriginalSize == 0) return -1.0;
            return 1.0 - double(*after) / double(row.Result.OriginalSize);
        case StateColumn: return int(row.State);
        default: return Text(rowIndex, column);
    }
}

QVariant FileTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return kHeaders[section];
}

}  // namespace tavlo
