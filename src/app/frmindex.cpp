#include "frmindex.h"
#include "AppPixmap.h"

#include "core/language/ReclaimReportText.h"
#include "platform/os/DesktopNotifier.h"
#include "platform/os/Reclaimer.h"
#include "platform/os/SystemdOomd.h"
#include "platform/os/WorkingSet.h"

#include "MeasurementLog.h"
#include "PausedApplications.h"
#include "core/language/MemoryFigures.h"
#include "core/settings/SettingsFile.h"
#include "StoredForm.h"
#include "frmconfig.h"

#include <controls/button/ctlButton.h>
#include <core/applications/ApplicationHistory.h>
#include <core/applications/ApplicationReader.h>
#include <core/watching/WatchingSession.h>
#include "platform/os/Clock.h"
#include <details/WatchCommand.h>
#include <core/language/WatchTexts.h>
#include <core/language/DetailsTexts.h>
#include <details/DetailsWindow.h>
#include <details/HistoryPlot.h>
#include <controls/gauge/VistaProg.h>
#include <tray/TrayFigures.h>
#include <tray/TrayMenu.h>
#include <tray/modSystray.h>

#include "platform/forms/DrawnFont.h"
#include "platform/forms/EventPump.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/PngFile.h"
#include "platform/forms/Screen.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <utility>

const QString frmindex::kProductAddress = QStringLiteral("https://www.example.com/kestro/");

namespace {
constexpr int kWindowWidthTwips = 7515;
constexpr int kWindowHeightTwips = 4500;
constexpr int kRefreshPeriod = 100;
// Sampling interval while the window is shown, and while it is hidden (behind the
// tray icon or minimised), when nothing shows the texts or the gauges: a hidden
// Kestro then samples and refreshes about once a second instead of waking every 10 ms.
constexpr int kShownSamplingMs = 10;
constexpr int kHiddenSamplingMs = 1000;
// The settings window loads after the main window's first paint, and at the latest
// this long after the load.
constexpr int kLatestSettingsWindowLoadMs = 2000;
const QColor kLabelGrey(0x80, 0x80, 0x80);

QRect place(int left, int top, int width, int height)
{
    return pixelsFromTwips(QRect(left, top, width, height));
}

QLabel* makeMemoryLabel(QWidget* parent, int left, int top)
{
    auto* label = new QLabel(QStringLiteral("Loading..."), parent);
    label->move(place(left, top, 0, 0).topLeft());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kLabelGrey);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->adjustSize();
    // A memory line reaches the window's right edge, so a new figure never has to
    // shape its text once more only to size the label: the label is transparent,
    // and the window clips a long text there as it clips a label sized to it.
    label->resize(parent->width() - label->x(), label->height());
    return label;
}

VistaProg* makeGauge(QWidget* parent, const QString& name, int left, int top)
{
    auto* gauge = new VistaProg(parent);
    gauge->setObjectName(name);
    gauge->setGeometry(place(left, top, 6735, 225));
    return gauge;
}

ctlButton* makeButton(QWidget* parent, const QString& name, const QRect& twips)
{
    auto* button = new ctlButton(parent);
    button->setObjectName(name);
    button->setGeometry(pixelsFromTwips(twips));
    return button;
}

// An unchanged text is not set again, so its label is not repainted.
void setLabelText(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

// With KESTRO_SHOWN_TEXTS_LOG naming a file, each refresh of the shown memory texts
// appends them there as one tab-separated line (total, in use, free), so that a
// desktop test can read what the window shows. Without the variable nothing is written.
void logShownTexts(const QLabel* total, const QLabel* inUse, const QLabel* freeMemory)
{
    static const bool wanted = qEnvironmentVariableIsSet("KESTRO_SHOWN_TEXTS_LOG");
    if (wanted)
        writeMeasurementLog(
            "KESTRO_SHOWN_TEXTS_LOG",
            (total->text() + QLatin1Char('\t') + inUse->text() + QLatin1Char('\t') + freeMemory->text()).toUtf8());
}

// With KESTRO_REPORT_LOG naming a file, each finished optimisation appends one
// tab-separated line there: who started it ("manual" or "automatic"), whether the
// user was told ("told" or "quiet") and the report's title, so that a desktop test
// can count the runs and what they said. Without the variable nothing is written.
void logReport(ReclaimNotices::Run run, bool told, const QString& title)
{
    static const bool wanted = qEnvironmentVariableIsSet("KESTRO_REPORT_LOG");
    if (wanted)
        writeMeasurementLog("KESTRO_REPORT_LOG",
                            (QLatin1String(run == ReclaimNotices::Run::Manual ? "manual" : "automatic")
                             + QLatin1Char('\t') + QLatin1String(told ? "told" : "quiet") + QLatin1Char('\t') + title)
                                .toUtf8());
}
} // namespace

frmindex::frmindex(platform::MemoryStatusSource& memory, platform::WebOpener& web, platform::Allocator& allocator,
                   platform::MemoryLimits limits, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , memory_(memory)
    , web_(web)
    , optimiser_(allocator, std::move(limits))
    , watching_(new WatchingSession(
          WatchCommand::kernelRoot(), platform::UserAppSlice(QStringLiteral("/"), ::getuid()),
          [] { return ApplicationList::forThisUser(); }, this))
{
    connect(watching_, &WatchingSession::lowMemory, this, &frmindex::warnLowMemory);
    connect(watching_, &WatchingSession::applicationClosed, this, &frmindex::tellApplicationClosed);
    auto* oomd = new platform::SystemdOomd(QString(), this);
    connect(oomd, &platform::SystemdOomd::killed, watching_, [this](const QString& cgroup) {
        watching_->systemdOomdKilled(cgroup, static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch()));
    });
    setObjectName(QStringLiteral("frmindex"));
    setWindowTitle(QStringLiteral("Kestro"));
    // The window's icon is set by the load, or once the first frame is painted.
    setFont(platform::drawnFont(QFont(QStringLiteral("MS Sans Serif"), 8)));
    // The window's size is its client area, so that nothing at the bottom is cut off.
    setFixedSize(place(0, 0, kWindowWidthTwips, kWindowHeightTwips).size());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // paintEvent covers the whole window with the background picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Mouse moves arrive without a button held too, as the tray messages need.
    setMouseTracking(true);
    createControls();
}

// The icon's figures and menu were this window's: the tray forgets them with it.
frmindex::~frmindex()
{
    delete detailsWindow_.data(); // it shows this window's history
    // An unloaded settings window whose deletion never came round (no event loop ran
    // since) would outlive the window it draws from.
    delete unloadedSettingsWindow_.data();
    modSystray::SetTrayMenu({});
    modSystray::ClearTrayFigures();
}

void frmindex::createControls()
{
    cmd_configuracion = makeButton(this, QStringLiteral("cmd_configuracion"), QRect(0, 840, 3735, 375));
    cmd_acercade = makeButton(this, QStringLiteral("cmd_acercade"), QRect(3720, 840, 3800, 375));
    LblMaxPhyicalRam = makeMemoryLabel(this, 360, 1440);
    ProgressBar_memoriatotal = makeGauge(this, QStringLiteral("ProgressBar_memoriatotal"), 360, 1680);
    lbl_ramusada = makeMemoryLabel(this, 360, 2040);
    ProgressBar_usada = makeGauge(this, QStringLiteral("ProgressBar_usada"), 360, 2280);
    lblavailableRAM = makeMemoryLabel(this, 360, 2640);
    ProgressBar_memoriadisponible = makeGauge(this, QStringLiteral("ProgressBar_memoriadisponible"), 360, 2880);
    // Each gauge is named, for a screen reader, by the figure above it.
    LblMaxPhyicalRam->setBuddy(ProgressBar_memoriatotal);
    lbl_ramusada->setBuddy(ProgressBar_usada);
    lblavailableRAM->setBuddy(ProgressBar_memoriadisponible);

    ProcessIndicator = new QLabel(this);
    ProcessIndicator->setGeometry(place(2280, 3360, 3000, 855));
    ProcessIndicator->setScaledContents(true); // its picture is loaded while it is shown
    ProcessIndicator->hide();

    cmd_optimizar = makeButton(this, QStringLiteral("cmd_optimizar"), QRect(5400, 3960, 1935, 375));

    connect(cmd_acercade, &ctlButton::Click, this, &frmindex::cmd_acercade_Click);
    connect(cmd_configuracion, &ctlButton::Click, this, &frmindex::cmd_configuracion_Click);
    connect(cmd_optimizar, &ctlButton::Click, this, &frmindex::cmd_optimizar_Click);

    Timerpbar = new QTimer(this);
    Timerpbar->setInterval(kShownSamplingMs);
    connect(Timerpbar, &QTimer::timeout, this, &frmindex::Timerpbar_Timer);
    Timerpbar->start();

    reclaimStage = new ReclaimStage(this);
    connect(reclaimStage, &ReclaimStage::finished, this, &frmindex::showReclaimReport);
    modSystray::SetTrayMenu([this] { return trayMenu(); });
    offerDetails();
}

// The memory figures and the gauges, which open the memory details on a click.
std::array<QWidget*, 6> frmindex::detailsFigures() const
{
    return {LblMaxPhyicalRam,         lbl_ramusada,      lblavailableRAM,
            ProgressBar_memoriatotal, ProgressBar_usada, ProgressBar_memoriadisponible};
}

// The memory figures and the gauges open the memory details on a click, as F2 does.
void frmindex::offerDetails()
{
    for (QWidget* figure : detailsFigures()) {
        figure->setCursor(Qt::PointingHandCursor);
        figure->installEventFilter(this);
    }
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this, &frmindex::showDetails);
}

bool frmindex::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (auto* figure = qobject_cast<QWidget*>(watched);
            figure && figure->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            QTimer::singleShot(0, this, &frmindex::showDetails);
    }
    return QWidget::eventFilter(watched, event);
}

void frmindex::showDetails()
{
    if (!detailsWindow_) {
        if (!applicationHistory_)
            applicationHistory_ = std::make_unique<ApplicationHistory>();
        detailsWindow_ = new DetailsWindow(watching_->history(), *applicationHistory_, watching_->applications());
        // Closing it, with the main window behind the icon, does not end the program.
        detailsWindow_->setAttribute(Qt::WA_QuitOnClose, false);
        detailsWindow_->setWindowIcon(programIcon());
        detailsWindow_->plot->setClosedApplications(watching_->closedApplications());
    }
    detailsWindow_->setWindowState(detailsWindow_->windowState() & ~Qt::WindowMinimized);
    detailsWindow_->show();
    detailsWindow_->raise();
    detailsWindow_->activateWindow();
}

DetailsWindow* frmindex::detailsWindow() const
{
    return detailsWindow_.data();
}

const MemoryHistory& frmindex::memoryHistory() const
{
    return watching_->history();
}

// The low-memory watch rides on the history's sample: no reading and no wake-up of its own.
void frmindex::recordHistory()
{
    const frmconfig* settings = settingsWindow_.get();
    watching_->setWarningsOn(!settings || settings->warnWhenLow());
    watching_->tick(platform::secondsSinceEpoch());
}

void frmindex::warnLowMemory(const LowMemoryWarning& warning)
{
    const QString title = WatchTexts::headline(warning);
    const QString body = WatchTexts::body(warning);
    const QString appId = warning.grewMost ? warning.grewMost->id : warning.largest ? warning.largest->id : QString();
    const QStringList actions = QStringList{QStringLiteral("details"), WatchTexts::detailsAction(),
                                            QStringLiteral("optimise"), WatchTexts::optimiseAction()}
                                + PausedApplications::warningAction(appId);
    QPointer<frmindex> window(this);
    platform::desktopNotifier().showWithActions(
        title, body, actions,
        [window, appId](const QString& key) {
            if (!window)
                return;
            if (key == QLatin1String("details"))
                window->showDetailsOf(appId);
            else if (key == QLatin1String("optimise"))
                window->opmitiza();
            else if (key == QLatin1String("pause"))
                PausedApplications::pauseFromWarning(appId);
        },
        [window, title, body, appId] {
            if (!window)
                return;
            modSystray::ShowTrayMessage(title, body, [window, appId] {
                if (window)
                    window->showDetailsOf(appId);
            });
        });
}

void frmindex::tellApplicationClosed(const ApplicationClosed& closed)
{
    if (detailsWindow_)
        detailsWindow_->plot->setClosedApplications(watching_->closedApplications());
    const QString title = WatchTexts::closedHeadline(closed);
    const QString body = WatchTexts::closedReason(closed);
    platform::desktopNotifier().show(title, body, [title, body] { modSystray::ShowTrayMessage(title, body); });
}

void frmindex::showDetailsOf(const QString& appId)
{
    showDetails();
    if (detailsWindow_ && !appId.isEmpty())
        detailsWindow_->selectApplication(appId);
}

TrayMenu* frmindex::trayMenu()
{
    if (!trayMenu_)
        createTrayMenu();
    return trayMenu_;
}

void frmindex::createTrayMenu()
{
    trayMenu_ = new TrayMenu(this);
    if (!appliedLanguage_.isEmpty()) {
        const LanguageTexts texts = Language::texts();
        trayMenu_->setTexts(texts.trayShow, texts.trayOptimise, texts.trayQuit);
    }
    trayMenu_->setDetailsText(DetailsTexts::text(QT_TRANSLATE_NOOP("DetailsTexts", "Details")));
    connect(trayMenu_->showAction, &QAction::triggered, this, &frmindex::restoreWindow);
    connect(trayMenu_->detailsAction, &QAction::triggered, this, &frmindex::showDetails);
    connect(trayMenu_->optimiseAction, &QAction::triggered, this, &frmindex::opmitiza);
    connect(trayMenu_->quitAction, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// The program's icon is decoded and set on this window once, when first needed: after
// the first frame, or earlier when the notification area or the settings window asks.
void frmindex::setProgramIconOnce()
{
    if (testAttribute(Qt::WA_SetWindowIcon))
        return;
    // The 16-pixel icon, with larger drawings of it for task bars and sharp screens.
    QIcon icon;
    for (const QString& file :
         {QStringLiteral(":/assets/app/kestro_icon.png"), QStringLiteral(":/assets/app/kestro_icon_32.png"),
          QStringLiteral(":/assets/app/kestro_icon_64.png")})
        icon.addPixmap(QPixmap::fromImage(platform::readPng(file)));
    setWindowIcon(icon);
}

QIcon frmindex::programIcon()
{
    setProgramIconOnce();
    return windowIcon();
}

void frmindex::Form_Load(SettingsWindowLoad settingsLoad)
{
    applyStoredForm();
    if (settingsLoad == SettingsWindowLoad::AtOnce) {
        setProgramIconOnce();
        // The settings window loads hidden: it reads the settings file and sets the
        // language of both windows, and its minute timer runs from now on.
        loadSettingsWindow();
        return;
    }
    // The first frame needs only this window's texts: the language the settings
    // window's load will apply. That window follows the first paint, or the hiding
    // of a window never painted; a second clock loads it should neither come.
    idioma(SettingsFile::shownLanguageKey(SettingsFile::read(SettingsFile::path())));
    settingsWindowDeferred_ = true;
    QTimer::singleShot(kLatestSettingsWindowLoadMs, this, &frmindex::loadDeferredSettingsWindow);
}

void frmindex::loadDeferredSettingsWindow()
{
    if (settingsWindowDeferred_)
        loadSettingsWindow();
}

void frmindex::loadSettingsWindow()
{
    settingsWindowDeferred_ = false; // a click on the settings button may come first
    settingsWindow_ = std::make_unique<frmconfig>(*this, settingsMinuteCount_);
    settingsWindow_->Form_Load();
}

// The settings window's close box unloads it: its timer stops, and the next show
// loads it anew from the settings file. It is deleted once control is back in the
// event loop, since its own timer tick may be what is running underneath.
void frmindex::unloadSettingsWindow()
{
    settingsWindow_->timer_optimiza->stop();
    unloadedSettingsWindow_ = settingsWindow_.release();
    unloadedSettingsWindow_->deleteLater();
}

// Shows the settings window modally; sampling goes on meanwhile.
void frmindex::cmd_configuracion_Click()
{
    if (!settingsWindow_)
        loadSettingsWindow();
    if (settingsWindow_->exec() == frmconfig::Rejected)
        unloadSettingsWindow();
}

void frmindex::applyStoredForm()
{
    // The buttons draw their normal faces when the window is first shown, from
    // the pixels the load decoded to check them; their hover and pressed faces
    // are checked by their header and decoded when first shown.
    const auto form = loadStoredForm(QStringLiteral("frmindex"), this, platform::FormDefinition::DecodedPixels::Keep,
                                     ctlButton::facesShownLater());
    for (ctlButton* button : {cmd_configuracion, cmd_acercade, cmd_optimizar})
        applyStoredProperties(form, button);
    for (VistaProg* gauge : {ProgressBar_memoriatotal, ProgressBar_usada, ProgressBar_memoriadisponible})
        applyStoredProperties(form, gauge);
}

void frmindex::centreOnScreen()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Its form fixes its size: on a screen too small for it, its top left stays in view.
        QRect place = rect();
        place.moveCenter(area.center());
        move(platform::fitWithin(place, area, platform::kUsualFrame).topLeft());
    }
}

void frmindex::showCentred()
{
    centreOnScreen();
    show();
}

void frmindex::startHidden()
{
    centreOnScreen();
    if (!platform::trayHost().isAvailable()) {
        show();
        return;
    }
    modSystray::AddTrayIcon(this, programIcon(), QStringLiteral("Kestro"));
    // The buttons hold the faces the load decoded for a first frame that is not
    // coming now.
    for (ctlButton* button : {cmd_configuracion, cmd_acercade, cmd_optimizar})
        button->releasePixels();
    sleepWhileHidden();
}

void frmindex::idioma(const QString& key)
{
    if (key == Language::kEnglishKey)
        english();
    else
        spanish();
}

void frmindex::spanish()
{
    Language::use(Language::kSpanishKey);
    retranslate(); // the language may be in use already: no change to hear then
}
void frmindex::english()
{
    Language::use(Language::kEnglishKey);
    retranslate();
}

void frmindex::retranslate()
{
    // The texts this window shows already need no second setting.
    if (appliedLanguage_ == Language::key())
        return;
    appliedLanguage_ = Language::key();
    const LanguageTexts texts = Language::texts();
    LabelPrefix = texts.labelPrefix;
    cmd_optimizar->setCaption(texts.optimise);
    cmd_configuracion->setCaption(texts.settings);
    cmd_acercade->setCaption(texts.website);
    if (trayMenu_) {
        trayMenu_->setTexts(texts.trayShow, texts.trayOptimise, texts.trayQuit);
        trayMenu_->setDetailsText(DetailsTexts::text(QT_TRANSLATE_NOOP("DetailsTexts", "Details")));
    }
    const QString detailsTip =
        DetailsTexts::text(QT_TRANSLATE_NOOP("DetailsTexts", "Click for the memory details (F2)"));
    for (QWidget* figure : detailsFigures())
        figure->setToolTip(detailsTip);
    // The applications' names are the desktop entries' in the language now in use.
    watching_->applicationNamesChanged();
    trayFiguresFormat_ = texts.trayInUse;
    trayLocale_ = texts.numberLocale;
}

void frmindex::GetMemoryStatus()
{
    platform::processEvents();
    memory_.read(memoryStatus);
    const double totalMB = MemoryFigures::displayMegabytes(memoryStatus.totalPhys);
    const double availMB = MemoryFigures::displayMegabytes(memoryStatus.availPhys);
    const int freePct = MemoryFigures::freePercent(totalMB, availMB);
    platform::processEvents();

    if (++SampleCount != kRefreshPeriod)
        return;
    SampleCount = 0;
    refreshDisplay(totalMB, availMB, freePct);
}

// Every refresh runs, hidden or shown; only the window's own texts and gauges wait
// until the window can be seen (a shown window refreshes at once, see showEvent),
// so that no gauge animates unseen.
void frmindex::refreshDisplay(double totalMB, double availMB, int freePct)
{
    recordHistory();
    if (!sleeping_)
        showFigures(totalMB, availMB, freePct);
    const int usedPct = MemoryFigures::usedPercent(totalMB, availMB);
    QString trayLine = TrayFigures::line(trayFiguresFormat_, totalMB, availMB, usedPct, trayLocale_);
    if (const std::optional<WatchSample> low = watching_->lastingLowMemory())
        trayLine += QLatin1Char('\n') + WatchTexts::tooltipLine(*low);
    modSystray::SetTrayFigures(usedPct, trayLine);
    // Memory in use may start an optimisation, as the settings window says.
    if (frmconfig* settings = settingsWindow_.get()) {
        if (usageTrigger_.due(usedPct, settings->usageThreshold()))
            settings->runAutomaticOptimisation();
    }
}

void frmindex::showFigures(double totalMB, double availMB, int freePct)
{
    ProgressBar_memoriadisponible->setValue(freePct);
    setLabelText(lblavailableRAM, LabelPrefix[1] + MemoryFigures::generalNumberText(availMB) + QStringLiteral(" MB"));
    // The total comes from the record as it is now: a sample nested in the event
    // pump may have refreshed it since totalMB was worked out.
    const double total = MemoryFigures::displayMegabytes(memoryStatus.totalPhys);
    setLabelText(LblMaxPhyicalRam, LabelPrefix[0] + MemoryFigures::wholeNumberText(total) + QStringLiteral(" MB"));
    ProgressBar_memoriatotal->setValue(100);
    setLabelText(lbl_ramusada,
                 LabelPrefix[2] + MemoryFigures::wholeNumberText(totalMB - availMB) + QStringLiteral(" MB"));
    ProgressBar_usada->setValue(MemoryFigures::usedPercent(totalMB, availMB));
    logShownTexts(LblMaxPhyicalRam, lbl_ramusada, lblavailableRAM);
}

void frmindex::Timerpbar_Timer()
{
    // Hidden, each of the slow ticks is a refresh.
    if (sleeping_)
        SampleCount = kRefreshPeriod - 1;
    GetMemoryStatus();
}

// Qt blends a picture of more than about 96 rows on helper threads, which it
// starts for the purpose and keeps; in bands of 64 device rows the background is
// drawn on this thread alone, and Kestro keeps no threads for it. The window's
// row y shows the picture's row y + pictureOffset (logical).
static void drawInBands(QPainter& painter, const QRectF& area, const QPixmap& picture, qreal pictureOffset)
{
    const qreal ratio = picture.devicePixelRatio();
    const qreal bandHeight = 64 / ratio;
    const QPointF toPicture(0, pictureOffset);
    for (qreal top = area.top(); top < area.bottom(); top += bandHeight) {
        const QRectF band(area.left(), top, area.width(), std::min(bandHeight, area.bottom() - top));
        painter.drawPixmap(band, picture, QRectF((band.topLeft() + toPicture) * ratio, band.size() * ratio));
    }
}

// The rows of the window's whole background at a density.
static int backgroundRows(qreal density)
{
    return qRound(kWindowHeightTwips / platform::kFixedTwipsPerPixel * density);
}

// The background, drawn for the window at 96 dpi, is shipped as its two bands:
// the header at the top and the footer at the bottom, with plain white between
// them, which is filled when painted rather than decoded or kept. The bands are
// kept one above the other, at their density: the header's rows (topRows) and
// then the footer's. Null when they do not load or do not fit the window.
static QImage backgroundBands(qreal ratio, int& topRows)
{
    QList<int> rows;
    QImage bands = uncachedImageStack(
        {QStringLiteral(":/assets/app/background_top.png"), QStringLiteral(":/assets/app/background_bottom.png")},
        ratio, rows);
    if (bands.isNull() || bands.height() > backgroundRows(bands.devicePixelRatio()))
        return {};
    topRows = rows.first();
    return bands.format() == QImage::Format_RGB32 ? bands : bands.convertToFormat(QImage::Format_RGB32);
}

// The whole background of the window from its bands, at their density: white
// between the header at the top and the footer at the bottom.
static QImage wholeBackground(const QImage& bands, int topRows)
{
    const qreal density = bands.devicePixelRatio();
    QImage whole(bands.width(), backgroundRows(density), QImage::Format_RGB32);
    whole.fill(Qt::white);
    const int bottomRows = bands.height() - topRows;
    for (int y = 0; y < bands.height(); ++y)
        std::memcpy(whole.scanLine(y < topRows ? y : whole.height() - bottomRows + (y - topRows)),
                    bands.constScanLine(y), size_t(bands.bytesPerLine()));
    whole.setDevicePixelRatio(density);
    return whole;
}

// The window's background from its bands (the header's topRows, then the
// footer's), the white between them filled.
static void drawBackground(QPainter& painter, const QRectF& area, const QSizeF& window, const QPixmap& bands,
                           int topRows)
{
    const qreal ratio = bands.devicePixelRatio();
    const qreal headerHeight = topRows / ratio;
    const qreal footerHeight = (bands.height() - topRows) / ratio;
    const QRectF header(0, 0, window.width(), headerHeight);
    const QRectF white(0, headerHeight, window.width(), window.height() - headerHeight - footerHeight);
    const QRectF footer(0, window.height() - footerHeight, window.width(), footerHeight);
    drawInBands(painter, area & header, bands, 0);
    if (!white.isEmpty())
        painter.fillRect(area & white, Qt::white);
    drawInBands(painter, area & footer, bands, headerHeight - footer.top());
}

// The background's bands, made when the window is painted and let go while it is
// hidden: a hidden Kestro holds no picture of a window nobody sees. A window whose
// pixels are not the bands' (a scale other than theirs) keeps the whole picture,
// scaled as one, as its header band.
void frmindex::prepareBackground()
{
    const qreal ratio = devicePixelRatioF();
    QImage bands = backgroundBands(ratio, backgroundTopRows_);
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (bands.isNull() || QSize(bands.width(), backgroundRows(bands.devicePixelRatio())) == pixels) {
        background_ = QPixmap::fromImage(std::move(bands));
    } else {
        background_ = QPixmap::fromImage(wholeBackground(bands, backgroundTopRows_))
                          .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        background_.setDevicePixelRatio(ratio);
        backgroundTopRows_ = background_.height();
    }
}

void frmindex::paintEvent(QPaintEvent* event)
{
    if (settingsWindowDeferred_) // loaded once this frame is on the screen
        QTimer::singleShot(0, this, &frmindex::loadDeferredSettingsWindow);
    if (!testAttribute(Qt::WA_SetWindowIcon)) // set once this frame is on the screen
        QTimer::singleShot(0, this, &frmindex::setProgramIconOnce);
    if (background_.isNull())
        prepareBackground();
    QPainter painter(this);
    const QRectF area(event->rect());
    if (background_.isNull())
        painter.fillRect(area, Qt::white);
    else
        drawBackground(painter, area, size(), background_, backgroundTopRows_);
}

void frmindex::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    sleepWhileHidden();
}

void frmindex::sleepWhileHidden()
{
    loadDeferredSettingsWindow(); // no paint comes while hidden
    background_ = QPixmap();
    // What the shown window let go of (its picture, the pieces of its last
    // paints, what its controls let go of when they hear of the hiding after it)
    // goes back to the system rather than waiting in the heap.
    QTimer::singleShot(0, this, [] { platform::releaseFreeHeap(); });
    sleeping_ = true;
    Timerpbar->setInterval(kHiddenSamplingMs);
}

// Shown again (restored from the tray icon or un-minimised): sampling returns to its
// 10 ms pace, and one sample with a full refresh runs before the first paint, so the
// window never shows a figure from before it was hidden.
void frmindex::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!sleeping_)
        return;
    sleeping_ = false;
    Timerpbar->setInterval(kShownSamplingMs);
    refreshNow();
}

// One sample and a full refresh, without letting other events run in between.
void frmindex::refreshNow()
{
    memory_.read(memoryStatus);
    const double totalMB = MemoryFigures::displayMegabytes(memoryStatus.totalPhys);
    const double availMB = MemoryFigures::displayMegabytes(memoryStatus.availPhys);
    SampleCount = 0;
    refreshDisplay(totalMB, availMB, MemoryFigures::freePercent(totalMB, availMB));
}

void frmindex::cmd_acercade_Click()
{
    QPointer<frmindex> window(this);
    web_.open(QUrl(kProductAddress), [window] {
        if (window)
            window->reportNoBrowser();
    });
}

// The address stays in reach: the message shows it, selectable, to copy.
void frmindex::reportNoBrowser()
{
    platform::messageBox().show(
        this, QStringLiteral("Kestro"),
        Language::text("frmindex",
                       QT_TRANSLATE_NOOP("frmindex", "No web browser could be started. The address is:\n\n%1"))
            .arg(kProductAddress),
        platform::MessageBox::Icon::Information);
}

void frmindex::cmd_optimizar_Click()
{
    opmitiza();
}

// Shows the busy picture while the pass runs, then sets the notification-area icon
// back to the window's own (the automatic run puts up the working icon). A request
// that arrives while a run is under way, from a click or a timer handled in the
// release phase, joins that run instead of starting a second pass inside it.
void frmindex::opmitiza()
{
    optimise(ReclaimNotices::Run::Manual);
}

void frmindex::optimiseAutomatically()
{
    optimise(ReclaimNotices::Run::Automatic);
}

void frmindex::optimise(ReclaimNotices::Run run)
{
    // A run joined by a request of the user's answers the user.
    if (run == ReclaimNotices::Run::Manual || !(optimising_ || reclaimStage->isRunning()))
        run_ = run;
    if (optimising_)
        return;
    optimising_ = true;
    ProcessIndicator->setPixmap(uncachedPixmap(QStringLiteral(":/assets/app/busy.png"), devicePixelRatioF()));
    ProcessIndicator->show();
    ProcessIndicator->repaint(); // painted now: no events run while allocating
    optimiser_.run([] { platform::processEvents(); });
    ProcessIndicator->hide();
    ProcessIndicator->clear();
    modSystray::ChangeTrayIcon(programIcon());
    optimising_ = false;
    // The pass alone cannot push other programs' memory out on Linux; the stage asks
    // the kernel to, off this thread.
    reclaimStage->request();
}

void frmindex::showReclaimReport(const platform::ReclaimReport& report)
{
    const bool tell = notices_.shouldTell(run_, report);
    const QString title = ReclaimReportText::title(report);
    logReport(run_, tell, title);
    if (!tell)
        return;
    const QString body = ReclaimReportText::body(report);
    platform::desktopNotifier().show(title, body, [title, body] { modSystray::ShowTrayMessage(title, body); });
}

void frmindex::Form_Resize()
{
    if (!(windowState() & Qt::WindowMinimized))
        return;
    // Without a notification area a hidden window could not be brought back:
    // there the window stays minimised on the task bar.
    if (!platform::trayHost().isAvailable())
        return;
    modSystray::AddTrayIcon(this, programIcon(), QStringLiteral("Kestro"));
    hide();
}

void frmindex::Form_MouseMove(int, int, float x, float)
{
    if (modSystray::TrayMouseEvent(x) != QLatin1String("LEFTDOWN"))
        return;
    restoreWindow();
}

void frmindex::restoreWindow()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    modSystray::RemoveTrayIcon();
    // A settings window left open (it blocks this one) comes back on top of it.
    if (settingsWindow_ && settingsWindow_->isVisible()) {
        settingsWindow_->setWindowState(settingsWindow_->windowState() & ~Qt::WindowMinimized);
        settingsWindow_->raise();
        settingsWindow_->activateWindow();
    }
}

void frmindex::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void frmindex::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    Form_MouseMove(int(event->buttons()), int(event->modifiers()),
                   static_cast<float>(pos.x() * platform::twipsPerPixelX()),
                   static_cast<float>(pos.y() * platform::twipsPerPixelY()));
}

void frmindex::closeEvent(QCloseEvent* event)
{
    // Closing the main window ends the program: nothing is left running unseen.
    event->accept();
    QCoreApplication::quit();
}
