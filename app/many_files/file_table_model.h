#pragma once

#include <QAbstractTableModel>

namespace tavlo {

class ManyFilesRun;

// The table of the many-files window: a row per file of the run.
class FileTableModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column {
        FileColumn,
        FolderColumn,
        BeforeColumn,
        AfterColumn,
        SavingColumn,
        StateColumn,
        ReasonColumn
    };

    // What a column sorts by: sizes and savings as numbers, a state by its
    // order of work, names as text.
    static constexpr int SortRole = Qt::UserRole;

    explicit FileTableModel(const ManyFilesRun& run, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    QString Text(int row, int column) const;
    QVariant SortValue(int row, int column) const;

    const ManyFilesRun& run_;
};

}  // namespace tavlo
