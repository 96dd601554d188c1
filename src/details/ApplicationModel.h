#pragma once

#include "details/ApplicationUsage.h"

#include <QAbstractTableModel>
#include <QHash>
#include <optional>
#include <vector>

// The applications table: name and icon, memory, anonymous, file-backed, swap, and
// the change over the last 10 minutes; rows in the order given (largest first).
class ApplicationModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Memory, Anonymous, File, Swap, Change, ColumnCount };

    explicit ApplicationModel(bool english, QObject* parent = nullptr);

    // changes: by row, the change over 10 minutes where known.
    void setRows(std::vector<ApplicationUsage> rows, std::vector<std::optional<int64_t>> changes);
    void setEnglish(bool english);
    const std::vector<ApplicationUsage>& rows() const { return rows_; }
    int rowOf(const QString& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVariant iconOf(const ApplicationUsage& row) const;

    bool english_;
    std::vector<ApplicationUsage> rows_;
    std::vector<std::optional<int64_t>> changes_;
    mutable QHash<QString, QVariant> icons_;
};

// The processes of the selected application: pid, command line, memory.
class ProcessModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Pid, Memory, CommandLine, ColumnCount };

    explicit ProcessModel(bool english, QObject* parent = nullptr);
    void setProcesses(std::vector<ProcessUsage> processes);
    void setEnglish(bool english);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool english_;
    std::vector<ProcessUsage> processes_;
};
