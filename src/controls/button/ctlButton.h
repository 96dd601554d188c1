#pragma once

#include "platform/forms/DrawingSurface.h"
#include "platform/forms/MouseButtons.h"
#include "platform/forms/Picture.h"
#include "platform/forms/PropertyBag.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>

class QPainter;

// The program's skinned push button. Its face is a bitmap per state (normal,
// hover, pressed) kept at the button's size; over the face it draws an optional
// small picture and the caption. Sizes and positions are in twips.
//
// The Qt event handlers only translate and forward to the public handlers below
// (mouseMove, mouseDown, ...), which tests call directly.
class ctlButton : public QWidget {
    Q_OBJECT

public:
    // Mouse button codes of the handlers.
    static constexpr int kLeftButton = platform::kLeftButton;
    static constexpr int kRightButton = platform::kRightButton;
    static constexpr int kMiddleButton = platform::kMiddleButton;
    static constexpr int kEnterKey = 13;
    static constexpr int kFocusPollMs = 50;

    explicit ctlButton(QWidget* parent = nullptr);
    ~ctlButton() override;

    // Properties. Colours are 0x00BBGGRR values or system colour references.
    uint32_t BackColor() const { return backColor_; }
    void setBackColor(uint32_t color);
    // Reading clears PicValid when the picture holds no image.
    platform::Picture ButtonPicture();
    // A picture larger than 128 x 128 pixels, an empty one or none at all is
    // refused with a message and changes nothing.
    void setButtonPicture(const platform::Picture* picture);
    void setButtonPicture(const platform::Picture& picture) { setButtonPicture(&picture); }
    QString Caption() const { return caption_; }
    void setCaption(const QString& text);
    // Hides QWidget::isEnabled/setEnabled's plain forms: setting redraws and announces.
    bool Enabled() const { return isEnabled(); }
    void setEnabled(bool enabled);
    // The caption font. Hides QWidget::setFont: the widget's own font is not used.
    QFont Font() const { return captionFont_; }
    void setFont(const QFont& font);
    uint32_t ForeColor() const { return foreColor_; }
    void setForeColor(uint32_t color);
    quintptr nHwnd() const { return reinterpret_cast<quintptr>(this); }
    int16_t theme_file_no() const { return theme_file_no_; }
    int16_t theme_no() const { return theme_no_; }
    bool ToolbarMode() const { return toolbarMode_; }
    void setToolbarMode(bool on);

    // Shows the face of lngState (0 normal, 1 hover, 2 pressed, anything else
    // normal) with the picture and caption over it; Down gives the pressed look.
    void Draw(bool Down, int lngState);
    // Stores a skin: three state pictures and their coordinates. InControlCall is
    // true while the stored properties are read: nothing is announced or rendered.
    void SetSkin(const platform::Picture& stdState1, const platform::Picture& stdState2,
                 const platform::Picture& stdState3, const QString& Cords, int16_t File, int16_t Selection,
                 bool InControlCall);
    // Renders the three faces at the button's size; Save announces them.
    void ResizenSave(bool Save);
    // What hiding the button does: its faces are packed and its pixels let go of,
    // until it is next shown. For a button that stays hidden without ever having
    // been shown, which hears of no hiding.
    void releasePixels();

    // The stored keys of the faces no first frame shows (hover, pressed): a form
    // may keep them undecoded, as the button decodes them when it first shows
    // them. A face that does not decode then is left out: the normal face shows.
    static QStringList facesShownLater() { return {QStringLiteral("PicState2"), QStringLiteral("PicState3")}; }

    // The host's property notifications.
    void InitProperties();
    void ReadProperties(const platform::PropertyBag& bag);
    void WriteProperties(platform::PropertyBag& bag);

    // The host's notifications; coordinates in twips from the top-left corner.
    void mouseMove();
    void mouseDown(int button);
    void mouseUp(int button, double xTwips, double yTwips);
    void tmrFocusTick();
    void keyDown(int keyCode);
    void focusChanged();
    void shown();
    void resized();

    // State, for the windows and for tests.
    int16_t CurState() const { return curState_; }
    bool focusPollActive() const { return tmr_focus_.isActive(); }
    // True while the button has the focus from the keyboard (Tab, Shift+Tab, a
    // shortcut): then a dotted mark is drawn inside its edge, over the face.
    bool showsFocusMark() const { return focusMark_; }
    bool Loaded() const { return loaded_; }
    bool PicValid() const { return picValid_; }
    QString Skin_Cords() const { return skinCords_; }
    const platform::Picture& PicState1() const { return picState1_; }
    const platform::Picture& PicState2() const { return picState2_; }
    const platform::Picture& PicState3() const { return picState3_; }
    const platform::DrawingSurface& surface() const { return surface_; }
    double widthTwips() const;
    double heightTwips() const;

signals:
    void Click();
    // Raised with a direct connection so that a handler can change the code.
    void KeyDown(int& Keycode);
    // A persisted property changed; key is its persisted name.
    void propertyChanged(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void drawContents(bool down);
    void drawFallbackFrame(bool down);
    void drawButtonPicture(const QPoint& at);
    void drawFocusMark(QPainter& painter) const;
    // Width and height in twips of a text in the caption font.
    QSizeF measureCaption(const QString& text) const;
    QString shortenedCaption(double limit, int minimumLength) const;
    void growToFitPicture(double pictureWidth, double pictureHeight);
    void syncSurfaceSize();
    // True when the faces are of the button's size and Skin_Cords reads as a
    // rebuild at that size would write it.
    bool facesFitSize() const;
    // Shows the face of the state with the picture and caption, without asking
    // for a repaint.
    void drawState(bool down, int state);

    // What the faces at twice the density are drawn from, by state: the size and
    // kind of the last skin picture of that state that had a drawing at that
    // density, and the drawing (as the PNG data it came as, or its pixels, packed
    // while the button is on a screen at scale 1). The button keeps faces at twice
    // the density only while a screen at scale 2 shows it; they are drawn from
    // these when it does.
    struct SkinAt2x {
        QSize size;
        platform::Picture::Kind kind = platform::Picture::Kind::None;
        platform::Picture drawing;
        QByteArray png;

        static SkinAt2x of(const platform::Picture& picture);
        bool isNull() const { return drawing.isEmpty() && png.isEmpty(); }
        // A picture of the skin's size and kind carrying the drawing; its own
        // pixels are blank, as drawing at twice the density never reads them.
        platform::Picture picture() const;
        // Keeps the drawing packed from now on.
        void compress();
    };
    // The face of state n (1 to 3) drawn from the skin at twice the density, on
    // the background colour, at twice the pixels of a face of size: null without
    // such a skin.
    QImage renderedAt2x(const SkinAt2x& skin, const QStringList& fields, int n, QSize size) const;
    // Gives every face its drawing at twice the density, before the button is
    // painted on a device that has twice the pixels: decoded where the face keeps
    // it compressed, drawn from the skin where the face has none.
    void prepareFacesAt2x();
    // A face with its drawing at twice the density, drawn now if the button keeps
    // none: what a saved face carries.
    platform::Picture faceWithDrawingAt2x(int n) const;
    std::array<platform::Picture*, 3> faces() { return {&picState1_, &picState2_, &picState3_}; }
    const platform::Picture& faceOfState(int state) const;
    QFont ambientFont() const;
    void setCaptionFont(const QFont& font);
    void announce(const QString& key) { emit propertyChanged(key); }

    platform::DrawingSurface surface_;
    QTimer tmr_focus_;

    // The caption: text, font and colours. The font is drawn as drawnCaptionFont_,
    // asked for by the family that draws it (platform::drawnFont), worked out once
    // where the font is set rather than at every drawing and measuring.
    QString caption_ = QStringLiteral("Button");
    QFont captionFont_;
    QFont drawnCaptionFont_;
    uint32_t foreColor_;
    uint32_t backColor_;

    platform::Picture picState1_;
    platform::Picture picState2_;
    platform::Picture picState3_;
    std::array<SkinAt2x, 3> skinsAt2x_;
    QString skinCords_;
    platform::Picture btnPicture_;
    bool picValid_ = false;
    int16_t curState_ = 0;
    int16_t theme_file_no_ = 0;
    int16_t theme_no_ = 0;
    bool toolbarMode_ = false;
    bool loaded_ = false;
    bool focusMark_ = false;

    // The last caption measured, since a state change measures the same one again.
    struct Measurement {
        QString text;
        QFont font;
        double twipsPerPixelX = 0;
        double twipsPerPixelY = 0;
        QSizeF size;
    };
    mutable Measurement lastMeasurement_;
};
