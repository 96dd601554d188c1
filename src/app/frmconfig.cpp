#include "frmconfig.h"

#include <core/language/WatchTexts.h>
#include "AppPixmap.h"

#include "AutoOptimisation.h"
#include "core/language/Language.h"
#include "LanguageLabel.h"
#include "core/settings/SettingsFile.h"
#include "StoredForm.h"
#include "MainWindowLink.h"

#include <tray/modSystray.h>

#include "platform/os/Autostart.h"
#include "platform/forms/DrawnFont.h"
#include "platform/forms/EventPump.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/PngFile.h"

#include <QCheckBox>
#include <QDir>
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <algorithm>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <controls/button/ctlButton.h>
#include <QTimer>

namespace {
constexpr int kSettingsWidthTwips = 5355;
constexpr int kSettingsHeightTwips = 3030;
constexpr int kMinuteMilliseconds = 60000;
constexpr int kMinutesMaxLength = 3;
// What the percentage field offers when memory-use optimisation is switched on.
constexpr int kDefaultUsageThreshold = 90;
const QColor kSettingsLabelGrey(0x80, 0x80, 0x80);

QFont windowFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    return platform::drawnFont(font);
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

QLabel* placeLabel(QLabel* label, const QString& name, int left, int top)
{
    label->setObjectName(name);
    label->move(pixelsFromTwips(QRect(left, top, 0, 0)).topLeft());
    setTextColour(label, kSettingsLabelGrey);
    label->adjustSize();
    return label;
}

QLabel* makeLabel(QWidget* parent, const QString& name, int left, int top, const QString& text = QString())
{
    return placeLabel(new QLabel(text, parent), name, left, top);
}

QLabel* makePicture(QWidget* parent, const QString& name, const QRect& twips, const QString& resource)
{
    auto* picture = new QLabel(parent);
    picture->setObjectName(name);
    picture->setGeometry(pixelsFromTwips(twips));
    picture->setPixmap(uncachedPixmap(resource, parent->devicePixelRatioF()));
    picture->setScaledContents(true);
    return picture;
}

// The language labels: underlined, with their own pointer, and reachable with Tab.
LanguageLabel* makeLanguageLabel(QWidget* parent, const QString& name, int left, int top, const QString& text,
                                 const QCursor& pointer)
{
    auto* label = new LanguageLabel(text, parent);
    placeLabel(label, name, left, top);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    label->setCursor(pointer);
    label->adjustSize();
    return label;
}
Qt::CheckState checkStateOf(int checkBoxValue)
{
    return checkBoxValue == 1 ? Qt::Checked : checkBoxValue == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}
} // namespace

// The controls, owned by the window as their parent.
struct frmconfig::Controls {
    QLabel* lblconfiguracion_title = nullptr;
    QCheckBox* check_iniciarconwindows = nullptr;
    QLabel* lblconfiguracion_tiempodeop = nullptr;
    QLineEdit* txt_min = nullptr;
    QCheckBox* check_umbral = nullptr;
    QSpinBox* txt_umbral = nullptr;
    QCheckBox* check_avisar = nullptr; // the low-memory warning
    QLabel* lblconfig_mininfo = nullptr;
    QLabel* ico_optrabajando = nullptr;
    QLabel* img_spanish = nullptr;
    LanguageLabel* lbl_spanish = nullptr;
    QLabel* img_english = nullptr;
    LanguageLabel* lbl_english = nullptr;
    ctlButton* cmd_aceptar = nullptr;
};

frmconfig::frmconfig(MainWindowLink& mainWindow, qint64& minuteCount)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , MinuteCount(minuteCount)
    , main_(mainWindow)
{
    setObjectName(QStringLiteral("frmconfig"));
    setWindowTitle(QStringLiteral("Kestro"));
    setFont(windowFont());
    setFixedSize(pixelsFromTwips(QRect(0, 0, kSettingsWidthTwips, kSettingsHeightTwips)).size());
    timer_optimiza = new QTimer(this);
    timer_optimiza->setInterval(kMinuteMilliseconds);
    connect(timer_optimiza, &QTimer::timeout, this, &frmconfig::timer_optimiza_Timer);
    timer_optimiza->start();
}

frmconfig::~frmconfig() = default;

frmconfig::Controls& frmconfig::controls()
{
    if (!controls_)
        createControls();
    return *controls_;
}

// clang-format off
QLabel* frmconfig::lblconfiguracion_title() { return controls().lblconfiguracion_title; }
QCheckBox* frmconfig::check_iniciarconwindows() { return controls().check_iniciarconwindows; }
QLabel* frmconfig::lblconfiguracion_tiempodeop() { return controls().lblconfiguracion_tiempodeop; }
QLineEdit* frmconfig::txt_min() { return controls().txt_min; }
QCheckBox* frmconfig::check_umbral() { return controls().check_umbral; }
QSpinBox* frmconfig::txt_umbral() { return controls().txt_umbral; }
QLabel* frmconfig::lblconfig_mininfo() { return controls().lblconfig_mininfo; }
QLabel* frmconfig::ico_optrabajando() { return controls().ico_optrabajando; }
QLabel* frmconfig::img_spanish() { return controls().img_spanish; }
QLabel* frmconfig::lbl_spanish() { return controls().lbl_spanish; }
QLabel* frmconfig::img_english() { return controls().img_english; }
QLabel* frmconfig::lbl_english() { return controls().lbl_english; }
ctlButton* frmconfig::cmd_aceptar() { return controls().cmd_aceptar; }
// clang-format on

void frmconfig::setVisible(bool visible)
{
    if (visible)
        controls();
    QWidget::setVisible(visible);
    if (!visible && modalLoop_)
        modalLoop_->exit();
}

int frmconfig::exec()
{
    result_ = Rejected;
    setWindowModality(Qt::ApplicationModal);
    show();
    if (!isVisible())
        return result_;
    QEventLoop loop;
    modalLoop_ = &loop;
    const QPointer<frmconfig> alive(this);
    loop.exec(QEventLoop::DialogExec);
    if (!alive)
        return Rejected;
    modalLoop_ = nullptr;
    return result_;
}

// Placed as a dialog without a parent is: centred on the screen under the pointer,
// its frame taken to be as large as the frame of a window already shown.
void frmconfig::centreOnScreen()
{
    int frameWidth = 0, frameHeight = 0;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            frameWidth = std::max(frameWidth, window->geometry().x() - window->x());
            frameHeight = std::max(frameHeight, window->geometry().y() - window->y());
        }
    }
    // A window manager that reports no frame, or an odd one: the usual title bar.
    if (frameWidth == 0 || frameHeight == 0 || frameWidth >= 10 || frameHeight >= 40) {
        frameWidth = 10;
        frameHeight = 40;
    }
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect desk = screen->availableGeometry();
    QPoint at(desk.x() + desk.width() / 2 - width() / 2 - frameWidth,
              desk.y() + desk.height() / 2 - height() / 2 - frameHeight);
    at.setX(std::clamp(at.x(), desk.x(), std::max(desk.x(), desk.right() + 1 - width() - frameWidth)));
    at.setY(std::clamp(at.y(), desk.y(), std::max(desk.y(), desk.bottom() + 1 - height() - frameHeight)));
    move(at);
}

void frmconfig::accept()
{
    result_ = Accepted;
    hide();
}

void frmconfig::reject()
{
    result_ = Rejected;
    hide();
}

void frmconfig::closeEvent(QCloseEvent* event)
{
    result_ = Rejected;
    QWidget::closeEvent(event);
}

void frmconfig::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Cancel)) {
        reject();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The controls take over the settings the window held without them.
void frmconfig::createControls()
{
    controls_ = std::make_unique<Controls>();
    Controls& c = *controls_;
    setWindowIcon(QIcon(main_.programIcon().pixmap(QSize(16, 16), 1.0)));

    c.lblconfiguracion_title = makeLabel(this, QStringLiteral("lblconfiguracion_title"), 120, 120);
    QFont bold = font();
    bold.setBold(true);
    c.lblconfiguracion_title->setFont(bold);
    setTextColour(c.lblconfiguracion_title, Qt::black);

    c.check_iniciarconwindows = new QCheckBox(this);
    c.check_iniciarconwindows->setObjectName(QStringLiteral("check_iniciarconwindows"));
    c.check_iniciarconwindows->setGeometry(pixelsFromTwips(QRect(240, 600, 4935, 255)));
    setTextColour(c.check_iniciarconwindows, kSettingsLabelGrey);
    // The greyed state comes only from a stored 2.
    c.check_iniciarconwindows->setTristate(settings_.checkBox == 2);
    c.check_iniciarconwindows->setCheckState(checkStateOf(settings_.checkBox));

    // Between the start-up box and the minutes explanation: optimise when memory in
    // use reaches a percentage. Off until the box is ticked.
    c.check_umbral = new QCheckBox(this);
    c.check_umbral->setObjectName(QStringLiteral("check_umbral"));
    c.check_umbral->setGeometry(pixelsFromTwips(QRect(240, 900, 3600, 255)));
    setTextColour(c.check_umbral, kSettingsLabelGrey);
    c.txt_umbral = new QSpinBox(this);
    c.txt_umbral->setObjectName(QStringLiteral("txt_umbral"));
    c.txt_umbral->setGeometry(pixelsFromTwips(QRect(3840, 870, 900, 300)));
    c.txt_umbral->setRange(SettingsFile::kMinUsageThreshold, SettingsFile::kMaxUsageThreshold);
    c.txt_umbral->setValue(settings_.usageThreshold != 0 ? settings_.usageThreshold : kDefaultUsageThreshold);
    c.txt_umbral->setSuffix(QStringLiteral(" %"));
    c.check_umbral->setChecked(settings_.usageThreshold != 0);
    c.txt_umbral->setEnabled(settings_.usageThreshold != 0);
    connect(c.check_umbral, &QCheckBox::toggled, c.txt_umbral, &QWidget::setEnabled);
    c.check_avisar = new QCheckBox(this);
    c.check_avisar->setObjectName(QStringLiteral("check_avisar"));
    c.check_avisar->setGeometry(pixelsFromTwips(QRect(240, 1870, 4935, 255)));
    setTextColour(c.check_avisar, kSettingsLabelGrey);
    c.check_avisar->setChecked(settings_.warnWhenLow);

    c.lblconfiguracion_tiempodeop = makeLabel(this, QStringLiteral("lblconfiguracion_tiempodeop"), 240, 1200);

    c.txt_min = new QLineEdit(this);
    c.txt_min->setObjectName(QStringLiteral("txt_min"));
    c.txt_min->setGeometry(pixelsFromTwips(QRect(240, 1560, 615, 285)));
    c.txt_min->setAlignment(Qt::AlignCenter);
    // The limit of 3 is on typed characters (the key filter); a longer value loaded
    // from the settings file is kept whole.
    c.txt_min->setMaxLength(static_cast<int>(SettingsFile::kMaxLineLength));
    c.txt_min->setText(settings_.minutes);
    // Every character goes through the key filter: no input method, no pasting,
    // no dropping and no X selection pasting around it.
    c.txt_min->setAttribute(Qt::WA_InputMethodEnabled, false);
    c.txt_min->setContextMenuPolicy(Qt::NoContextMenu);
    c.txt_min->setAcceptDrops(false);
    c.txt_min->installEventFilter(this);
    // A screen reader names the field by the sentence above it.
    c.lblconfiguracion_tiempodeop->setBuddy(c.txt_min);

    c.lblconfig_mininfo = makeLabel(this, QStringLiteral("lblconfig_mininfo"), 960, 1620, QStringLiteral("Min(s)."));

    c.ico_optrabajando = makePicture(this, QStringLiteral("ico_optrabajando"), QRect(4440, 1560, 240, 240),
                                     QStringLiteral(":/assets/app/working_icon.png"));
    c.ico_optrabajando->hide();

    // One pointer picture for both language labels.
    const QCursor pointer(QPixmap::fromImage(platform::readPng(QStringLiteral(":/assets/app/language_pointer.png"))), 1,
                          1);
    c.img_spanish = makePicture(this, QStringLiteral("img_spanish"), QRect(240, 2160, 240, 165),
                                QStringLiteral(":/assets/app/flag_spanish.png"));
    c.lbl_spanish =
        makeLanguageLabel(this, QStringLiteral("lbl_spanish"), 600, 2160, QStringLiteral("Español"), pointer);
    c.img_english = makePicture(this, QStringLiteral("img_english"), QRect(1560, 2160, 240, 165),
                                QStringLiteral(":/assets/app/flag_english.png"));
    c.lbl_english =
        makeLanguageLabel(this, QStringLiteral("lbl_english"), 1920, 2160, QStringLiteral("English"), pointer);
    // The flags stand beside their language's name; a screen reader names them so.
    c.img_spanish->setAccessibleName(c.lbl_spanish->text());
    c.img_english->setAccessibleName(c.lbl_english->text());
    c.lbl_spanish->installEventFilter(this);
    c.lbl_english->installEventFilter(this);
    connect(c.lbl_spanish, &LanguageLabel::chosenByKey, this, &frmconfig::lbl_spanish_Click);
    connect(c.lbl_english, &LanguageLabel::chosenByKey, this, &frmconfig::lbl_english_Click);

    c.cmd_aceptar = new ctlButton(this);
    c.cmd_aceptar->setObjectName(QStringLiteral("cmd_aceptar"));
    c.cmd_aceptar->setGeometry(pixelsFromTwips(QRect(3600, 2520, 1575, 375)));
    applyStoredForm();

    connect(c.cmd_aceptar, &ctlButton::Click, this, &frmconfig::cmd_aceptar_Click);
    // Connected once the box shows the loaded value: building it runs no handler.
    connect(c.check_iniciarconwindows, &QCheckBox::stateChanged, this, &frmconfig::check_iniciarconwindows_Click);
    retranslate();
}

// The accept button's look and settings come from the window's stored form.
void frmconfig::applyStoredForm()
{
    applyStoredProperties(loadStoredForm(QStringLiteral("frmconfig"), this), controls_->cmd_aceptar);
}

void frmconfig::Form_Load()
{
    // A missing or damaged settings file leaves what it cannot give as it stands
    // and the interface speaks Spanish.
    const std::optional<SettingsFile::Lines> lines = SettingsFile::read(SettingsFile::path());
    if (lines) {
        setMinutesText(lines->minutes);
        if (const std::optional<int> value = SettingsFile::checkBoxValue(lines->startWithSystem)) {
            setCheckBoxValue(*value);
            setUsageThreshold(lines->usageThreshold);
            if (controls_)
                controls_->check_avisar->setChecked(lines->warnWhenLow);
            else
                settings_.warnWhenLow = lines->warnWhenLow;
        }
    }
    LanguageKey = SettingsFile::shownLanguageKey(lines);
    main_.idioma(LanguageKey);
}

int frmconfig::checkBoxValue() const
{
    if (!controls_)
        return settings_.checkBox;
    switch (controls_->check_iniciarconwindows->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

void frmconfig::setMinutesText(const QString& minutes)
{
    if (controls_)
        controls_->txt_min->setText(minutes);
    else
        settings_.minutes = minutes;
}

QString frmconfig::minutesText() const
{
    return controls_ ? controls_->txt_min->text() : settings_.minutes;
}

int frmconfig::usageThreshold() const
{
    if (!controls_)
        return settings_.usageThreshold;
    return controls_->check_umbral->isChecked() ? controls_->txt_umbral->value() : 0;
}

bool frmconfig::warnWhenLow() const
{
    return controls_ ? controls_->check_avisar->isChecked() : settings_.warnWhenLow;
}

void frmconfig::setUsageThreshold(int threshold)
{
    if (!controls_) {
        settings_.usageThreshold = threshold;
        return;
    }
    controls_->check_umbral->setChecked(threshold != 0);
    if (threshold != 0)
        controls_->txt_umbral->setValue(threshold);
}

// A change of the value runs the box's Click handling, as a change of the box does.
void frmconfig::setCheckBoxValue(int value)
{
    if (!controls_) {
        if (value == settings_.checkBox)
            return;
        settings_.checkBox = value;
        check_iniciarconwindows_Click();
        return;
    }
    QCheckBox* box = controls_->check_iniciarconwindows;
    if (value == 2)
        box->setTristate(true);
    box->setCheckState(checkStateOf(value));
}

void frmconfig::cmd_aceptar_Click()
{
    platform::processEvents();
    const QString file = SettingsFile::path();
    const QByteArray bytes =
        SettingsFile::compose(checkBoxValue(), minutesText(), LanguageKey, usageThreshold(), warnWhenLow());
    QString reason;
    if (!SettingsFile::write(file, bytes, &reason)) {
        platform::messageBox().show(
            this, QStringLiteral("Kestro"),
            say(QT_TRANSLATE_NOOP("frmconfig", "The settings could not be saved to\n%1\n\nReason: %2\n\n"
                                               "The file was left as it was, and this window keeps your "
                                               "changes, so you can try again or close it."))
                .arg(QDir::toNativeSeparators(file), reason),
            platform::MessageBox::Icon::Warning);
        return;
    }
    accept(); // hides the window; the settings button's modal show returns
}

QString frmconfig::say(const char* source) const
{
    return Language::text("frmconfig", source);
}

void frmconfig::retranslate()
{
    if (!controls_)
        return;
    const LanguageTexts texts = Language::texts();
    Controls& c = *controls_;
    c.lblconfiguracion_title->setText(texts.settingsTitle);
    // Measuring the title loads its bold face; a window not shown yet leaves that
    // to its showing (below).
    if (isVisible())
        c.lblconfiguracion_title->adjustSize();
    c.check_iniciarconwindows->setText(texts.startWithSystem);
    c.lblconfiguracion_tiempodeop->setText(texts.minutesExplained);
    c.lblconfiguracion_tiempodeop->adjustSize();
    c.cmd_aceptar->setCaption(texts.accept);
    c.check_umbral->setText(texts.usageThreshold);
    c.txt_umbral->setAccessibleName(texts.usageThreshold);
    c.lbl_english->setChosen(Language::key() == Language::kEnglishKey);
    c.lbl_spanish->setChosen(Language::key() == Language::kSpanishKey);
    c.check_avisar->setText(WatchTexts::settingText());
    // The percentage follows the text, whose length depends on the language.
    c.check_umbral->adjustSize();
    c.txt_umbral->move(c.check_umbral->geometry().right() + 4, c.txt_umbral->y());
}

void frmconfig::lbl_english_Click()
{
    LanguageKey = Language::kEnglishKey;
    main_.idioma(LanguageKey);
}

void frmconfig::lbl_spanish_Click()
{
    LanguageKey = Language::kSpanishKey;
    main_.idioma(LanguageKey);
}

// Runs on every change of the box, from a click or from the load.
void frmconfig::check_iniciarconwindows_Click()
{
    // The greyed state comes only from a stored 2; a click never leads back to it.
    if (controls_ && controls_->check_iniciarconwindows->checkState() != Qt::PartiallyChecked)
        controls_->check_iniciarconwindows->setTristate(false);

    QString error;
    const bool ticked = checkBoxValue() == 1;
    const bool done = ticked ? platform::writeAutostartEntry(SettingsFile::executablePath(), &error)
                             : platform::removeAutostartEntry(&error);
    if (done)
        return;
    platform::messageBox().show(
        this, QStringLiteral("Kestro"),
        (ticked ? say(QT_TRANSLATE_NOOP("frmconfig", "Kestro could not set itself to start when you log on: %1."))
                : say(QT_TRANSLATE_NOOP("frmconfig", "Kestro could not stop itself from "
                                                     "starting when you log on: %1.")))
            .arg(error),
        platform::MessageBox::Icon::Warning);
}

void frmconfig::showEvent(QShowEvent* event)
{
    controls().lblconfiguracion_title->adjustSize();
    // Placed at each show unless moved by the program; the place is the window
    // system's to change, as a dialog's is.
    if (!event->spontaneous() && !testAttribute(Qt::WA_Moved)) {
        centreOnScreen();
        setAttribute(Qt::WA_Moved, false);
    }
    QWidget::showEvent(event);
}

// The window has no minimise button, yet a window manager may minimise it anyway
// (with its owner, or from a menu). While it is open it blocks the main window, so
// it comes straight back rather than leave the user nothing to return to.
void frmconfig::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized) || !isVisible())
        return;
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() || !(windowState() & Qt::WindowMinimized))
            return;
        setWindowState(windowState() & ~Qt::WindowMinimized);
        raise();
        activateWindow();
    });
}

void frmconfig::timer_optimiza_Timer()
{
    ++MinuteCount;
    if (!AutoOptimisation::minuteRunDue(MinuteCount, minutesText()))
        return;
    runAutomaticOptimisation();
    MinuteCount = 0;
}

void frmconfig::runAutomaticOptimisation()
{
    if (workingIcon_.isNull())
        workingIcon_ = QIcon(QPixmap::fromImage(platform::readPng(QStringLiteral(":/assets/app/working_icon.png"))));
    modSystray::ChangeTrayIcon(workingIcon_);
    main_.optimiseAutomatically();
}

bool frmconfig::txt_min_KeyPress(int keyAscii)
{
    const QLineEdit* field = txt_min();
    const bool allowed = keyAscii == 8 || keyAscii == 45 || keyAscii == 46 || (keyAscii >= 48 && keyAscii <= 57);
    if (!allowed)
        return false;
    // At most 3 typed characters; backspace always passes.
    const qsizetype keptLength = field->text().size() - field->selectedText().size();
    if (keyAscii != 8 && keptLength >= kMinutesMaxLength)
        return false;
    const int caret = field->hasSelectedText() ? field->selectionStart() : field->cursorPosition();
    return !(keyAscii == 45 && caret != 0);
}

// Installed on the controls, so they exist when it runs.
bool frmconfig::eventFilter(QObject* watched, QEvent* event)
{
    if (!controls_)
        return QWidget::eventFilter(watched, event);
    const Controls& c = *controls_;
    if (watched == c.txt_min) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::Paste))
                return true;
            const QString text = key->text();
            // Keys that type no character (arrows, Delete, Tab, Enter, Escape...) are not filtered.
            if (text.size() != 1 || !(text.at(0).isPrint() || text.at(0) == QChar(8)))
                return false;
            return !txt_min_KeyPress(text.at(0).unicode());
        }
        const bool middleButton =
            (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
            && static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
        return middleButton; // the X selection would be pasted past the filter
    }
    if ((watched == c.lbl_english || watched == c.lbl_spanish) && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* label = static_cast<QLabel*>(watched);
        if (mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint())) {
            if (label == c.lbl_english)
                lbl_english_Click();
            else
                lbl_spanish_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
