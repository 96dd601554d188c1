/*
 * Checks what ctlButton draws, mostly through the texts, picture and image its drawing surface
 * records, and in places through grabs of the shown widget. Every expected position is worked out
 * in twips at the fixture's 15 twips per pixel, and a caption gets the button width less 150
 * twips. So a 129-pixel button (1935 twips) leaves 1785 for its caption. The helpers measure text
 * in the same twips and fetch the single caption a draw must leave.
 */
#include "ButtonTestSupport.h"

#include <QFontMetrics>

using platform::Picture;

namespace {

// Tests that measure text set this same font on the button, so their measurements match what the
// button lays out.
QFont dejaVu(int pixelSize = 11)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    return font;
}

double captionWidthTwips(const QString& text, const QFont& font)
{
    // Pixel advance times the fixture's 15 twips per pixel: an advance of 100 pixels is 1500
    // twips.
    return QFontMetrics(font).horizontalAdvance(text) * 15.0;
}

// A font whose caption height is 13 pixels (195 twips).
QFont fontOfCaptionHeight195()
{
    // Takes the first size from 6 to 29 whose line height is 13 pixels, so 13 × 15 = 195 twips. If
    // none fits, the test is marked failed but goes on with size 11.
    for (int size = 6; size < 30; ++size)
        if (QFontMetrics(dejaVu(size)).height() == 13)
            return dejaVu(size);
    ADD_FAILURE() << "no DejaVu size gives 13-pixel captions";
    return dejaVu();
}

const platform::DrawingSurface::PrintedText& printedCaption(const ctlButton& button)
{
    // Returned when nothing was printed, so that a caller reading the fields after the failed
    // count check still has a record to read.
    static const platform::DrawingSurface::PrintedText none;
    const auto& texts = button.surface().printedTexts();
    // Each draw must leave exactly one printed caption. More than one, or none, fails the test
    // here.
    EXPECT_EQ(texts.size(), 1);
    return texts.isEmpty() ? none : texts.last();
}

// Three plain faces of distinct colours at the button's size, stored as loading does.
void giveFaces(ctlButton& button, QColor normal, QColor hover, QColor pressed)
{
    const QSize size = button.size();
    // Each face is as big as the button. The layout string starts with the width and height in
    // twips (size × 15), followed by six values of 60.
    button.SetSkin(Picture::fromImage(solidImage(size.width(), size.height(), normal)),
                   Picture::fromImage(solidImage(size.width(), size.height(), hover)),
                   Picture::fromImage(solidImage(size.width(), size.height(), pressed)),
                   QStringLiteral("%1,%2,60,60,60,60,60,60").arg(size.width() * 15).arg(size.height() * 15), 0, 0,
                   true);
}

} // namespace

TEST_F(ButtonTest, LongCaptionIsCutToFitWithAnEllipsis)
{
    // 1935 − 150 leaves 1785 twips for the caption.
    auto button = makeButton(129, 25); // 1935 x 375 twips
    button->setFont(dejaVu());
    // A caption measured about 1900 twips wide, more than the 1785 available.
    QString caption;
    // A character is added only while the text is still under 1900 twips, so the caption ends at
    // the first length that reaches 1900.
    for (const QChar c : QStringLiteral("Optimise the memory of this machine now"))
        if (captionWidthTwips(caption, dejaVu()) < 1900)
            caption += c;
    // Makes sure the caption really is too wide, so the cut is actually exercised.
    ASSERT_GT(captionWidthTwips(caption, dejaVu()), 1785);
    button->setCaption(caption);

    QString expected = caption;
    // The fit is judged without the ellipsis: trailing characters are dropped until the text is
    // within 1785, and "..." is then appended.
    while (captionWidthTwips(expected, dejaVu()) > 1785)
        expected.chop(1);
    EXPECT_EQ(printedCaption(*button).text, expected + "...");
    EXPECT_LT(expected.size(), caption.size());
    // Only the printed text is cut. The caption property keeps the full string.
    EXPECT_EQ(button->Caption(), caption);
}

TEST_F(ButtonTest, ShortCaptionsKeepAtLeastThreeCharacters)
{
    const struct {
        QString caption;
        QString printed;
    } cases[] = {
        {"ABCD", "ABC..."},
        {"ABC", "ABC"},
        {"A", "A"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // 10 pixels is 150 twips, which leaves 0 for the caption. "ABCD" is still cut only to
        // "ABC...", while three characters or fewer print unchanged with no ellipsis, and an empty
        // caption prints empty.
        auto button = makeButton(10, 25); // far too narrow for any of them
        button->setCaption(c.caption);
        EXPECT_EQ(printedCaption(*button).text, c.printed) << c.caption.toStdString();
    }
}

// Shortening by halving the length must print exactly what removing one
// character at a time printed, for every kind of text a caption may hold.
TEST_F(ButtonTest, ShorteningGivesTheSameTextAsRemovingOneCharacterAtATime)
{
    const QFont font = dejaVu();
    // Reference model: drop one trailing UTF-16 unit while the text is too wide and longer than
    // three, and add "..." only if something was removed.
    auto oneAtATime = [&](const QString& caption, double limit) {
        QString text = caption;
        while (captionWidthTwips(text, font) > limit && text.size() > 3)
            text.chop(1);
        return text == caption ? text : text + QStringLiteral("...");
    };
    // These are texts whose width is not a simple sum of character widths, or whose units do not
    // map one to one onto visible characters. Any faster search must still land on the same cut
    // point as the one-at-a-time model.
    const QString captions[] = {
        QStringLiteral("Optimise the memory of this machine now"),
        QStringLiteral("AVAVAV To Ty Yo WAVE fi ffl"),                             // kerning pairs, ligatures
        QStringLiteral("e\u0301e\u0301e\u0301 cafe\u0301 n\u0303o\u0303"),         // combining accents
        QStringLiteral("\U0001F600 smile \U0001F680\U0001F680 rocket \U0001F600"), // surrogate pairs
        QStringLiteral(
            "\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 hello"), // right to left
        QStringLiteral("\u5185\u5B58\u3092\u6700\u9069\u5316\u3059\u308B\u30DC\u30BF\u30F3"),
        QStringLiteral("tab\there\u200Bzero\u200Bwidth   trailing   "),
        QStringLiteral("cut\u009Cafter the string terminator"),
        QStringLiteral("iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiWWWWWWWWWWWWWWWW"),
        QStringLiteral("ABCD"),
        QStringLiteral("A"),
    };
    // The widths run from nothing available (10 px) to wide enough for every caption, so each
    // caption is checked fully cut, partly cut and uncut.
    for (const int widthPixels : {10, 14, 40, 77, 129, 250, 400}) {
        for (const QString& caption : captions) {
            SCOPED_TRACE(QStringLiteral("%1 px: %2").arg(widthPixels).arg(caption).toStdString());
            auto button = makeButton(widthPixels, 25);
            button->setFont(font);
            button->setCaption(caption);
            // The same 150-twip margin as above: 129 px gives 1935 − 150 = 1785.
            EXPECT_EQ(printedCaption(*button).text, oneAtATime(caption, widthPixels * 15 - 150));
            EXPECT_EQ(button->Caption(), caption);
        }
    }
}

TEST_F(ButtonTest, ATwoMegabyteCaptionIsShortenedAndDrawn)
{
    QString caption;
    // Adds numbered chunks until the caption holds at least 2 × 1024 × 1024 UTF-16 units.
    for (int n = 0; caption.size() < 2 * 1024 * 1024; ++n)
        caption += QStringLiteral("Free memory %1 ").arg(n);
    auto button = makeButton(129, 25);
    button->setFont(dejaVu());
    button->setCaption(caption);
    const QString printed = printedCaption(*button).text;
    ASSERT_TRUE(printed.endsWith(QStringLiteral("...")));
    EXPECT_TRUE(caption.startsWith(printed.chopped(3)));
    EXPECT_LE(captionWidthTwips(printed.chopped(3), dejaVu()), 1785);
    // printed.size() − 2 is the kept prefix plus one more character. That text must not fit, so
    // the kept prefix is the longest one that does.
    EXPECT_GT(captionWidthTwips(caption.left(printed.size() - 2), dejaVu()), 1785);
}

TEST_F(ButtonTest, PictureGrowsASmallButton)
{
    const struct {
        int width;
        QSize grown;
    } cases[] = {
        {129, {129, 37}}, // 550 twips high, in whole pixels rounded up
        {20, {37, 37}},   // and at least as wide
    };
    // A 32-pixel picture is 480 twips, and the button then needs 550 twips of height. 550 / 15 =
    // 36.7, rounded up to 37 pixels, and the width becomes at least 37 as well, so a 20-pixel-wide
    // button grows to 37 × 37.
    for (const auto& c : cases) {
        auto button = makeButton(c.width, 25);
        button->setButtonPicture(Picture::fromImage(solidImage(32, 32, Qt::red))); // 480 twips
        EXPECT_EQ(button->size(), c.grown) << c.width;
        EXPECT_EQ(button->surface().sizePixels(), c.grown) << c.width;
        // A caption is still printed on the grown button.
        EXPECT_EQ(printedCaption(*button).text.isEmpty(), false);
    }
}

TEST_F(ButtonTest, CaptionGoesBelowThePictureWhenBothFit)
{
    const QFont font = fontOfCaptionHeight195();
    // 195 + 480 + 200 = 875: below at a height of 900 twips, beside at 870.
    const struct {
        int heightPixels;
        bool below;
    } cases[] = {{60, true}, {58, false}};
    for (const auto& c : cases) {
        auto button = makeButton(200, c.heightPixels); // 3000 twips wide
        button->setFont(font);
        button->setCaption(QStringLiteral("Go"));
        button->setButtonPicture(Picture::fromImage(solidImage(32, 32, Qt::red)));
        const double w = 3000, h = c.heightPixels * 15.0, lw = captionWidthTwips("Go", font), lh = 195;
        const double pw = 480, ph = 480;
        // Below: the text is centred across the width. Its top is the mean of (h − lh − ph − 30)/2
        // + ph and h − 250. At 900 twips that is (577.5 + 650)/2 = 613.75. Beside: the text is
        // centred in the width left of the picture (pw + (w − pw − lw)/2), and centred vertically.
        const QPointF expected = c.below ? QPointF((w - lw) / 2, ((h - lh - ph - 30) / 2 + ph + (h - 250)) / 2)
                                         : QPointF(pw + (w - pw - lw) / 2, (h - lh) / 2);
        EXPECT_EQ(printedCaption(*button).positionTwips, expected) << c.heightPixels;
    }
}

TEST_F(ButtonTest, PressedLookShiftsTheCaptionAndShowsThePressedFace)
{
    auto button = makeButton();
    giveFaces(*button, Qt::white, Qt::yellow, Qt::darkGray);
    button->setCaption(QStringLiteral("OK"));
    button->Draw(false, 0);
    const QPointF normal = printedCaption(*button).positionTwips;
    button->Draw(true, 2);
    // A pressed draw moves the caption 10 twips right and 15 down, shows the third face and leaves
    // state 2.
    EXPECT_EQ(printedCaption(*button).positionTwips, normal + QPointF(10, 15));
    EXPECT_EQ(button->surface().picture(), button->PicState3());
    EXPECT_EQ(button->CurState(), 2);
}

TEST_F(ButtonTest, StateSelectsTheFace)
{
    auto button = makeButton();
    giveFaces(*button, Qt::white, Qt::yellow, Qt::darkGray);
    const struct {
        int state;
        int16_t curState;
        const Picture* face;
    } cases[] = {
        {0, 0, &button->PicState1()}, {1, 1, &button->PicState2()},  {2, 2, &button->PicState3()},
        {7, 0, &button->PicState1()}, {-1, 0, &button->PicState1()},
    };
    for (const auto& c : cases) {
        button->Draw(false, c.state);
        EXPECT_EQ(button->CurState(), c.curState) << c.state;
        EXPECT_EQ(button->surface().picture(), *c.face) << c.state;
    }
}

TEST_F(ButtonTest, DisabledCaptionIsGreyOnAnUnchangedFace)
{
    auto button = makeButton();
    giveFaces(*button, Qt::white, Qt::yellow, Qt::darkGray);
    button->setForeColor(0x00FF0000);
    EXPECT_EQ(printedCaption(*button).color, 0x00FF0000u);
    button->setEnabled(false);
    // When disabled, the caption colour becomes 0x888888 whatever the fore colour is, and the face
    // is not greyed: it stays the first face.
    EXPECT_EQ(printedCaption(*button).color, 0x888888u);
    EXPECT_EQ(button->surface().picture(), button->PicState1());
}

TEST_F(ButtonTest, CaptionIsDrawnBoldButNeverItalic)
{
    auto button = makeButton();
    QFont font = dejaVu();
    font.setBold(true);
    font.setItalic(true);
    font.setUnderline(true);
    button->setFont(font);
    // The drawn font keeps bold and drops italic and underline.
    const QFont drawn = printedCaption(*button).font;
    EXPECT_TRUE(drawn.bold());
    EXPECT_FALSE(drawn.italic());
    EXPECT_FALSE(drawn.underline());
    EXPECT_TRUE(button->Font().italic()); // the caption font itself keeps it
}

TEST_F(ButtonTest, ToolbarModeShowsTheFaceOnly)
{
    auto button = makeButton();
    giveFaces(*button, Qt::white, Qt::yellow, Qt::darkGray);
    button->setButtonPicture(Picture::fromImage(solidImage(16, 16, Qt::blue)));
    button->setCaption(QStringLiteral("OK"));
    button->setToolbarMode(true);
    // In toolbar mode nothing is printed and the surface equals the first face exactly, so the
    // button picture is not drawn either.
    EXPECT_TRUE(button->surface().printedTexts().isEmpty());
    EXPECT_EQ(button->surface().image(), button->PicState1().image());
}

TEST_F(ButtonTest, ButtonWithoutSkinShowsAFrameOnlyInToolbarMode)
{
    // Colours as colorAt reads them. A raised frame has light top and left edges and dark bottom
    // and right edges, and a pressed one swaps them.
    const uint32_t light = 0xE0E0E0, dark = 0x808080;
    const struct {
        bool down;
        uint32_t topLeft, bottomRight;
    } cases[] = {{false, light, dark}, {true, dark, light}};
    for (const auto& c : cases) {
        auto button = makeButton(40, 20);
        button->setBackColor(0x00FFFFFF);
        button->setToolbarMode(true);
        button->Draw(c.down, c.down ? 2 : 0);
        const QImage& image = button->surface().image();
        // The samples are row 0, column 0, the last column (39) and the last row (19) of the 40 ×
        // 20 button. The inside keeps the white back colour.
        EXPECT_EQ(colorAt(image, 10, 0), c.topLeft);
        EXPECT_EQ(colorAt(image, 0, 10), c.topLeft);
        EXPECT_EQ(colorAt(image, 39, 10), c.bottomRight);
        EXPECT_EQ(colorAt(image, 10, 19), c.bottomRight);
        EXPECT_EQ(colorAt(image, 10, 10), 0xFFFFFFu);

        // Outside toolbar mode the contents clear the frame at once.
        button->setToolbarMode(false);
        button->Draw(c.down, c.down ? 2 : 0);
        // Row 0 now shows the back colour, so no frame is drawn.
        EXPECT_EQ(colorAt(button->surface().image(), 10, 0), 0xFFFFFFu);
    }
}

TEST_F(ButtonTest, PictureIsTransparentWhereItHasTheColourOfItsTopLeftPixel)
{
    auto button = makeButton(100, 40);
    button->setBackColor(0x000000); // black
    QImage image = solidImage(16, 16, Qt::white);
    image.setPixel(8, 8, qRgb(255, 0, 0));
    button->setButtonPicture(Picture::fromImage(image));
    button->setCaption(QString());
    // No caption: the picture sits at nearest((W - 20 - PW) / 2 / 15), nearest((H - PH) / 2 / 15).
    const QPoint at(std::nearbyint((1500 - 20 - 240) / 2.0 / 15), std::nearbyint((600 - 240) / 2.0 / 15));
    const QImage& drawn = button->surface().image();
    // The red pixel reads as 0x0000FF because colorAt puts red in the low byte. The white pixels,
    // which match the top-left key colour, show the black back colour (0).
    EXPECT_EQ(colorAt(drawn, at.x() + 8, at.y() + 8), 0x0000FFu);
    EXPECT_EQ(colorAt(drawn, at.x(), at.y()), 0u);
    EXPECT_EQ(colorAt(drawn, at.x() + 15, at.y() + 15), 0u);
}

// A hidden button keeps its faces packed and none of the pixels it can draw again
// from its face and caption; asked for them, or shown again, it has the same ones,
// in every state. Pixels drawn on it otherwise (a button picture) stay through
// the hiding.
TEST_F(ButtonTest, HidingLetsGoOfPixelsThatCanBeDrawnAgain)
{
    // Run without a picture and with one. The picture is magenta with a blue square, and its
    // magenta corner makes magenta its key colour.
    for (const bool withPicture : {false, true}) {
        auto button = makeButton(120, 30);
        giveFaces(*button, QColor(0, 128, 0), QColor(0, 160, 0), QColor(0, 96, 0));
        button->setForeColor(0x00FFFFFF);
        button->setFont(dejaVu(14));
        button->setCaption(QStringLiteral("HI"));
        if (withPicture) {
            QImage picture = solidImage(12, 12, QColor(255, 0, 255));
            QPainter(&picture).fillRect(2, 2, 8, 8, QColor(0, 0, 255));
            button->setButtonPicture(Picture::fromImage(picture));
        }
        button->show();
        // The shown and hovered grabs and a copy of the surface are taken before hiding, to
        // compare with afterwards.
        const QImage shown = button->grab().toImage();
        const QImage drawn = button->surface().image().copy();
        button->Draw(false, 1);
        const QImage hovered = button->grab().toImage();
        button->hide();
        for (const Picture* face : {&button->PicState1(), &button->PicState2(), &button->PicState3()})
            EXPECT_TRUE(face->isPacked()) << withPicture;
        EXPECT_EQ(button->surface().image(), drawn) << withPicture;
        // A second hide on a button that is already hidden must not lose anything the next show
        // needs.
        button->hide();
        button->show();
        EXPECT_EQ(button->grab().toImage(), shown) << withPicture;
        button->Draw(false, 1);
        EXPECT_EQ(button->grab().toImage(), hovered) << withPicture;
    }
}

// The pixels the widget itself shows, in its three states, with caption and picture.
TEST_F(ButtonTest, WidgetShowsFacePictureAndCaptionOfEachState)
{
    auto button = makeButton(120, 30);
    giveFaces(*button, QColor(0, 128, 0), QColor(0, 160, 0), QColor(0, 96, 0));
    button->setForeColor(0x00FFFFFF);
    button->setFont(dejaVu(14));
    button->setCaption(QStringLiteral("HI"));
    QImage picture = solidImage(12, 12, QColor(255, 0, 255));
    QPainter(&picture).fillRect(2, 2, 8, 8, QColor(0, 0, 255));
    button->setButtonPicture(Picture::fromImage(picture));
    button->show();

    const struct {
        bool down;
        int state;
        uint32_t face;
    } cases[] = {{false, 0, 0x008000}, {false, 1, 0x00A000}, {true, 2, 0x006000}};
    QVector<QRect> captionBoxes;
    for (const auto& c : cases) {
        button->Draw(c.down, c.state);
        const QImage shown = button->grab().toImage();
        ASSERT_EQ(shown.size(), QSize(120, 30));
        // The top-right pixel lies outside the picture and the caption, so it shows the face
        // itself.
        EXPECT_EQ(colorAt(shown, 119, 0), c.face) << c.state;
        // The picture: key colour shows the face, its square is blue; shifted 2 px down when pressed.
        const int pictureY = int(std::nearbyint((450 - 180) / 2.0 / 15)) + (c.down ? 2 : 0);
        // The centre of the blue square reads 0xFF0000 (blue is in the high byte). The picture's
        // magenta corner shows the face.
        EXPECT_EQ(colorAt(shown, 10 + 5, pictureY + 5), 0xFF0000u) << c.state;
        EXPECT_EQ(colorAt(shown, 10, pictureY), c.face) << c.state;
        // The caption: white pixels right of the picture.
        QRect box;
        // The scan starts at column 24, past the picture's columns 10 to 21, and collects the
        // bounding box of the white caption pixels.
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 24; x < shown.width(); ++x)
                if (colorAt(shown, x, y) == 0xFFFFFFu)
                    box |= QRect(x, y, 1, 1);
        EXPECT_FALSE(box.isEmpty()) << c.state;
        captionBoxes << box;
    }
    // Hover changes only the face, so the caption box is the same as in the normal state.
    EXPECT_EQ(captionBoxes[0], captionBoxes[1]);
    // Pressed: 15 twips (one pixel) down and 10 twips (two thirds of one) right.
    EXPECT_EQ(captionBoxes[2].top(), captionBoxes[0].top() + 1);
    // A 10-twip shift is two thirds of a pixel, so after rounding the left edge moves by 0 or 1.
    EXPECT_GE(captionBoxes[2].left(), captionBoxes[0].left());
    EXPECT_LE(captionBoxes[2].left(), captionBoxes[0].left() + 1);
}
