#pragma once

#include "AutoOptimisation.h"
#include "core/language/Language.h"
#include "MainWindowLink.h"
#include "MemoryOptimiser.h"
#include "ReclaimStage.h"

#include "platform/os/Allocator.h"
#include "platform/os/MemoryLimits.h"
#include "platform/os/MemoryStatus.h"
#include "platform/desktop/WebOpener.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

class ApplicationHistory;
struct LowMemoryWarning;
struct ApplicationClosed;
class DetailsWindow;
class MemoryHistory;
class WatchingSession;
class QLabel;
class QTimer;
class TrayMenu;
class VistaProg;
class ctlButton;
class frmconfig;

// The main window: three memory lines (total, in use, free), each a text and a gauge,
// the optimise, settings and web-site buttons, and the busy picture.
class frmindex : public QWidget, public MainWindowLink {
    Q_OBJECT
public:
    // The address the web-site button opens. A placeholder until the product has a site.
    static const QString kProductAddress;

    frmindex(platform::MemoryStatusSource& memory, platform::WebOpener& web,
             platform::Allocator& allocator = platform::systemAllocator(),
             platform::MemoryLimits limits = platform::MemoryLimits(), QWidget* parent = nullptr);
    ~frmindex() override;

    // Public operations, in the order other windows know them.
    void idioma(const QString& key) override;
    void spanish();
    void english();
    void GetMemoryStatus();
    // Runs the optimisation; a request while one runs joins it and returns at once.
    void opmitiza() override;
    void optimiseAutomatically() override;

    // When the load brings up the hidden settings window: at once, or once the
    // main window's first frame is painted (the program's start, so that the first
    // frame waits for nothing it does not show).
    enum class SettingsWindowLoad { AtOnce, AfterFirstPaint };

    // Handlers. The window's icon follows the settings window: it is set by the
    // load, or once the first frame is painted.
    void Form_Load(SettingsWindowLoad settingsLoad = SettingsWindowLoad::AtOnce);
    void Timerpbar_Timer();
    void cmd_acercade_Click();
    void cmd_configuracion_Click();
    void cmd_optimizar_Click();
    void Form_Resize();
    void Form_MouseMove(int button, int shift, float x, float y);

    // Shows the window centred on the primary screen.
    void showCentred();
    // Starts hidden behind the notification-area icon, as if just minimised; where
    // the desktop has no notification area the window is shown as usual.
    void startHidden();
    // Brings the window back from the icon or from behind other windows, with the
    // settings window on top of it while that one is open.
    void restoreWindow();

    // The window's controls; other windows and tests reach them by name.
    ctlButton* cmd_configuracion = nullptr;
    ctlButton* cmd_acercade = nullptr;
    QLabel* LblMaxPhyicalRam = nullptr;
    VistaProg* ProgressBar_memoriatotal = nullptr;
    QLabel* lbl_ramusada = nullptr;
    VistaProg* ProgressBar_usada = nullptr;
    QLabel* lblavailableRAM = nullptr;
    VistaProg* ProgressBar_memoriadisponible = nullptr;
    QLabel* ProcessIndicator = nullptr;
    ctlButton* cmd_optimizar = nullptr;
    QTimer* Timerpbar = nullptr;

    // The stage after the optimisation's pass that reclaims memory and reports it.
    ReclaimStage* reclaimStage = nullptr;
    // Says what a reclaim run did: a desktop notification, or the tray icon's message
    // where no notification server answers; in the interface language. Runs the
    // program started on its own speak only as ReclaimNotices lets them.
    void showReclaimReport(const platform::ReclaimReport& report);

    // State of the memory display.
    platform::MemoryStatus memoryStatus;
    qint16 SampleCount = 0;
    std::array<QString, 3> LabelPrefix;

    // Hidden (behind the tray icon or minimised): sampling runs once a second, each
    // tick a refresh, and the texts and gauges wait until the window is shown.
    bool isSleeping() const { return sleeping_; }
    // Enters that pace; the hide event does it, and a start that never shows the
    // window (no hide event comes then) calls it itself.
    void sleepWhileHidden();

    // The settings window while it is loaded; null after its close box unloads it.
    frmconfig* settingsWindow() const { return settingsWindow_.get(); }
    // The program's icon, which the window, the notification-area icon and the
    // settings window show; asking for it sets it on the window if not yet set.
    QIcon programIcon() override;
    // The menu on the notification-area icon, built when first asked for (a right
    // press on the icon, or a desktop that shows the menu itself).
    TrayMenu* trayMenu();

    // Opens the memory details window, or brings it to the front; it is built when
    // first opened and again after it was closed.
    void showDetails();
    // The details window on one application's row (a low-memory warning's "Details").
    void showDetailsOf(const QString& appId);
    // Tells the user memory runs low: a notification with "Details" and "Optimize",
    // or the tray icon's message where no server answers.
    void warnLowMemory(const LowMemoryWarning& warning);
    // Tells the user the system closed an application for want of memory: one
    // notification (or the tray icon's message), and a mark on the history plot.
    void tellApplicationClosed(const ApplicationClosed& closed);
    DetailsWindow* detailsWindow() const;
    // The memory over the last hour and day, recorded at every refresh from the start.
    const MemoryHistory& memoryHistory() const;
    // The history and the low-memory watch, which this window's timer drives.
    WatchingSession& watching() const { return *watching_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void applyStoredForm();
    // Puts this window's texts in the language in use (its LanguageChange does).
    void retranslate();
    void refreshDisplay(double totalMB, double availMB, int freePct);
    void showFigures(double totalMB, double availMB, int freePct);
    void refreshNow();
    void loadSettingsWindow();
    void loadDeferredSettingsWindow();
    void unloadSettingsWindow();
    void createTrayMenu();
    void setProgramIconOnce();
    void centreOnScreen();
    void prepareBackground();
    void reportNoBrowser();
    void optimise(ReclaimNotices::Run run);
    void recordHistory();
    void offerDetails();
    std::array<QWidget*, 6> detailsFigures() const;

    platform::MemoryStatusSource& memory_;
    platform::WebOpener& web_;
    MemoryOptimiser optimiser_;
    bool optimising_ = false;
    // Who asked for the run under way: the user, once any request for it was theirs.
    ReclaimNotices::Run run_ = ReclaimNotices::Run::Manual;
    ReclaimNotices notices_;
    UsageThresholdTrigger usageTrigger_;
    std::unique_ptr<frmconfig> settingsWindow_;
    bool settingsWindowDeferred_ = false;
    QString appliedLanguage_; // the key of the language the texts are in
    bool sleeping_ = false;
    QPixmap background_;
    int backgroundTopRows_ = 0; // of background_, the header band's; the footer's follow
    // The settings window's minute count; it stands still while that window is unloaded.
    qint64 settingsMinuteCount_ = 0;
    TrayMenu* trayMenu_ = nullptr;
    QString trayFiguresFormat_;
    QLocale trayLocale_;
    WatchingSession* watching_ = nullptr;
    // Made when the details window first opens; kept while it is closed.
    std::unique_ptr<ApplicationHistory> applicationHistory_;
    QPointer<DetailsWindow> detailsWindow_;
    QPointer<frmconfig> unloadedSettingsWindow_; // closed, its deletion pending
};
