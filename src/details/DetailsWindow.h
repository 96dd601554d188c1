#pragma once

#include "core/applications/ApplicationHistory.h"
#include "core/applications/ApplicationReader.h"
#include "core/memory/MemoryBreakdown.h"
#include "core/watching/MemoryHistory.h"
#include "platform/os/MemoryPressure.h"
#include "platform/os/Reclaimer.h"

#include <QPointer>
#include <QWidget>

class ApplicationFilter;
class ApplicationModel;
class HistoryPlot;
class ProcessModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QThread;
class QTimer;
class QTableView;

// "Memory details": the memory history and where the memory is now (a breakdown that
// adds up to the total), the pressure, the compressed swap where there is, the
// applications and the processes of the selected one. A plain window in the desktop's own style. It asks
// for the applications once a second while shown and not at all while hidden, and
// shows them when they come from the reader's thread (a read the low-memory warning
// asked for shows too); it deletes itself when closed (its owner makes a new one the
// next time).
//
// Its "Free memory" button asks the kernel to reclaim the selected application's
// memory alone, where the system allows it (cgroup v2, a unit of the user's own); where
// it does not, the button is disabled and its tooltip says why. The reclaim runs on a
// thread of its own and its report shows under the processes.
class DetailsWindow : public QWidget {
    Q_OBJECT
public:
    // history, applicationHistory and reader are the owner's and outlive the window.
    DetailsWindow(const MemoryHistory& history, ApplicationHistory& applicationHistory, ApplicationReader& reader,
                  const QString& root = QStringLiteral("/"), QWidget* parent = nullptr);
    // Waits for a reclaim under way: the kernel's writes are bounded.
    ~DetailsWindow() override;

    // Reads the pressure and asks for the applications, shown when they come (the
    // timer's tick).
    void refresh();
    // Selects the row of the application with this id, where there is one.
    void selectApplication(const QString& id);
    // Whether the pointer is over the applications: their order holds while it is.
    bool pointerOverApplications() const { return pointerOverApplications_; }
    // Frees the selected application's memory (the button's click), where it can.
    void freeSelected();
    bool isFreeing() const { return freeThread_ != nullptr; }
    // Pauses the selected application, or resumes it when paused (the button's click).
    void pauseSelected();

    QTimer* refreshTimer = nullptr;
    HistoryPlot* plot = nullptr;
    QComboBox* spanChoice = nullptr;
    QLabel* summary = nullptr;
    QLabel* pressure = nullptr;
    // Swap in use and what of it is compressed in RAM; hidden where none is.
    QLabel* compressedSwap = nullptr;
    // The plot and the breakdown, one page each.
    QTabWidget* views = nullptr;
    // The breakdown: a part, its size and its share of the total on each row.
    QTableWidget* breakdown = nullptr;
    QLineEdit* filter = nullptr;
    QTableView* applications = nullptr;
    QLabel* processesTitle = nullptr;
    QTableView* processes = nullptr;
    ApplicationModel* applicationModel = nullptr;
    ApplicationFilter* applicationOrder = nullptr; // what the table shows, sorted and filtered
    ProcessModel* processModel = nullptr;
    QPushButton* freeButton = nullptr;
    QLabel* freeReport = nullptr;
    // "Pause", or "Resume" on a paused application: its units frozen through cgroup.freeze.
    QPushButton* pauseButton = nullptr;
    // Where the reclaim writes, and its clock: the kernel's and the monotonic clock.
    platform::ReclaimWriter* reclaimWriter = &platform::kernelReclaimWriter();
    platform::ReclaimClock reclaimClock;

signals:
    // A reclaim started by freeSelected() has ended and its report is shown.
    void freeingFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectSourceRow(int row);
    void placeOnScreen();
    // The window's own texts (its title, the tabs, the headings), then its figures.
    void applyTexts();
    // What changes each second: the total and available memory, the pressure, the
    // breakdown. The window's own texts stay as they are.
    void showFigures();
    // Every text in the language in use (its LanguageChange does).
    void retranslate();
    void sizeColumns();
    void showPressure(const platform::PressureReading& reading);
    // The breakdown and the compressed swap of the last read, in the language in use.
    void showBreakdown();
    void showProcessesOfSelection();
    void showRead(const ApplicationRead& read);
    QString selectedKey() const;
    const ApplicationUsage* selectedRow() const;
    void updateFreeButton();
    void updatePauseButton();
    void showFreeReport();

    const MemoryHistory& history_;
    ApplicationHistory& applicationHistory_;
    QPointer<ApplicationReader> reader_;
    // What the last read said of the selected row (its key is the reader's followed key).
    std::optional<ApplicationReclaim> reclaim_;
    std::optional<ApplicationPause> pause_; // of the selected row, from the reader
    platform::MemoryPressure pressureFile_;
    platform::PressureReading lastPressure_;
    // Of the last read.
    MemoryBreakdown breakdown_;
    platform::MemInfoFigures memory_;
    platform::CompressedSwap compressed_;
    QThread* freeThread_ = nullptr;
    QString freeingName_; // the application being freed, as its row names it
    bool freeingPaused_ = false;
    bool pointerOverApplications_ = false;
    platform::ReclaimReport freeResult_;
};
