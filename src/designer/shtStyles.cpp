#include "shtStyles.h"

#include "PreviewBox.h"
#include "controls/button/ctlButton.h"
#include "platform/forms/Colors.h"
#include "platform/forms/EventPump.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/MouseButtons.h"
#include "platform/forms/Screen.h"
#include "platform/os/SettingsStore.h"
#include "skin/basGeneral.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <cmath>
#include <limits>

const QString shtStyles::kProgramTitle = QStringLiteral("Kestro");
const QString shtStyles::kStylesApplication = QStringLiteral("Varnel Buttons");
const QString shtStyles::kStylesSection = QStringLiteral("Button Themes");
const QString shtStyles::kStylesKey = QStringLiteral("Path");
const QString shtStyles::kProgramSection = QStringLiteral("Settings");
const QString shtStyles::kProgramKey = QStringLiteral("ThemePath");

using platform::pixelsFromTwips;

namespace {

using platform::kFixedTwipsPerPixel;
constexpr int kTimerInterval = 100;
constexpr int kMostPictures = 1000;
const QRect kCanvasPlace(0, 0, 6375, 3075);
const QRect kFirstBoxPlace(120, 120, 1335, 300);
const QString kThemePattern = QStringLiteral("*.qdl");

// The theme files of a folder, sorted by name. The folder is taken as it is
// written: nothing in it is expanded.
QStringList themeFilesOf(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    return QDir(folder).entryList({kThemePattern}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

bool holdsThemeFiles(const QString& folder)
{
    return !themeFilesOf(folder).isEmpty();
}

int16_t toInt16(int value)
{
    return static_cast<int16_t>(
        std::clamp<int>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

} // namespace

shtStyles::shtStyles(SelectedControls selectedControls, const QString& programFolder, QWidget* parent)
    : QWidget(parent)
    , selectedControls_(std::move(selectedControls))
    , programFolder_(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder)
{
    setWindowTitle(tr("General"));
    createControls();
    Initialize();
    Timer1.setInterval(kTimerInterval);
    connect(&Timer1, &QTimer::timeout, this, &shtStyles::Timer1_Timer);
    Timer1.start();
}

shtStyles::~shtStyles() = default;

// --- Controls ----------------------------------------------------------------------

QLabel* shtStyles::makeLabel(const QString& text, const QRect& twips)
{
    auto* label = new QLabel(text, this);
    QRect place = pixelsFromTwips(twips);
    place.setWidth(std::max(place.width(), label->sizeHint().width()));
    label->setGeometry(place);
    return label;
}

void shtStyles::createControls()
{
    setFixedSize(pixelsFromTwips(QRect(0, 0, kPageWidth, kPageHeight)).size());
    QPalette page = palette();
    page.setColor(QPalette::Window, platform::toQColor(kBackColor));
    setPalette(page);
    setAutoFillBackground(true);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);

    Label2 = makeLabel(tr("Styles Path : (Loads *.Qdl Styles)"), QRect(120, 0, 4935, 255));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(pixelsFromTwips(QRect(120, 240, 6735, 285)));
    Text1->setPlaceholderText(tr("Folder of the theme files"));
    Text1->installEventFilter(this);
    Label1 = makeLabel(tr("Select Theme Type :"), QRect(120, 600, 4695, 255));
    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    File1->setGeometry(pixelsFromTwips(QRect(120, 840, 6735, 1005)));
    connect(File1, &QListWidget::currentRowChanged, this, [this] { File1_Click(); });
    Label6 = makeLabel(tr("Buttons Preview / Test :"), QRect(120, 2040, 1740, 195));

    Picture3 = new QWidget(this);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setGeometry(pixelsFromTwips(QRect(135, 2280, 6720, kViewportHeight)));
    Picture3->installEventFilter(this);
    Picture2 = new QWidget(Picture3);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    setCanvasPlace(kCanvasPlace);

    state1_ = {makeBox(1, 0)};
    state2_ = {makeBox(2, 0)};
    state3_ = {makeBox(3, 0)};
    state1_[0]->setPlaceTwips(kFirstBoxPlace);
    state2_[0]->setPlaceTwips(kFirstBoxPlace.translated(1440, 0));
    state3_[0]->setPlaceTwips(kFirstBoxPlace.translated(2880, 0));
    for (PreviewBox* box : {state1_[0], state2_[0], state3_[0]})
        box->hide();

    VScroll1 = new QScrollBar(Qt::Vertical, Picture3);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->setGeometry(pixelsFromTwips(QRect(6405, 0, 255, 3030)));
    VScroll1->setRange(0, 0);
    VScroll1->setSingleStep(kScrollStep);
    VScroll1->setPageStep(1000);
    connect(VScroll1, &QScrollBar::valueChanged, this, [this] { VScroll1_Change(); });

    Picture1.setBackColor(kBackColor);
    Picture1.resize(pixelsFromTwips(QRect(0, 0, 735, 255)).size());
}

PreviewBox* shtStyles::makeBox(int face, int index)
{
    auto* box = new PreviewBox(face, index, Picture2);
    box->setBackColor(kBackColor);
    connect(box, &PreviewBox::mouseDown, this, &shtStyles::State_MouseDown);
    connect(box, &PreviewBox::mouseMoved, this, &shtStyles::State_MouseMove);
    connect(box, &PreviewBox::mouseUp, this, [this](int upFace, int upIndex, int) { State_MouseUp(upFace, upIndex); });
    return box;
}

void shtStyles::setCanvasPlace(const QRect& twips)
{
    canvasPlace_ = twips;
    Picture2->setGeometry(pixelsFromTwips(twips));
}

void shtStyles::setCanvasHeight(int twips, int scrollMaximum)
{
    setCanvasPlace(QRect(canvasPlace_.x(), canvasPlace_.y(), canvasPlace_.width(), twips));
    VScroll1->setMaximum(scrollMaximum);
}

bool shtStyles::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Text1 && event->type() == QEvent::KeyRelease)
        Text1_KeyUp();
    // The wheel over the previews scrolls them.
    if (watched == Picture3 && event->type() == QEvent::Wheel) {
        QCoreApplication::sendEvent(VScroll1, event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- Start ---------------------------------------------------------------------------

// The folder, by priority: the stored styles path, the program's themes
// subfolder (or else the installed themes), the program's folder, the program's stored theme path, the text as
// it stands.
void shtStyles::Initialize()
{
    platform::SettingsStore& store = platform::settingsStore();
    setWindowTitle(kProgramTitle + tr(" - Select Button Style!"));
    Text1->setText(store.read(kProgramTitle, kProgramSection, kProgramKey, Text1->text()));
    if (holdsThemeFiles(programFolder_))
        Text1->setText(programFolder_);
    // Our theme files lie in a themes folder beside the program in a build or a
    // portable copy, and in the shared data folder of an installed one.
    const QString themesFolder = QDir(programFolder_).filePath(QStringLiteral("themes"));
    const QString installedThemes =
        QDir::cleanPath(QDir(programFolder_).filePath(QStringLiteral(KESTRO_DATA_FROM_BIN "/themes")));
    if (holdsThemeFiles(themesFolder))
        Text1->setText(themesFolder);
    else if (holdsThemeFiles(installedThemes))
        Text1->setText(installedThemes);
    const QString stored = store.read(kStylesApplication, kStylesSection, kStylesKey, QString());
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        Text1->setText(stored);
    setFile1Folder(Text1->text());
}

void shtStyles::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    Label2->setText(tr("Styles Path : (Loads *.Qdl Styles)"));
    Text1->setPlaceholderText(tr("Folder of the theme files"));
    Label1->setText(tr("Select Theme Type :"));
    Label6->setText(tr("Buttons Preview / Test :"));
    setWindowTitle(kProgramTitle + tr(" - Select Button Style!"));
}

void shtStyles::selectionChanged()
{
    Timer1.start();
}

// Acts once: loads the first selected button's theme file and scrolls its style
// into view, or, without a selection, loads the first file of the list.
void shtStyles::Timer1_Timer()
{
    Timer1.stop();
    const QList<ctlButton*> selected = selectedControls_ ? selectedControls_() : QList<ctlButton*>();
    if (selected.isEmpty()) {
        if (File1->count() > 0)
            selectFileEntry(0);
        return;
    }
    const int fileNo = selected.first()->theme_file_no();
    const int styleNo = selected.first()->theme_no();
    selectFileEntry(fileNo);
    setWindowTitle(
        tr("%1 - Theme File Selected : %2 , Style Selected : %3").arg(kProgramTitle, selectedFileName()).arg(styleNo));
    File1_Click();
    platform::processEvents();
    scrollToStyle(styleNo);
}

// Scrolls down in small steps until the style's normal face is seen whole; a
// style above the viewport first takes the scroll back to the top.
void shtStyles::scrollToStyle(int t)
{
    if (t >= 0 && t < state1_.size() && state1_[t]->placeTwips().top() + canvasPlace_.y() < 0)
        VScroll1->setValue(0);
    for (;;) {
        platform::processEvents();
        if (t < 0 || t >= state1_.size())
            return;
        const QRect box = state1_[t]->placeTwips();
        if (box.y() + box.height() + canvasPlace_.y() <= kViewportHeight)
            return;
        const int next = VScroll1->value() + kScrollStep;
        if (next > VScroll1->maximum())
            return;
        VScroll1->setValue(next);
    }
}

void shtStyles::VScroll1_Change()
{
    setCanvasPlace(QRect(canvasPlace_.x(), -toInt16(VScroll1->value()), canvasPlace_.width(), canvasPlace_.height()));
}

// --- File list -----------------------------------------------------------------------

bool shtStyles::setFile1Folder(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    file1Folder_ = folder;
    const QSignalBlocker quiet(File1);
    File1->clear();
    File1->addItems(themeFilesOf(folder));
    return true;
}

QString shtStyles::selectedFileName() const
{
    const QListWidgetItem* item = File1->currentItem();
    return item ? item->text() : QString();
}

QString shtStyles::selectedFilePath() const
{
    const QString name = selectedFileName();
    return name.isEmpty() ? QString() : QDir(file1Folder_).filePath(name);
}

// Selects an entry of the list, which loads it as a click does. A position
// outside the list selects nothing.
void shtStyles::selectFileEntry(int row)
{
    if (row < 0 || row >= File1->count())
        return;
    {
        const QSignalBlocker quiet(File1);
        File1->setCurrentRow(row);
    }
    File1_Click();
}

// Loads the selected theme file and builds its previews, unless that file is the
// one loaded last.
void shtStyles::File1_Click()
{
    const QString path = selectedFilePath();
    if (path.isEmpty() || path == LastThemeFile || path == loadingThemeFile_)
        return;
    loadingThemeFile_ = path;
    if (const auto error = basGeneral::LoadThemeFile(path, ThemePictures))
        platform::messageBox().show(this, QStringLiteral("Kestro"), basGeneral::ThemeFileErrorMessage(*error),
                                    platform::MessageBox::Icon::Warning);
    platform::processEvents();
    // A click handled meanwhile has loaded another file and built its previews.
    if (selectedFilePath() != path) {
        loadingThemeFile_.clear();
        return;
    }
    BuildPreviews();
    LastThemeFile = path;
    loadingThemeFile_.clear();
    File1->setFocus();
}

void shtStyles::Text1_KeyUp()
{
    const QString folder = Text1->text();
    // The list just read tells whether the folder holds theme files, the only
    // kind worth remembering.
    if (setFile1Folder(folder) && File1->count() > 0)
        platform::settingsStore().write(kStylesApplication, kStylesSection, kStylesKey,
                                        QFileInfo(folder).absoluteFilePath());
}

// --- Previews ------------------------------------------------------------------------

// Styles whose three pictures were all read. A file whose picture count is not a
// multiple of three, or whose reading stopped at a damaged record, ends with an
// incomplete style; it gets no preview.
int shtStyles::completeStyleCount() const
{
    int styles = int(ThemePictures.size() - 1) / 3;
    auto complete = [this](int k) {
        for (int n = 3 * k + 1; n <= 3 * k + 3; ++n)
            if (ThemePictures[n].isEmpty())
                return false;
        return true;
    };
    while (styles > 0 && !complete(styles - 1))
        --styles;
    return styles;
}

void shtStyles::BuildPreviews()
{
    const int styles = completeStyleCount();
    if (styles < 1)
        return;
    Picture3->hide();
    File1->setEnabled(false);

    for (PreviewBox* box : {state1_[0], state2_[0], state3_[0]})
        box->hide();
    clearPreviewArrays();
    for (PreviewBox* box : {state1_[0], state2_[0], state3_[0]})
        box->show();
    state1_[0]->setBackColor(kBackColor);
    state2_[0]->setBackColor(state1_[0]->backColor());
    state3_[0]->setBackColor(state1_[0]->backColor());
    state2_[0]->setPlaceTwips(state1_[0]->placeTwips());
    state3_[0]->setPlaceTwips(state1_[0]->placeTwips());
    state1_[0]->raise();
    DrawPreview(1, state1_[0]);
    DrawPreview(2, state2_[0]);
    DrawPreview(3, state3_[0]);
    state1_[0]->setTag(QStringLiteral("1"));
    setCanvasHeight(kViewportHeight, 0);

    for (int k = 1; k < styles; ++k) {
        addStyleBoxes(k);
        placeNewStyle(k);
        state1_[k]->raise();
        const int first = 3 * k + 1;
        state1_[k]->setTag(QString::number(first));
        DrawPreview(first, state1_[k]);
        DrawPreview(first + 1, state2_[k]);
        DrawPreview(first + 2, state3_[k]);
    }

    Picture3->show();
    File1->setEnabled(true);
}

// Takes every element but the first out of the three arrays. They are kept,
// hidden, for the next file: a box may be in the middle of its own mouse event
// (a button's face rebuild lets other events in, a file click among them), and
// making a thousand boxes anew for every file would cost more than the drawing.
void shtStyles::clearPreviewArrays()
{
    for (QVector<PreviewBox*>* array : {&state1_, &state2_, &state3_}) {
        for (int i = 1; i < array->size(); ++i) {
            (*array)[i]->hide();
            spareBoxes_[(*array)[i]->face() - 1].append((*array)[i]);
        }
        array->resize(1);
    }
}

// A new element k of each array, a copy of element 0: same place, size and colour.
void shtStyles::addStyleBoxes(int k)
{
    for (QVector<PreviewBox*>* array : {&state1_, &state2_, &state3_}) {
        const PreviewBox* first = array->first();
        PreviewBox* box = takeSpareBox(first->face(), k);
        box->setBackColor(first->backColor());
        box->setPlaceTwips(first->placeTwips());
        box->show();
        array->append(box);
    }
}

PreviewBox* shtStyles::takeSpareBox(int face, int index)
{
    QVector<PreviewBox*>& spares = spareBoxes_[face - 1];
    if (spares.isEmpty())
        return makeBox(face, index);
    PreviewBox* box = spares.takeLast();
    box->setIndex(index);
    box->setTag(QString());
    box->setPicture(QImage());
    return box;
}

// Four styles to a row, 50 twips apart; a new row may make the canvas taller
// than the viewport, and then the scroll bar reaches its bottom.
void shtStyles::placeNewStyle(int k)
{
    const QRect previous = state1_[k - 1]->placeTwips();
    QPoint at;
    if (k % kStylesPerRow == 0) {
        at = QPoint(state1_[0]->placeTwips().x(), previous.y() + previous.height() + kGap);
        const int bottom = at.y() + previous.height();
        if (bottom > kViewportHeight) {
            const int canvasHeight = bottom + 150;
            setCanvasHeight(canvasHeight, toInt16(canvasHeight + kGap - kViewportHeight));
        } else {
            setCanvasHeight(kViewportHeight, 0);
        }
    } else {
        at = QPoint(previous.x() + previous.width() + kGap, previous.y());
        for (const QVector<PreviewBox*>* array : {&state1_, &state2_, &state3_})
            (*array)[k]->setBackColor(kBackColor);
    }
    for (const QVector<PreviewBox*>* array : {&state1_, &state2_, &state3_})
        (*array)[k]->moveTwips(at.x(), at.y());
}

// Draws picture n of the theme into a box, through the scratch surface. The size
// of every preview is taken from the first box, when picture 1 is drawn.
void shtStyles::DrawPreview(int n, PreviewBox* box)
{
    if (n < 0 || n > kMostPictures || n >= ThemePictures.size())
        return;
    PreviewCornerWidth = basGeneral::ThemeCornerWidths[size_t(n)] * kFixedTwipsPerPixel;
    PreviewCornerHeight = basGeneral::ThemeCornerHeights[size_t(n)] * kFixedTwipsPerPixel;
    if (n == 1) {
        PreviewHeight = box->placeTwips().height();
        PreviewWidth = box->placeTwips().width();
        Picture1.resize(QSize(platform::pixelsFromTwipsX(PreviewWidth), platform::pixelsFromTwipsY(PreviewHeight)));
    }
    Picture1.clear();
    basGeneral::DrawSkin(&ThemePictures[n], Picture1.image(), PreviewCornerWidth, PreviewCornerHeight, PreviewWidth,
                         PreviewHeight, false, kBackColor);
    box->setPicture(Picture1.image());
}

// --- Mouse on the previews -------------------------------------------------------------

void shtStyles::bringToFront(const QVector<PreviewBox*>& array, int index)
{
    if (index >= 0 && index < array.size())
        array[index]->raise();
}

void shtStyles::State_MouseDown(int, int index, int button)
{
    bringToFront(state3_, index);
    if (button == platform::kLeftButton)
        applyStyle(index);
}

void shtStyles::State_MouseUp(int, int index)
{
    bringToFront(state1_, index);
}

void shtStyles::State_MouseMove(int face, int index)
{
    if (face == 2)
        return;
    bringToFront(state2_, index);
    if (HoverIndex != index)
        bringToFront(state1_, HoverIndex);
    HoverIndex = index;
}

// Gives style k to every selected button, with the border sizes of its three
// pictures in twips.
void shtStyles::applyStyle(int k)
{
    if (k < 0 || k >= state1_.size())
        return;
    bool isNumber = false;
    const int first = int(std::trunc(state1_[k]->tag().toDouble(&isNumber)));
    if (!isNumber || first < 1 || first + 2 >= ThemePictures.size())
        return;
    QString cords = QStringLiteral("1000,300");
    for (int n = first; n <= first + 2; ++n)
        cords += QStringLiteral(",%1,%2")
                     .arg(basGeneral::ThemeCornerWidths[size_t(n)] * kFixedTwipsPerPixel)
                     .arg(basGeneral::ThemeCornerHeights[size_t(n)] * kFixedTwipsPerPixel);
    // Copies: a button's face rebuild lets other events run, and one of them may
    // load another theme file or change the selection.
    const platform::Picture normal = ThemePictures[first];
    const platform::Picture hover = ThemePictures[first + 1];
    const platform::Picture pressed = ThemePictures[first + 2];
    if (normal.isEmpty() || hover.isEmpty() || pressed.isEmpty())
        return;
    const int16_t file = toInt16(File1->currentRow());
    QList<QPointer<ctlButton>> buttons;
    for (ctlButton* button : selectedControls_ ? selectedControls_() : QList<ctlButton*>())
        buttons << button;
    for (const QPointer<ctlButton>& button : buttons)
        if (button)
            button->SetSkin(normal, hover, pressed, cords, file, toInt16(k), false);
}
