#include "ButtonTestSupport.h"

#include "platform/forms/Colors.h"
#include "platform/forms/PropertyBag.h"
#include <support/FolderWatch.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using platform::Picture;

namespace {

struct Skin {
    Picture normal = skinPicture(QColor(0, 90, 0), QColor(0, 150, 0));
    Picture hover = skinPicture(QColor(0, 110, 0), QColor(0, 190, 0));
    Picture pressed = skinPicture(QColor(0, 70, 0), QColor(0, 120, 0));
};

// What the designer's style page does with a style of 4-pixel borders.
void applyStyle(ctlButton& button, const Skin& skin, const QString& cords = "1000,300,60,60,60,60,60,60")
{
    button.SetSkin(skin.normal, skin.hover, skin.pressed, cords, 3, 5, false);
}

} // namespace

TEST_F(ButtonTest, StyleRendersThreeFacesAtTheButtonSize)
{
    auto button = makeButton(105, 25); // 1575 x 375 twips
    applyStyle(*button, Skin());
    EXPECT_EQ(button->Skin_Cords(), QStringLiteral("1575,375,60,60,60,60,60,60"));
    EXPECT_EQ(button->theme_file_no(), 3);
    EXPECT_EQ(button->theme_no(), 5);
    for (const Picture* face : {&button->PicState1(), &button->PicState2(), &button->PicState3()}) {
        EXPECT_EQ(face->image().size(), QSize(105, 25));
        EXPECT_TRUE(face->isBitmap());
    }
    // The border stays 4 pixels wide; the fill is stretched; the key-coloured
    // corner shows the back colour.
    const QImage& normal = button->PicState1().image();
    EXPECT_EQ(colorAt(normal, 2, 12), 0x005A00u);
    EXPECT_EQ(colorAt(normal, 102, 12), 0x005A00u);
    EXPECT_EQ(colorAt(normal, 50, 12), 0x009600u);
    EXPECT_EQ(colorAt(normal, 0, 0), platform::resolveColor(button->BackColor()));
    EXPECT_EQ(colorAt(button->PicState2().image(), 50, 12), 0x00BE00u);
    EXPECT_EQ(announced, (QStringList{"PicState1", "PicState2", "PicState3", "Skin_Cords", "PicState1", "PicState2",
                                      "PicState3"}));
    EXPECT_EQ(button->surface().picture(), button->PicState1());
    EXPECT_FALSE(basGeneral::SubBusy);
}

TEST_F(ButtonTest, SkinWithoutNormalPictureChangesNothing)
{
    auto button = makeButton();
    Skin skin;
    button->Draw(false, 1);
    button->SetSkin(Picture(), skin.hover, skin.pressed, "1000,300,60,60,60,60,60,60", 3, 5, false);
    EXPECT_TRUE(button->PicState2().isEmpty());
    EXPECT_EQ(button->theme_no(), 0);
    EXPECT_EQ(button->CurState(), 1); // not even redrawn
    EXPECT_TRUE(announced.isEmpty());
    EXPECT_FALSE(basGeneral::SubBusy);
}

TEST_F(ButtonTest, SkinCoordinatesAreNormalisedOnEveryRebuild)
{
    const struct {
        QSize size;
        QString cords;
        QString expected;
    } cases[] = {
        {{105, 25}, "1000,300,60,60,60,60,60,60", "1575,375,60,60,60,60,60,60"},
        {{105, 25}, "1000,300, 60,6 0,60px,abc,,-60", "1575,375,60,60,60,0,0,-60"},
        {{105, 25}, "1000,300,0,60,60,60,60,60", "1575,375,0,60,60,60,60,60"},
        {{105, 25}, "1000,300,60.5,1e2,60", "1575,375,60.5,100,60,0,0,0"},
        {{105, 25}, "", "1575,375,0,0,0,0,0,0"},
        {{105, 0}, "1000,300,60,60,60,60,60,60", "1000,300,60,60,60,60,60,60"},
    };
    for (const auto& c : cases) {
        auto button = makeButton(c.size.width(), c.size.height());
        applyStyle(*button, Skin(), c.cords);
        EXPECT_EQ(button->Skin_Cords(), c.expected) << c.cords.toStdString();
        EXPECT_FALSE(button->PicState1().isEmpty()) << c.cords.toStdString();
    }
}

TEST_F(ButtonTest, StoredSkinLoadsWithoutRenderingAndRebuildsOnResize)
{
    auto designer = makeButton(105, 25);
    applyStyle(*designer, Skin());
    platform::PropertyBag bag;
    designer->WriteProperties(bag);

    auto button = makeButton(105, 25);
    announced.clear();
    button->ReadProperties(bag);
    EXPECT_TRUE(announced.isEmpty());
    EXPECT_EQ(button->PicState1(), designer->PicState1()); // kept as stored
    EXPECT_EQ(button->surface().picture(), button->PicState1());
    EXPECT_EQ(button->theme_no(), 5);

    button->show();
    EXPECT_EQ(button->PicState1(), designer->PicState1());
    button->resize(133, 27); // 1995 x 405 twips
    EXPECT_EQ(button->Skin_Cords(), QStringLiteral("1995,405,60,60,60,60,60,60"));
    EXPECT_EQ(button->PicState3().image().size(), QSize(133, 27));
    EXPECT_TRUE(announced.isEmpty());
}

// A stored face's drawing at twice the density is checked by its header only; one
// whose data does not decode is left out when a screen at scale 2 draws it: the
// face's own pixels are drawn, doubled, now and after a rebuild, and saved as
// they are.
TEST_F(ButtonTest, AStoredDrawingAtTwiceTheDensityThatDoesNotDecodeIsLeftOut)
{
    auto designer = makeButton(105, 25);
    applyStyle(*designer, Skin());
    const Picture face = designer->PicState1();
    QByteArray damaged;
    QBuffer buffer(&damaged);
    buffer.open(QIODevice::WriteOnly);
    face.image().scaled(210, 50).save(&buffer, "PNG");
    const qsizetype data = damaged.indexOf("IDAT") + 4;
    for (qsizetype i = data; i < data + 6; ++i)
        damaged[i] = char(damaged[i] ^ 0x5A);
    const Picture stored = face.withPngAt2x(damaged);
    ASSERT_TRUE(stored.keepsImageAt2xCompressed());
    platform::PropertyBag bag;
    designer->WriteProperties(bag);
    for (const char* key : {"PicState1", "PicState2", "PicState3"})
        bag.write(QString::fromLatin1(key), QVariant::fromValue(stored), QVariant());

    auto button = makeButton(105, 25);
    button->ReadProperties(bag);
    auto paintAtScaleTwo = [](ctlButton& shown) {
        QImage screen(shown.size() * 2, QImage::Format_RGB32);
        screen.setDevicePixelRatio(2);
        shown.render(&screen);
        return screen;
    };
    // As stored, then rebuilt at a new size from the skin that carries that data.
    for (const QSize size : {QSize(105, 25), QSize(133, 27)}) {
        if (size != button->size()) {
            button->resize(size);
            button->ResizenSave(false);
        }
        const QImage screen = paintAtScaleTwo(*button);
        EXPECT_FALSE(button->PicState1().hasImageAt2x()) << size.width();
        const QImage own = button->PicState1().image();
        // Points amid pixels of one colour (border, fill), which smooth scaling keeps.
        for (const QPoint at :
             {QPoint(2, size.height() / 2), QPoint(size.width() / 2, 2), QPoint(size.width() / 2, size.height() / 2)})
            EXPECT_EQ(colorAt(screen, 2 * at.x(), 2 * at.y()), colorAt(own, at.x(), at.y())) << size.width();
        EXPECT_FALSE(basGeneral::SubBusy);
    }
    platform::PropertyBag saved;
    button->WriteProperties(saved);
    EXPECT_FALSE(saved.readPicture(QStringLiteral("PicState1"))->hasImageAt2x());
}

// A stored hover or pressed face kept as PNG data whose header reads but whose
// pixels do not decode is left out when shown, as an unreadable one is: the normal
// face shows in its place, now and after a rebuild at a new size.
TEST_F(ButtonTest, AStoredFaceThatDoesNotDecodeIsLeftOutWhenShown)
{
    auto designer = makeButton(105, 25);
    applyStyle(*designer, Skin());
    platform::PropertyBag bag;
    designer->WriteProperties(bag);
    const struct {
        const char* key;
        int state;
    } cases[] = {{"PicState2", 1}, {"PicState3", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        QByteArray damaged;
        QBuffer buffer(&damaged);
        buffer.open(QIODevice::WriteOnly);
        designer->PicState2().image().save(&buffer, "PNG");
        const qsizetype data = damaged.indexOf("IDAT") + 4;
        for (qsizetype i = data; i < data + 6; ++i)
            damaged[i] = char(damaged[i] ^ 0x5A);
        platform::PropertyBag stored = bag;
        stored.write(QString::fromLatin1(c.key), QVariant::fromValue(Picture::fromPngData(damaged, QSize(105, 25))),
                     QVariant());
        platform::PropertyBag unreadable = bag;
        unreadable.putUnreadable(QString::fromLatin1(c.key), QStringLiteral("picture data cannot be decoded"),
                                 QStringLiteral("picture bitmap !!"));

        auto button = makeButton(105, 25);
        button->ReadProperties(stored);
        auto reference = makeButton(105, 25);
        reference->ReadProperties(unreadable);
        for (const QSize size : {QSize(105, 25), QSize(133, 27)}) {
            if (size != button->size()) {
                for (ctlButton* b : {button.get(), reference.get()}) {
                    b->resize(size);
                    b->ResizenSave(false);
                }
            }
            button->Draw(c.state == 2, c.state);
            reference->Draw(c.state == 2, c.state);
            EXPECT_EQ(button->surface().image(), reference->surface().image()) << size.width();
            EXPECT_FALSE(basGeneral::SubBusy);
        }
    }
}

// Shown for the first time, a loaded button keeps stored faces of its size (a
// key-coloured pixel, which a rebuild would turn into the back colour, stays);
// faces of another size, or coordinates a rebuild would rewrite, are rebuilt.
TEST_F(ButtonTest, FirstShowKeepsStoredFacesOfTheButtonsSize)
{
    const QRgb key = qRgb(255, 0, 255);
    const struct {
        QSize faceSize;
        const char* cords;
        bool kept;
    } cases[] = {
        {{105, 25}, "1575,375,60,60,60,60,60,60", true},
        {{100, 25}, "1575,375,60,60,60,60,60,60", false},
        {{105, 25}, "1500,375,60,60,60,60,60,60", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cords);
        QImage keyed = solidImage(c.faceSize.width(), c.faceSize.height(), QColor(0, 90, 0));
        keyed.setPixel(0, 0, key);
        platform::PropertyBag bag;
        for (const char* name : {"PicState1", "PicState2", "PicState3"})
            bag.put(QString::fromLatin1(name), QVariant::fromValue(Picture::fromImage(keyed)));
        bag.put(QStringLiteral("Skin_Cords"), QString::fromLatin1(c.cords));
        auto button = makeButton(105, 25);
        button->ReadProperties(bag);
        button->show();
        EXPECT_EQ(button->PicState1().image().pixel(0, 0) == key, c.kept);
        EXPECT_EQ(button->PicState1().image().size(), QSize(105, 25));
    }
}

TEST_F(ButtonTest, NewButtonOnlyRedrawsOnResize)
{
    auto button = makeButton(105, 25);
    applyStyle(*button, Skin());
    button->show();
    button->resize(133, 27);
    EXPECT_EQ(button->PicState1().image().size(), QSize(105, 25));
    EXPECT_EQ(button->Skin_Cords(), QStringLiteral("1575,375,60,60,60,60,60,60"));
    EXPECT_EQ(button->surface().sizePixels(), QSize(133, 27));
}

TEST_F(ButtonTest, BackColourOfALoadedButtonRebuildsItsFaces)
{
    // Loaded with the theme's own pictures, whose key-coloured corner lets the
    // back colour through once the faces are rebuilt.
    const Skin skin;
    platform::PropertyBag stored;
    stored.put("picstate1", QVariant::fromValue(skin.normal));
    stored.put("picstate2", QVariant::fromValue(skin.hover));
    stored.put("picstate3", QVariant::fromValue(skin.pressed));
    stored.put("skin_cords", "1575,375,60,60,60,60,60,60");
    stored.put("enabled", -1);
    auto loaded = makeButton(105, 25);
    loaded->ReadProperties(stored);
    EXPECT_EQ(loaded->PicState1(), skin.normal);
    loaded->setBackColor(0x0000FF);
    EXPECT_EQ(loaded->PicState1().image().size(), QSize(105, 25));
    EXPECT_EQ(colorAt(loaded->PicState1().image(), 0, 0), 0x0000FFu);
    EXPECT_EQ(colorAt(loaded->surface().image(), 8, 12), 0x009600u);

    // A new button keeps the faces its style gave it and only redraws.
    auto fresh = makeButton(105, 25);
    applyStyle(*fresh, skin);
    const Picture before = fresh->PicState1();
    fresh->setBackColor(0x0000FF);
    EXPECT_EQ(fresh->PicState1(), before);
    EXPECT_EQ(colorAt(fresh->surface().image(), 8, 12), 0x009600u);
}

// A skin drawn also at twice the density gives faces that are too, once a screen
// at scale 2 shows the button: at twice the button's pixels, with the 8-pixel
// border of the drawing, on the back colour; a state picture without such a
// drawing gives a face without one. On a screen at scale 1 the button keeps no
// faces at twice the density, yet one moved to a screen at scale 2, or saved,
// still has them, drawn from the skin.
TEST_F(ButtonTest, SkinDrawnAtTwiceTheDensityGivesFacesAtTwiceThePixels)
{
    auto button = makeButton(105, 25);
    Skin skin;
    auto twice = [](QColor border, QColor fill) {
        QImage image = solidImage(40, 40, border);
        QPainter painter(&image);
        painter.fillRect(8, 8, 24, 24, fill);
        painter.end();
        image.setPixel(0, 0, qRgb(255, 0, 255));
        return image;
    };
    skin.normal = skin.normal.withImageAt2x(twice(QColor(0, 90, 0), QColor(0, 150, 0)));
    skin.hover = skin.hover.withImageAt2x(twice(QColor(0, 110, 0), QColor(0, 190, 0)));
    applyStyle(*button, skin);
    EXPECT_FALSE(button->PicState1().hasImageAt2x());
    EXPECT_EQ(colorAt(button->PicState1().image(), 3, 12), 0x005A00u);

    auto paintAtScaleTwo = [](ctlButton& shown) {
        QImage screen(shown.size() * 2, QImage::Format_RGB32);
        screen.setDevicePixelRatio(2);
        shown.render(&screen);
        return screen;
    };
    const QImage screen = paintAtScaleTwo(*button);
    const QImage normal = button->PicState1().imageAt2x();
    ASSERT_EQ(normal.size(), QSize(210, 50));
    EXPECT_EQ(normal.devicePixelRatio(), 2.0);
    EXPECT_EQ(colorAt(normal, 7, 25), 0x005A00u);
    EXPECT_EQ(colorAt(normal, 8, 25), 0x009600u);
    EXPECT_EQ(colorAt(normal, 202, 25), 0x005A00u);
    EXPECT_EQ(colorAt(normal, 0, 0), platform::resolveColor(button->BackColor()));
    EXPECT_TRUE(button->PicState2().hasImageAt2x());
    EXPECT_FALSE(button->PicState3().hasImageAt2x());
    // The screen shows the border sharp: eight device pixels, then the fill.
    EXPECT_EQ(colorAt(screen, 7, 25), 0x005A00u);
    EXPECT_EQ(colorAt(screen, 8, 25), 0x009600u);

    // A rebuild on a screen at scale 1 draws from the skin at twice the density
    // only when asked: by a screen at scale 2, or by saving.
    button->resize(150, 30);
    button->ResizenSave(false);
    EXPECT_FALSE(button->PicState1().hasImageAt2x());
    platform::PropertyBag saved;
    button->WriteProperties(saved);
    const Picture savedFace = *saved.readPicture(QStringLiteral("PicState1"));
    ASSERT_EQ(savedFace.imageAt2x().size(), QSize(300, 60));
    EXPECT_EQ(colorAt(savedFace.imageAt2x(), 296, 30), 0x005A00u);
    EXPECT_FALSE(button->PicState1().hasImageAt2x());
    paintAtScaleTwo(*button);
    ASSERT_EQ(button->PicState1().imageAt2x().size(), QSize(300, 60));
    EXPECT_EQ(colorAt(button->PicState1().imageAt2x(), 296, 30), 0x005A00u);
    EXPECT_EQ(button->PicState1().imageAt2x(), savedFace.imageAt2x());
    EXPECT_FALSE(basGeneral::SubBusy);
}

namespace {

// Sets an environment variable for its lifetime and then puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QString& value)
        : name_(name)
        , wasSet_(qEnvironmentVariableIsSet(name))
        , previous_(qgetenv(name))
    {
        qputenv(name_, value.toLocal8Bit());
    }
    ~ScopedEnvironment()
    {
        if (wasSet_)
            qputenv(name_, previous_);
        else
            qunsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    bool wasSet_;
    QByteArray previous_;
};

} // namespace

// Reading a theme and giving its style to a button writes no file anywhere a button
// could: not in the current folder (where a temporary bitmap named "Button.tmp" once
// went between reading a bitmap and decoding it), not beside the program, not in the
// user's settings folder nor in the temporary folder. A file the user keeps under
// that old name stays as it was.
TEST_F(ButtonTest, ReadingAThemeAndDrawingItsFacesWritesNoFile)
{
    QTemporaryDir current, settings, temporary;
    ASSERT_TRUE(current.isValid() && settings.isValid() && temporary.isValid());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    {
        QFile users(QStringLiteral("Button.tmp"));
        ASSERT_TRUE(users.open(QIODevice::WriteOnly));
        users.write("the user's own file");
    }
    {
        const ScopedEnvironment settingsHome("XDG_CONFIG_HOME", settings.path());
        const ScopedEnvironment temporaryFolder("TMPDIR", temporary.path());
        FolderWatch watch({current.path(), QCoreApplication::applicationDirPath(), settings.path(), temporary.path()});
        ASSERT_TRUE(watch.isValid());

        QVector<Picture> pictures;
        EXPECT_FALSE(basGeneral::LoadThemeFile(QStringLiteral(KESTRO_SOURCE_DIR "/themes/kestro.qdl"), pictures));
        ASSERT_GE(pictures.size(), 4);
        auto button = makeButton(105, 25);
        button->show();
        QCoreApplication::processEvents(); // shown and painted before the style comes
        button->SetSkin(pictures[1], pictures[2], pictures[3], QStringLiteral("1000,300,60,60,60,60,60,60"), 1, 0,
                        false);
        for (int state : {0, 1, 2})
            button->Draw(state == 2, state);
        button->resize(140, 30);
        button->ResizenSave(true);
        EXPECT_FALSE(button->grab().isNull());
        EXPECT_EQ(button->PicState1().image().size(), QSize(140, 30)); // the work was done
        const QStringList changes = watch.changes();
        EXPECT_TRUE(changes.isEmpty()) << changes.join(QLatin1Char('\n')).toStdString();
    }
    QFile users(QStringLiteral("Button.tmp"));
    ASSERT_TRUE(users.open(QIODevice::ReadOnly));
    EXPECT_EQ(users.readAll(), QByteArray("the user's own file"));
    QDir::setCurrent(previous);
}
