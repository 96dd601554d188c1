#pragma once

#include "details/ApplicationHistory.h"
#include "details/ApplicationList.h"
#include "details/MemoryHistory.h"
#include "details/MemoryPressure.h"

#include <QWidget>

class ApplicationModel;
class HistoryPlot;
class ProcessModel;
class QComboBox;
class QLabel;
class QTimer;
class QTreeView;

// "Memory details": the memory history, the pressure, the applications and the
// processes of the selected one. A plain window in the desktop's own style. It reads
// the applications once a second while shown and not at all while hidden; it deletes
// itself when closed (its owner makes a new one the next time).
class DetailsWindow : public QWidget {
    Q_OBJECT
public:
    // history and applicationHistory are the owner's and outlive the window.
    DetailsWindow(const MemoryHistory& history, ApplicationHistory& applicationHistory, ApplicationList list,
                  bool english, const QString& root = QStringLiteral("/"), QWidget* parent = nullptr);

    void setEnglish(bool english);
    // Reads the applications and the pressure and shows them (the timer's tick).
    void refresh();
    // Selects the row of the application with this id, where there is one.
    void selectApplication(const QString& id);

    QTimer* refreshTimer = nullptr;
    HistoryPlot* plot = nullptr;
    QComboBox* spanChoice = nullptr;
    QLabel* summary = nullptr;
    QLabel* pressure = nullptr;
    QTreeView* applications = nullptr;
    QLabel* processesTitle = nullptr;
    QTreeView* processes = nullptr;
    ApplicationModel* applicationModel = nullptr;
    ProcessModel* processModel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void applyTexts();
    void showPressure(const PressureReading& reading);
    void showProcessesOfSelection();
    QString selectedId() const;

    const MemoryHistory& history_;
    ApplicationHistory& applicationHistory_;
    ApplicationList list_;
    MemoryPressure pressureFile_;
    PressureReading lastPressure_;
    bool english_;
};
