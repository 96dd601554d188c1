#include "ctlButton.h"
#include "ButtonAccessibility.h"

#include "platform/forms/Colors.h"
#include "platform/forms/DrawnFont.h"
#include "platform/forms/EventPump.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/MouseButtons.h"
#include "platform/forms/PngFile.h"
#include "platform/desktop/PointerProbe.h"
#include "platform/forms/Raster.h"
#include "platform/forms/Screen.h"
#include "skin/basGeneral.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QStringList>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr uint32_t kFrameLight = 0xE0E0E0;
constexpr uint32_t kFrameDark = 0x808080;
constexpr uint32_t kDisabledCaption = 0x888888;
constexpr int kBusyWaitSeconds = 2;
// A real, so that divisions by it keep their fraction.
constexpr double kFixedTwipsPerPixel = platform::kFixedTwipsPerPixel;
constexpr int kMaxPicturePixels = 128;
constexpr int kFocusMarkInset = 3;
const char* const kNoSkinCords = "0,0,0,0,0,0,0,0";

double nearest(double v)
{
    return std::nearbyint(v);
}

// Waits only while other skin work is under way. Letting events run when nothing
// is busy would hand a press's own release to the press's wait, before the button
// is down, and a quick click would be lost.
void waitForSkinWork()
{
    if (basGeneral::SubBusy)
        basGeneral::WaitWhileBusy(kBusyWaitSeconds, false);
}

// --- Skin coordinates: eight numbers separated by commas ---------------------

// The number at the start of a field: blanks anywhere are ignored, then an
// optional sign, digits, a fraction and an exponent; no number gives 0.
double leadingNumber(const QString& field)
{
    QString text;
    for (QChar c : field)
        if (!c.isSpace())
            text += c;
    int end = 0;
    auto digitsFrom = [&](int i) {
        while (i < text.size() && text[i].isDigit())
            ++i;
        return i;
    };
    if (end < text.size() && (text[end] == u'+' || text[end] == u'-'))
        ++end;
    const int integerStart = end;
    end = digitsFrom(end);
    bool anyDigit = end > integerStart;
    if (end < text.size() && text[end] == u'.') {
        const int fractionEnd = digitsFrom(end + 1);
        anyDigit = anyDigit || fractionEnd > end + 1;
        end = fractionEnd;
    }
    if (!anyDigit)
        return 0;
    if (end < text.size() && QStringLiteral("eEdD").contains(text[end])) {
        int i = end + 1;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        const int exponentEnd = digitsFrom(i);
        if (exponentEnd > i) {
            text[end] = u'e';
            end = exponentEnd;
        }
    }
    bool ok = false;
    const double value = text.left(end).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

double skinField(const QStringList& fields, int index)
{
    return index < fields.size() ? leadingNumber(fields[index]) : 0;
}

QString numberText(double value)
{
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

QString skinCordsText(double width, double height, const QStringList& oldFields)
{
    QStringList fields{numberText(width), numberText(height)};
    for (int i = 2; i < 8; ++i)
        fields << numberText(skinField(oldFields, i));
    return fields.join(u',');
}

int toInt32(double value)
{
    const double rounded = nearest(value);
    if (!(rounded > std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (!(rounded < std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(rounded);
}

// What the renderer is handed for state n: corner sizes from fields 2n and 2n + 1,
// the size from fields 0 and 1. Temporaries: the renderer's corrections must not
// reach the text.
struct SkinCall {
    int cornerWidth, cornerHeight, width, height;
};

SkinCall skinCall(const QStringList& fields, int n)
{
    return {toInt32(skinField(fields, 2 * n)), toInt32(skinField(fields, 2 * n + 1)), toInt32(skinField(fields, 0)),
            toInt32(skinField(fields, 1))};
}

// --- Property values ----------------------------------------------------------

std::optional<int16_t> asInt16(std::optional<qint32> value)
{
    if (!value || *value < std::numeric_limits<int16_t>::min() || *value > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return static_cast<int16_t>(*value);
}

QVariant pictureValue(const platform::Picture& picture)
{
    return QVariant::fromValue(picture);
}

bool passesPictureTest(const platform::Picture* picture)
{
    if (!picture)
        return false;
    const int w = picture->widthTwips();
    const int h = picture->heightTwips();
    return w > 0 && h > 0 && w / kFixedTwipsPerPixel <= kMaxPicturePixels
           && h / kFixedTwipsPerPixel <= kMaxPicturePixels;
}

// Key codes as the KeyDown handlers know them.
int keyCodeOf(const QKeyEvent* event)
{
    const int key = event->key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return ctlButton::kEnterKey;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: break;
    }
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    return 0;
}

} // namespace

ctlButton::ctlButton(QWidget* parent)
    : QWidget(parent)
    , foreColor_(platform::kButtonTextColor)
    , backColor_(platform::kButtonFaceColor)
{
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setCaptionFont(tahoma);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    tmr_focus_.setInterval(kFocusPollMs);
    connect(&tmr_focus_, &QTimer::timeout, this, &ctlButton::tmrFocusTick);
    resize(platform::pixelsFromTwipsX(2160), platform::pixelsFromTwipsY(870));
    surface_.resize(size());
    ButtonAccessibility::install();
}

ctlButton::~ctlButton() = default;

double ctlButton::widthTwips() const
{
    return width() * platform::twipsPerPixelX();
}
double ctlButton::heightTwips() const
{
    return height() * platform::twipsPerPixelY();
}

QSizeF ctlButton::measureCaption(const QString& text) const
{
    Measurement& last = lastMeasurement_;
    const double x = platform::twipsPerPixelX();
    const double y = platform::twipsPerPixelY();
    if (last.text != text || last.font != captionFont_ || last.twipsPerPixelX != x || last.twipsPerPixelY != y) {
        const QFontMetrics metrics(drawnCaptionFont_);
        last = {text, captionFont_, x, y, QSizeF(metrics.horizontalAdvance(text) * x, metrics.height() * y)};
    }
    return last.size;
}

QFont ctlButton::ambientFont() const
{
    return parentWidget() ? parentWidget()->font() : QWidget::font();
}

// --- Properties ------------------------------------------------------------------

void ctlButton::setBackColor(uint32_t color)
{
    backColor_ = color;
    announce(QStringLiteral("Backcolor"));
    resized(); // redraws the button
}

platform::Picture ctlButton::ButtonPicture()
{
    if (btnPicture_.isEmpty())
        picValid_ = false;
    return btnPicture_;
}

void ctlButton::setButtonPicture(const platform::Picture* picture)
{
    if (!passesPictureTest(picture)) {
        platform::messageBox().show(
            this, QStringLiteral("Error"),
            QStringLiteral("Invalid Picture or Invalid Picture Size! Supports only Maximum 128x128 Pictures!"),
            platform::MessageBox::Icon::Critical);
        return;
    }
    picValid_ = true;
    btnPicture_ = *picture;
    announce(QStringLiteral("BtnPicture"));
    Draw(false, 0);
}

void ctlButton::setCaption(const QString& text)
{
    const bool renamed = caption_ != text;
    caption_ = text;
    if (renamed)
        ButtonAccessibility::announceName(this);
    platform::processEvents();
    announce(QStringLiteral("Caption"));
    Draw(false, 0);
}

void ctlButton::setEnabled(bool enabled)
{
    QWidget::setEnabled(enabled);
    Draw(false, 0);
    announce(QStringLiteral("Enabled"));
}

void ctlButton::setCaptionFont(const QFont& font)
{
    captionFont_ = font;
    drawnCaptionFont_ = platform::drawnFont(font);
}

void ctlButton::setFont(const QFont& font)
{
    setCaptionFont(font);
    announce(QStringLiteral("Font"));
    Draw(false, 0);
}

void ctlButton::setForeColor(uint32_t color)
{
    foreColor_ = color;
    announce(QStringLiteral("Forecolor"));
    Draw(false, 0);
}

void ctlButton::setToolbarMode(bool on)
{
    toolbarMode_ = on;
    Draw(false, 0);
    announce(QStringLiteral("ToolbarMode"));
}

// --- Property notifications --------------------------------------------------------

void ctlButton::InitProperties()
{
    caption_ = objectName();
}

void ctlButton::ReadProperties(const platform::PropertyBag& bag)
{
    if (const auto font = bag.readFont(QStringLiteral("Font"), ambientFont()))
        setCaptionFont(*font);
    if (const auto picture = bag.readPicture(QStringLiteral("PicState1")))
        picState1_ = *picture;
    if (const auto picture = bag.readPicture(QStringLiteral("PicState2")))
        picState2_ = *picture;
    if (const auto picture = bag.readPicture(QStringLiteral("PicState3")))
        picState3_ = *picture;
    if (const auto picture = bag.readPicture(QStringLiteral("BtnPicture")))
        btnPicture_ = *picture;
    if (const auto number = asInt16(bag.readInt(QStringLiteral("theme_file_no"), 0)))
        theme_file_no_ = *number;
    if (const auto enabled = bag.readBool(QStringLiteral("Enabled"), 0))
        QWidget::setEnabled(*enabled);
    if (const auto number = asInt16(bag.readInt(QStringLiteral("theme_no"), 0)))
        theme_no_ = *number;
    if (const auto text = bag.readText(QStringLiteral("Caption"), objectName()))
        caption_ = *text;
    if (const auto color = bag.readInt(QStringLiteral("Forecolor"), 0))
        foreColor_ = static_cast<uint32_t>(*color);
    if (const auto color = bag.readInt(QStringLiteral("Backcolor"), qint32(platform::kButtonFaceColor)))
        backColor_ = static_cast<uint32_t>(*color);
    if (const auto on = bag.readBool(QStringLiteral("ToolbarMode"), QStringLiteral("0")))
        toolbarMode_ = *on;
    if (const auto text = bag.readText(QStringLiteral("Skin_Cords"), QString::fromLatin1(kNoSkinCords)))
        skinCords_ = *text;
    if (!picState1_.isEmpty())
        SetSkin(picState1_, picState2_, picState3_, skinCords_, theme_file_no_, theme_no_, true);
    picValid_ = !btnPicture_.isEmpty();
    loaded_ = true;
}

void ctlButton::WriteProperties(platform::PropertyBag& bag)
{
    const QVariant noPicture = pictureValue(platform::Picture());
    bag.write(QStringLiteral("Font"), captionFont_);
    bag.write(QStringLiteral("theme_file_no"), qint32(theme_file_no_), qint32(0));
    bag.write(QStringLiteral("theme_no"), qint32(theme_no_), qint32(0));
    bag.write(QStringLiteral("Forecolor"), qint32(foreColor_), qint32(0));
    bag.write(QStringLiteral("Backcolor"), qint32(backColor_), qint32(platform::kButtonFaceColor));
    bag.write(QStringLiteral("Caption"), caption_, objectName());
    bag.write(QStringLiteral("Enabled"), qint32(isEnabled() ? -1 : 0), QStringLiteral("0"));
    bag.write(QStringLiteral("ToolbarMode"), toolbarMode_);
    bag.write(QStringLiteral("PicState1"), pictureValue(faceWithDrawingAt2x(1)), noPicture);
    bag.write(QStringLiteral("PicState2"), pictureValue(faceWithDrawingAt2x(2)), noPicture);
    bag.write(QStringLiteral("PicState3"), pictureValue(faceWithDrawingAt2x(3)), noPicture);
    bag.write(QStringLiteral("Skin_Cords"), skinCords_, QString::fromLatin1(kNoSkinCords));
    bag.write(QStringLiteral("BtnPicture"), picValid_ ? pictureValue(btnPicture_) : noPicture, noPicture);
    Draw(false, 0);
}

// --- Drawing -------------------------------------------------------------------------

void ctlButton::syncSurfaceSize()
{
    if (surface_.sizePixels() != size().expandedTo(QSize(1, 1)))
        surface_.resize(size());
}

const platform::Picture& ctlButton::faceOfState(int state) const
{
    if (state != 1 && state != 2)
        return picState1_;
    // A skin that lacks a hover or pressed face, or whose face does not decode,
    // shows its normal face there. A face kept as PNG data is decoded here, into
    // the button's own face, which keeps the pixels from then on.
    const platform::Picture& face = state == 1 ? picState2_ : picState3_;
    return face.isEmpty() || face.image().isNull() ? picState1_ : face;
}

void ctlButton::Draw(bool Down, int lngState)
{
    drawState(Down, lngState);
    update();
}

void ctlButton::drawState(bool down, int lngState)
{
    waitForSkinWork();
    basGeneral::SubBusy = true;
    syncSurfaceSize();
    const int state = (lngState == 1 || lngState == 2) ? lngState : 0;
    curState_ = static_cast<int16_t>(state);
    if (!picState1_.isEmpty()) {
        surface_.setPicture(faceOfState(state));
    } else {
        surface_.clear();
        drawFallbackFrame(down);
    }
    basGeneral::SubBusy = false;
    if (!toolbarMode_)
        drawContents(down);
}

void ctlButton::drawFallbackFrame(bool down)
{
    const double w = widthTwips();
    const double h = heightTwips();
    const double onePixel = platform::twipsPerPixelX();
    const double onePixelY = platform::twipsPerPixelY();
    surface_.setForeColor(down ? kFrameDark : kFrameLight);
    surface_.line(0, 0, w, 0);
    surface_.line(0, 0, 0, h);
    surface_.setForeColor(down ? kFrameLight : kFrameDark);
    surface_.line(w - onePixel, 0, w - onePixel, h);
    surface_.line(0, h - onePixelY, w, h - onePixelY);
}

void ctlButton::growToFitPicture(double pictureWidth, double pictureHeight)
{
    // Whole pixels, rounded up so that the picture always fits afterwards.
    const QSize before = size();
    if (heightTwips() < pictureHeight + 70)
        resize(width(), int(std::ceil((pictureHeight + 70) / platform::twipsPerPixelY())));
    if (widthTwips() < pictureWidth + 70)
        resize(int(std::ceil((pictureWidth + 70) / platform::twipsPerPixelX())), height());
    // A hidden widget hears of its new size only when shown; handle it now.
    if (size() != before && testAttribute(Qt::WA_PendingResizeEvent))
        resized();
}

// The longest start of the caption, not below minimumLength characters, that
// fits within limit, with "..." when it is shorter than the caption. A longer
// start of a text is never narrower than a shorter one, so the length is found
// by halving the range between a length that fits and one that does not: about
// log2(length) measurements, where removing one character at a time took one
// measurement per character.
QString ctlButton::shortenedCaption(double limit, int minimumLength) const
{
    const qsizetype length = caption_.size();
    if (length <= minimumLength || measureCaption(caption_).width() <= limit)
        return caption_;
    qsizetype fits = std::max<qsizetype>(minimumLength, 0); // taken without measuring
    qsizetype tooWide = length;
    while (tooWide - fits > 1) {
        const qsizetype middle = fits + (tooWide - fits) / 2;
        if (measureCaption(caption_.left(middle)).width() <= limit)
            fits = middle;
        else
            tooWide = middle;
    }
    return caption_.left(fits) + QStringLiteral("...");
}

void ctlButton::drawContents(bool down)
{
    const double d = down ? 1 : 0;
    picValid_ = !btnPicture_.isEmpty();
    const double pw = picValid_ ? btnPicture_.widthTwips() : 0;
    const double ph = picValid_ ? btnPicture_.heightTwips() : 0;

    surface_.setForeColor(isEnabled() ? foreColor_ : kDisabledCaption);
    surface_.setBackColor(backColor_);
    // The caption is measured in its own font but drawn without italic,
    // underline or strikeout.
    QFont drawingFont = drawnCaptionFont_;
    drawingFont.setItalic(false);
    drawingFont.setUnderline(false);
    drawingFont.setStrikeOut(false);
    surface_.setFont(drawingFont);

    const bool hasCaption = !caption_.isEmpty();
    QString text = caption_;
    bool beside = false;
    if (picValid_) {
        const QSize before = size();
        growToFitPicture(pw, ph);
        if (size() != before)
            surface_.setBackColor(backColor_); // the resize drew the button already
        const double captionHeight = measureCaption(text).height();
        beside = captionHeight + ph + 200 > heightTwips();
        if (hasCaption) {
            const double limit = beside ? widthTwips() - 450 - pw : widthTwips() - 250;
            text = shortenedCaption(limit, 1);
        }
    } else if (hasCaption) {
        text = shortenedCaption(widthTwips() - 150, 3);
    }

    const double w = widthTwips();
    const double h = heightTwips();
    const QSizeF measured = measureCaption(text);
    const double lw = measured.width();
    const double lh = measured.height();
    QPointF captionAt((w - lw) / 2 + 10 * d, (h - lh) / 2 + 15 * d);
    if (picValid_) {
        QPoint pictureAt;
        if (!hasCaption) {
            pictureAt = QPoint(nearest((w - 20 - pw) / 2 / kFixedTwipsPerPixel),
                               nearest((h - ph) / 2 / kFixedTwipsPerPixel + 2 * d));
        } else if (beside) {
            pictureAt = QPoint(10, nearest((h - ph) / 2 / kFixedTwipsPerPixel + 2 * d));
            captionAt = QPointF(pw + (w - pw - lw) / 2 + 10 * d, (h - lh) / 2 + 15 * d);
        } else {
            pictureAt = QPoint(nearest(((w - pw) / 2 + 2 * d) / kFixedTwipsPerPixel),
                               nearest((h - (lh + ph + 30)) / 2 / kFixedTwipsPerPixel + 2 * d));
            captionAt = QPointF((w - lw) / 2 + 10 * d, ((h - lh - ph - 30) / 2 + ph + (h - 250)) / 2 + 15 * d);
        }
        drawButtonPicture(pictureAt);
    }
    surface_.setCurrentX(static_cast<float>(captionAt.x()));
    surface_.setCurrentY(static_cast<float>(captionAt.y()));
    surface_.print(text);
}

void ctlButton::drawButtonPicture(const QPoint& at)
{
    // Other kinds of picture take their place in the layout but are not drawn.
    if (!btnPicture_.isBitmap())
        return;
    QImage bitmap = btnPicture_.image(); // shares the picture's pixels
    platform::DrawingContext source = platform::CreateCompatibleDC();
    platform::SelectObject(source, &bitmap);
    platform::DrawingContext target = platform::CreateCompatibleDC();
    platform::SelectObject(target, &surface_.image());
    const int w = platform::pixelsFromTwips(btnPicture_.widthTwips(), kFixedTwipsPerPixel);
    const int h = platform::pixelsFromTwips(btnPicture_.heightTwips(), kFixedTwipsPerPixel);
    const uint32_t key = platform::GetPixel(source, 0, 0);
    platform::TransparentBlt(target, at.x(), at.y(), w, h, source, 0, 0, w, h, key);
    platform::SelectObject(target, nullptr);
    platform::SelectObject(source, nullptr);
}

// --- Skin ---------------------------------------------------------------------------

void ctlButton::SetSkin(const platform::Picture& stdState1, const platform::Picture& stdState2,
                        const platform::Picture& stdState3, const QString& Cords, int16_t File, int16_t Selection,
                        bool InControlCall)
{
    waitForSkinWork();
    basGeneral::SubBusy = true;
    if (stdState1.isEmpty()) {
        basGeneral::SubBusy = false;
        return;
    }
    theme_file_no_ = File;
    theme_no_ = Selection;
    // Copies first: the arguments may be our own members.
    const platform::Picture state1 = stdState1, state2 = stdState2, state3 = stdState3;
    picState1_ = state1;
    picState2_ = state2;
    picState3_ = state3;
    skinsAt2x_ = {SkinAt2x::of(state1), SkinAt2x::of(state2), SkinAt2x::of(state3)};
    if (!InControlCall) {
        announce(QStringLiteral("PicState1"));
        announce(QStringLiteral("PicState2"));
        announce(QStringLiteral("PicState3"));
        announce(QStringLiteral("Skin_Cords"));
    }
    skinCords_ = Cords;
    basGeneral::SubBusy = false;
    if (!InControlCall)
        ResizenSave(true);
    Draw(false, 0);
}

ctlButton::SkinAt2x ctlButton::SkinAt2x::of(const platform::Picture& picture)
{
    if (!picture.hasImageAt2x())
        return {};
    const bool compressed = picture.keepsImageAt2xCompressed();
    return {picture.sizePixels(), picture.kind(),
            compressed ? platform::Picture() : platform::Picture::fromImage(picture.imageAt2x(), picture.kind()),
            compressed ? picture.pngAt2x() : QByteArray()};
}

platform::Picture ctlButton::SkinAt2x::picture() const
{
    QImage blank(size, kind == platform::Picture::Kind::Icon ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    blank.fill(0);
    const platform::Picture own = platform::Picture::fromImage(blank, kind);
    if (!png.isEmpty()) {
        // Decoded here, once a drawing, from its data straight into the picture:
        // data that does not decode to twice the skin's size leaves the picture
        // without one.
        QBuffer data;
        data.setData(png);
        return own.withImageAt2x(platform::readPng(&data, qint64(size.width()) * size.height() * 4));
    }
    return own.withImageAt2x(drawing.image());
}

// Packed rather than written as PNG data: Qt's image writer loads every image
// format plugin to find its PNG writer.
void ctlButton::SkinAt2x::compress()
{
    drawing = drawing.packed();
}

// Faces drawn from a skin at twice the density show what a screen at scale 2
// shows of the face; without such a skin a face is drawn at its own density and
// scaled on the screen.
QImage ctlButton::renderedAt2x(const SkinAt2x& skin, const QStringList& fields, int n, QSize size) const
{
    if (skin.isNull())
        return {};
    const platform::Picture picture = skin.picture();
    if (!picture.hasImageAt2x())
        return {}; // a drawing that does not decode is left out
    QImage face(size * 2, QImage::Format_RGB32);
    face.setDevicePixelRatio(2);
    face.fill(platform::toPixel(backColor_));
    SkinCall call = skinCall(fields, n);
    basGeneral::DrawSkin(&picture, face, call.cornerWidth, call.cornerHeight, call.width, call.height, true,
                         platform::kButtonFaceColor);
    return face;
}

void ctlButton::prepareFacesAt2x()
{
    // Skin work under way ends with a redraw, which comes back here.
    if (basGeneral::SubBusy)
        return;
    basGeneral::SubBusy = true;
    const QStringList fields = skinCords_.split(u',');
    const auto states = faces();
    bool changed = false;
    for (size_t i = 0; i < states.size(); ++i) {
        platform::Picture& face = *states[i];
        if (face.isEmpty())
            continue;
        if (face.keepsImageAt2xCompressed()) {
            // A drawing that does not decode is left out: the face is scaled instead.
            const QImage drawing = face.imageAt2x();
            face = drawing.isNull() ? face.withoutImageAt2x() : face.withImageAt2x(drawing);
            changed = true;
        } else if (!face.hasImageAt2x() && !skinsAt2x_[i].isNull()) {
            face = face.withImageAt2x(renderedAt2x(skinsAt2x_[i], fields, int(i) + 1, face.sizePixels()));
            skinsAt2x_[i] = SkinAt2x::of(face);
            changed = true;
        }
    }
    basGeneral::SubBusy = false;
    if (changed)
        drawState(curState_ == 2, curState_);
}

platform::Picture ctlButton::faceWithDrawingAt2x(int n) const
{
    const platform::Picture& face = n == 2 ? picState2_ : n == 3 ? picState3_ : picState1_;
    const SkinAt2x& skin = skinsAt2x_[size_t(n - 1)];
    if (face.isEmpty() || face.hasImageAt2x() || skin.isNull())
        return face;
    waitForSkinWork();
    basGeneral::SubBusy = true;
    const QImage faceAt2x = renderedAt2x(skin, skinCords_.split(u','), n, face.sizePixels());
    basGeneral::SubBusy = false;
    return face.withImageAt2x(faceAt2x);
}

void ctlButton::ResizenSave(bool Save)
{
    waitForSkinWork();
    basGeneral::SubBusy = true;
    platform::processEvents();
    if (!picState1_.isEmpty()) {
        syncSurfaceSize();
        const QStringList oldFields = skinCords_.split(u',');
        skinCords_ = skinCordsText(widthTwips(), heightTwips(), oldFields);
        QStringList fields = skinCords_.split(u',');
        if (!(skinField(fields, 1) > 0)) {
            skinCords_ = skinCordsText(1000, 300, fields);
            fields = skinCords_.split(u',');
        }
        surface_.setBackColor(backColor_);
        surface_.removePicture();
        // Faces at twice the density are drawn only for a screen that shows them;
        // on others the skin they are drawn from waits, compressed.
        const bool at2x = devicePixelRatioF() > 1;
        const auto states = faces();
        for (int n = 1; n <= 3; ++n) {
            platform::Picture& face = *states[size_t(n - 1)];
            SkinAt2x& skinAt2x = skinsAt2x_[size_t(n - 1)];
            if (!face.isEmpty() && face.image().isNull())
                face = platform::Picture(); // data that does not decode is left out
            if (!face.isEmpty()) {
                const QImage faceAt2x = at2x ? renderedAt2x(skinAt2x, fields, n, surface_.sizePixels()) : QImage();
                SkinCall call = skinCall(fields, n);
                basGeneral::DrawSkin(&face, surface_.image(), call.cornerWidth, call.cornerHeight, call.width,
                                     call.height, true, platform::kButtonFaceColor);
                face = surface_.snapshot().withImageAt2x(faceAt2x);
                if (faceAt2x.isNull())
                    skinAt2x.compress();
                else
                    skinAt2x = SkinAt2x::of(face);
                if (Save)
                    announce(QStringLiteral("PicState%1").arg(n));
            }
            surface_.clear();
        }
    }
    basGeneral::SubBusy = false;
    Draw(false, 0);
}

// --- Interaction -------------------------------------------------------------------

void ctlButton::mouseMove()
{
    if (toolbarMode_ || curState_ != 0)
        return;
    Draw(false, 1);
    tmr_focus_.start();
}

void ctlButton::mouseDown(int button)
{
    waitForSkinWork();
    if (toolbarMode_ || button != kLeftButton)
        return;
    Draw(true, 2);
    tmr_focus_.stop();
}

void ctlButton::mouseUp(int button, double xTwips, double yTwips)
{
    waitForSkinWork();
    if (toolbarMode_ || curState_ != 2)
        return;
    tmr_focus_.start();
    const bool inside = xTwips > 0 && xTwips < widthTwips() && yTwips > 0 && yTwips < heightTwips();
    if (button == kLeftButton && inside) {
        Draw(false, 1);
        emit Click();
    }
}

void ctlButton::tmrFocusTick()
{
    platform::PointerProbe& probe = platform::pointerProbe();
    if (probe.widgetAt(probe.position()) == this)
        return;
    Draw(false, 0);
    tmr_focus_.stop();
}

void ctlButton::keyDown(int keyCode)
{
    int code = keyCode;
    emit KeyDown(code);
    if (code == kEnterKey)
        emit Click();
}

// A change of focus draws the normal face, except on a pressed button: the press
// that activates a window gives the button the focus only once the window is active,
// and the button stays pressed so that its release still clicks.
void ctlButton::focusChanged()
{
    const bool pressed = curState_ == 2;
    Draw(pressed, pressed ? 2 : 0);
}

void ctlButton::shown()
{
    Draw(false, 0);
}

bool ctlButton::facesFitSize() const
{
    for (const platform::Picture* face : {&picState1_, &picState2_, &picState3_})
        if (!face->isEmpty() && face->sizePixels() != size())
            return false;
    return skinCords_ == skinCordsText(widthTwips(), heightTwips(), skinCords_.split(u','));
}

void ctlButton::resized()
{
    syncSurfaceSize();
    if (loaded_)
        ResizenSave(false);
    else
        Draw(false, 0);
}

// --- Qt events ------------------------------------------------------------------------

void ctlButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    if (device && device->devicePixelRatioF() > 1)
        prepareFacesAt2x();
    std::as_const(surface_).paint(painter);
    if (focusMark_)
        drawFocusMark(painter);
}

// The mark is drawn on the screen only, never into the face: white under black
// dots, so it shows on light and dark skins alike.
void ctlButton::drawFocusMark(QPainter& painter) const
{
    const QRect mark = rect().adjusted(kFocusMarkInset, kFocusMarkInset, -kFocusMarkInset - 1, -kFocusMarkInset - 1);
    if (mark.width() < 2 || mark.height() < 2)
        return;
    painter.setPen(QPen(Qt::white, 0));
    painter.drawRect(mark);
    painter.setPen(QPen(Qt::black, 0, Qt::DotLine));
    painter.drawRect(mark);
}

// A button is told of its size when first shown, also of a size it was given
// before its properties were read: stored faces of that size, with the skin
// coordinates a rebuild would write, are kept as they are, and nothing is drawn
// twice on the way to the window's first frame. Any other size rebuilds them.
void ctlButton::resizeEvent(QResizeEvent*)
{
    if (loaded_ && !picState1_.isEmpty() && facesFitSize()) {
        syncSurfaceSize();
        Draw(false, 0);
        return;
    }
    resized();
}

void ctlButton::showEvent(QShowEvent*)
{
    shown();
}

void ctlButton::hideEvent(QHideEvent*)
{
    releasePixels();
}

// A hidden button shows nothing: its faces are packed, its pixels are drawn again
// from the face and the caption when it is shown, and no skin is drawn until then.
void ctlButton::releasePixels()
{
    if (!basGeneral::SubBusy) {
        for (platform::Picture* face : faces())
            *face = face->packed();
        drawState(false, 0); // the surface takes the packed face
    }
    surface_.releasePixels();
    basGeneral::ReleaseSkinWork();
}

void ctlButton::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    focusMark_ = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    focusChanged();
}

void ctlButton::focusOutEvent(QFocusEvent*)
{
    focusMark_ = false;
    focusChanged();
}

void ctlButton::mouseMoveEvent(QMouseEvent*)
{
    mouseMove();
}

void ctlButton::mousePressEvent(QMouseEvent* event)
{
    if (focusMark_) {
        focusMark_ = false; // the mouse took over from the keyboard
        update();
    }
    mouseDown(platform::mouseButtonCode(event->button()));
}

void ctlButton::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    mouseUp(platform::mouseButtonCode(event->button()), at.x() * platform::twipsPerPixelX(),
            at.y() * platform::twipsPerPixelY());
}

// The second press of a double click is reported only as a double click: it
// neither presses the button nor leads to a second Click.
void ctlButton::mouseDoubleClickEvent(QMouseEvent*) {}

void ctlButton::keyPressEvent(QKeyEvent* event)
{
    const int code = keyCodeOf(event);
    keyDown(code);
    // Keys other than Enter go on to the window (Escape closes a dialog).
    if (code == kEnterKey)
        event->accept();
    else
        event->ignore();
}
