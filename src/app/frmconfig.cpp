#include "frmconfig.h"
#include "AppPixmap.h"

#include "AutoOptimisation.h"
#include "Language.h"
#include "LanguageLabel.h"
#include "SettingsFile.h"
#include "StoredForm.h"
#include "MainWindowLink.h"

#include <tray/modSystray.h>

#include "platform/os/Autostart.h"
#include "platform/forms/EventPump.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/PngFile.h"

#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <controls/button/ctlButton.h>
#include <QTimer>

namespace {
constexpr int kWindowWidthTwips = 5355;
constexpr int kWindowHeightTwips = 3030;
constexpr int kMinuteMilliseconds = 60000;
constexpr int kMinutesMaxLength = 3;
// What the percentage field offers when memory-use optimisation is switched on.
constexpr int kDefaultUsageThreshold = 90;
const QColor kLabelGrey(0x80, 0x80, 0x80);

QFont windowFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    return font;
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
    setTextColour(label, kLabelGrey);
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
LanguageLabel* makeLanguageLabel(QWidget* parent, const QString& name, int left, int top, const QString& text)
{
    auto* label = new LanguageLabel(text, parent);
    placeLabel(label, name, left, top);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    label->setCursor(
        QCursor(QPixmap::fromImage(platform::readPng(QStringLiteral(":/assets/app/language_pointer.png"))), 1, 1));
    label->adjustSize();
    return label;
}
} // namespace

frmconfig::frmconfig(MainWindowLink& mainWindow, qint64& minuteCount)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , MinuteCount(minuteCount)
    , main_(mainWindow)
    , workingIcon_(QPixmap::fromImage(platform::readPng(QStringLiteral(":/assets/app/working_icon.png"))))
{
    setObjectName(QStringLiteral("frmconfig"));
    setWindowTitle(QStringLiteral("Kestro"));
    setWindowIcon(QIcon(QPixmap::fromImage(platform::readPng(QStringLiteral(":/assets/app/kestro_icon.png")))));
    setFont(windowFont());
    setFixedSize(pixelsFromTwips(QRect(0, 0, kWindowWidthTwips, kWindowHeightTwips)).size());
    createControls();
}

frmconfig::~frmconfig() = default;

void frmconfig::createControls()
{
    lblconfiguracion_title = makeLabel(this, QStringLiteral("lblconfiguracion_title"), 120, 120);
    QFont bold = font();
    bold.setBold(true);
    lblconfiguracion_title->setFont(bold);
    setTextColour(lblconfiguracion_title, Qt::black);

    check_iniciarconwindows = new QCheckBox(this);
    check_iniciarconwindows->setObjectName(QStringLiteral("check_iniciarconwindows"));
    check_iniciarconwindows->setGeometry(pixelsFromTwips(QRect(240, 600, 4935, 255)));
    setTextColour(check_iniciarconwindows, kLabelGrey);

    // Between the start-up box and the minutes explanation: optimise when memory in
    // use reaches a percentage. Off until the box is ticked.
    check_umbral = new QCheckBox(this);
    check_umbral->setObjectName(QStringLiteral("check_umbral"));
    check_umbral->setGeometry(pixelsFromTwips(QRect(240, 900, 3600, 255)));
    setTextColour(check_umbral, kLabelGrey);
    txt_umbral = new QSpinBox(this);
    txt_umbral->setObjectName(QStringLiteral("txt_umbral"));
    txt_umbral->setGeometry(pixelsFromTwips(QRect(3840, 870, 900, 300)));
    txt_umbral->setRange(SettingsFile::kMinUsageThreshold, SettingsFile::kMaxUsageThreshold);
    txt_umbral->setValue(kDefaultUsageThreshold);
    txt_umbral->setSuffix(QStringLiteral(" %"));
    txt_umbral->setEnabled(false);
    connect(check_umbral, &QCheckBox::toggled, txt_umbral, &QWidget::setEnabled);

    lblconfiguracion_tiempodeop = makeLabel(this, QStringLiteral("lblconfiguracion_tiempodeop"), 240, 1200);

    txt_min = new QLineEdit(QStringLiteral("0"), this);
    txt_min->setObjectName(QStringLiteral("txt_min"));
    txt_min->setGeometry(pixelsFromTwips(QRect(240, 1560, 615, 285)));
    txt_min->setAlignment(Qt::AlignCenter);
    // The limit of 3 is on typed characters (the key filter); a longer value loaded
    // from the settings file is kept whole.
    txt_min->setMaxLength(static_cast<int>(SettingsFile::kMaxLineLength));
    // Every character goes through the key filter: no input method, no pasting,
    // no dropping and no X selection pasting around it.
    txt_min->setAttribute(Qt::WA_InputMethodEnabled, false);
    txt_min->setContextMenuPolicy(Qt::NoContextMenu);
    txt_min->setAcceptDrops(false);
    txt_min->installEventFilter(this);

    lblconfig_mininfo = makeLabel(this, QStringLiteral("lblconfig_mininfo"), 960, 1620, QStringLiteral("Min(s)."));

    ico_optrabajando = makePicture(this, QStringLiteral("ico_optrabajando"), QRect(4440, 1560, 240, 240),
                                   QStringLiteral(":/assets/app/working_icon.png"));
    ico_optrabajando->hide();

    img_spanish = makePicture(this, QStringLiteral("img_spanish"), QRect(240, 2160, 240, 165),
                              QStringLiteral(":/assets/app/flag_spanish.png"));
    LanguageLabel* spanish =
        makeLanguageLabel(this, QStringLiteral("lbl_spanish"), 600, 2160, QStringLiteral("Español"));
    lbl_spanish = spanish;
    img_english = makePicture(this, QStringLiteral("img_english"), QRect(1560, 2160, 240, 165),
                              QStringLiteral(":/assets/app/flag_english.png"));
    LanguageLabel* english =
        makeLanguageLabel(this, QStringLiteral("lbl_english"), 1920, 2160, QStringLiteral("English"));
    lbl_english = english;
    lbl_spanish->installEventFilter(this);
    lbl_english->installEventFilter(this);
    connect(spanish, &LanguageLabel::chosenByKey, this, &frmconfig::lbl_spanish_Click);
    connect(english, &LanguageLabel::chosenByKey, this, &frmconfig::lbl_english_Click);

    cmd_aceptar = new ctlButton(this);
    cmd_aceptar->setObjectName(QStringLiteral("cmd_aceptar"));
    cmd_aceptar->setGeometry(pixelsFromTwips(QRect(3600, 2520, 1575, 375)));
    applyStoredForm();

    connect(cmd_aceptar, &ctlButton::Click, this, &frmconfig::cmd_aceptar_Click);
    connect(check_iniciarconwindows, &QCheckBox::stateChanged, this, &frmconfig::check_iniciarconwindows_Click);

    timer_optimiza = new QTimer(this);
    timer_optimiza->setInterval(kMinuteMilliseconds);
    connect(timer_optimiza, &QTimer::timeout, this, &frmconfig::timer_optimiza_Timer);
    timer_optimiza->start();
}

// The accept button's look and settings come from the window's stored form.
void frmconfig::applyStoredForm()
{
    applyStoredProperties(loadStoredForm(QStringLiteral("frmconfig"), this), cmd_aceptar);
}

void frmconfig::Form_Load()
{
    // A missing or damaged settings file leaves what it cannot give as it stands
    // and the interface speaks Spanish.
    const std::optional<SettingsFile::Lines> lines = SettingsFile::read(SettingsFile::path());
    if (lines) {
        txt_min->setText(lines->minutes);
        if (const std::optional<int> value = SettingsFile::checkBoxValue(lines->startWithSystem)) {
            setCheckBoxValue(*value);
            setUsageThreshold(lines->usageThreshold);
        }
    }
    LanguageKey = SettingsFile::shownLanguageKey(lines);
    main_.idioma(LanguageKey);
}

int frmconfig::checkBoxValue() const
{
    switch (check_iniciarconwindows->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

int frmconfig::usageThreshold() const
{
    return check_umbral->isChecked() ? txt_umbral->value() : 0;
}

void frmconfig::setUsageThreshold(int threshold)
{
    check_umbral->setChecked(threshold != 0);
    if (threshold != 0)
        txt_umbral->setValue(threshold);
}

void frmconfig::setCheckBoxValue(int value)
{
    if (value == 2)
        check_iniciarconwindows->setTristate(true);
    check_iniciarconwindows->setCheckState(value == 1   ? Qt::Checked
                                           : value == 2 ? Qt::PartiallyChecked
                                                        : Qt::Unchecked);
}

void frmconfig::cmd_aceptar_Click()
{
    platform::processEvents();
    const QString file = SettingsFile::path();
    const QByteArray bytes = SettingsFile::compose(checkBoxValue(), txt_min->text(), LanguageKey, usageThreshold());
    QString reason;
    if (!SettingsFile::write(file, bytes, &reason)) {
        platform::messageBox().show(this, QStringLiteral("Kestro"),
                                    QStringLiteral("The settings could not be saved to\n%1\n\nReason: %2\n\n"
                                                   "The file was left as it was, and this window keeps your changes, "
                                                   "so you can try again or close it.")
                                        .arg(QDir::toNativeSeparators(file), reason),
                                    platform::MessageBox::Icon::Warning);
        return;
    }
    accept(); // hides the window; the settings button's modal show returns
}

void frmconfig::applyTexts(const LanguageTexts& texts)
{
    lblconfiguracion_title->setText(texts.settingsTitle);
    // Measuring the title loads its bold face; a window not shown yet leaves that
    // to its showing (below).
    if (isVisible())
        lblconfiguracion_title->adjustSize();
    check_iniciarconwindows->setText(texts.startWithSystem);
    lblconfiguracion_tiempodeop->setText(texts.minutesExplained);
    lblconfiguracion_tiempodeop->adjustSize();
    cmd_aceptar->setCaption(texts.accept);
    check_umbral->setText(texts.usageThreshold);
    // The percentage follows the text, whose length depends on the language.
    check_umbral->adjustSize();
    txt_umbral->move(check_umbral->geometry().right() + 4, txt_umbral->y());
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
    if (check_iniciarconwindows->checkState() != Qt::PartiallyChecked)
        check_iniciarconwindows->setTristate(false);

    QString error;
    const bool ticked = checkBoxValue() == 1;
    const bool done = ticked ? platform::writeAutostartEntry(SettingsFile::executablePath(), &error)
                             : platform::removeAutostartEntry(&error);
    if (done)
        return;
    platform::messageBox().show(this, QStringLiteral("Kestro"),
                                (ticked ? QStringLiteral("Kestro could not set itself to start when you log on: %1.")
                                        : QStringLiteral("Kestro could not stop itself from starting when you log "
                                                         "on: %1."))
                                    .arg(error),
                                platform::MessageBox::Icon::Warning);
}

void frmconfig::showEvent(QShowEvent* event)
{
    lblconfiguracion_title->adjustSize();
    QDialog::showEvent(event);
}

// The window has no minimise button, yet a window manager may minimise it anyway
// (with its owner, or from a menu). While it is open it blocks the main window, so
// it comes straight back rather than leave the user nothing to return to.
void frmconfig::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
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
    if (!AutoOptimisation::minuteRunDue(MinuteCount, txt_min->text()))
        return;
    runAutomaticOptimisation();
    MinuteCount = 0;
}

void frmconfig::runAutomaticOptimisation()
{
    modSystray::ChangeTrayIcon(workingIcon_);
    main_.opmitiza();
}

bool frmconfig::txt_min_KeyPress(int keyAscii) const
{
    const bool allowed = keyAscii == 8 || keyAscii == 45 || keyAscii == 46 || (keyAscii >= 48 && keyAscii <= 57);
    if (!allowed)
        return false;
    // At most 3 typed characters; backspace always passes.
    const qsizetype keptLength = txt_min->text().size() - txt_min->selectedText().size();
    if (keyAscii != 8 && keptLength >= kMinutesMaxLength)
        return false;
    const int caret = txt_min->hasSelectedText() ? txt_min->selectionStart() : txt_min->cursorPosition();
    return !(keyAscii == 45 && caret != 0);
}

bool frmconfig::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txt_min) {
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
    if ((watched == lbl_english || watched == lbl_spanish) && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* label = static_cast<QLabel*>(watched);
        if (mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint())) {
            if (label == lbl_english)
                lbl_english_Click();
            else
                lbl_spanish_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
