/*
 * Tests how a button writes its properties to a property bag and reads them back. Writing leaves
 * out values equal to their write defaults and removes stale entries under those keys. Reading
 * matches keys whatever their case and fills missing or unreadable entries from read defaults. The
 * tests also check that writing and each setter redraw the button in its normal state and report
 * the changed key, and that a button picture is accepted only up to 128 pixels each way; a
 * rejected picture leaves the old one in place and raises an error box.
 */
#include "ButtonTestSupport.h"

#include "platform/forms/PropertyBag.h"

using platform::Picture;
using platform::PropertyBag;

namespace {

// Returns an equal font on every call, so a loaded Font() can be compared against it with ==; the
// fractional 8.25 points make that comparison check the exact size.
QFont tahoma()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    return font;
}

// A stored set like the program's forms hold, in lower case.
PropertyBag storedSet()
{
    PropertyBag bag;
    bag.put(QStringLiteral("font"), QVariant::fromValue(tahoma()));
    bag.put(QStringLiteral("theme_file_no"), 20);
    // 16777215 is 0x00FFFFFF, the value ForeColor() reads back in the loading test.
    bag.put(QStringLiteral("forecolor"), 16777215);
    bag.put(QStringLiteral("backcolor"), 0);
    // -1 stands for true here: the loaded button reports Enabled().
    bag.put(QStringLiteral("enabled"), -1);
    bag.put(QStringLiteral("toolbarmode"), false);
    // 3735 equals 249 × 15, the width given to cmd_configuracion in the stored-forms test; reading
    // keeps these coordinates exactly as given.
    bag.put(QStringLiteral("skin_cords"), QStringLiteral("3735,375,75,75,75,75,75,75"));
    return bag;
}

} // namespace

TEST_F(ButtonTest, FreshButtonStoresFontForeColourEnabledToolbarModeAndCords)
{
    auto button = makeButton();
    // InitProperties gives the defaults of a newly placed button, including a caption equal to the
    // name makeButton gives it.
    button->InitProperties();
    EXPECT_EQ(button->Caption(), QStringLiteral("cmd_optimizar"));
    PropertyBag bag;
    button->WriteProperties(bag);
    // Caption equals the display name, the colours and numbers their defaults,
    // except ForeColor: the button-text system colour is not the stored default 0.
    EXPECT_EQ(bag.keys(), (QStringList{"Font", "Forecolor", "Enabled", "ToolbarMode", "Skin_Cords"}));
    // ForeColor is stored as an int, so a system-colour value above 0x7FFFFFFF comes back
    // negative; the cast to uint32_t compares its bits.
    EXPECT_EQ(uint32_t(bag.rawValue("Forecolor").toInt()), 0x80000012u);
    EXPECT_EQ(bag.rawValue("Enabled").toInt(), -1);
    EXPECT_EQ(bag.rawValue("ToolbarMode"), QVariant(false));
}

TEST_F(ButtonTest, WrittenValuesFollowTheirDefaults)
{
    // Each case changes one property of a freshly initialised button and says whether
    // WriteProperties should leave that key in the bag.
    struct Case {
        const char* what;
        std::function<void(ctlButton&)> change;
        QString key;
        bool stored;
    };
    // Write defaults are not the read defaults: a black fore colour (0) is left out while a black
    // back colour is stored, and 0x8000000F is the back colour's write default.
    const std::vector<Case> cases = {
        {"disabled", [](ctlButton& b) { b.setEnabled(false); }, "Enabled", false},
        {"own caption", [](ctlButton& b) { b.setCaption("Optimizar"); }, "Caption", true},
        {"caption = name", [](ctlButton& b) { b.setCaption("cmd_optimizar"); }, "Caption", false},
        {"toolbar mode on", [](ctlButton& b) { b.setToolbarMode(true); }, "ToolbarMode", true},
        {"button-face back colour", [](ctlButton& b) { b.setBackColor(0x8000000F); }, "Backcolor", false},
        {"black back colour", [](ctlButton& b) { b.setBackColor(0); }, "Backcolor", true},
        {"black fore colour", [](ctlButton& b) { b.setForeColor(0); }, "Forecolor", false},
        {"no button picture", [](ctlButton&) {}, "BtnPicture", false},
        {"button picture", [](ctlButton& b) { b.setButtonPicture(Picture::fromImage(solidImage(8, 8, Qt::red))); },
         "BtnPicture", true},
    };
    for (const Case& c : cases) {
        auto button = makeButton();
        button->InitProperties();
        c.change(*button);
        PropertyBag bag;
        // A stale entry is put under the key first, so a false expectation proves that
        // WriteProperties removes an entry equal to its default, not merely that it adds none.
        bag.put(c.key, QStringLiteral("left from an earlier save"));
        button->WriteProperties(bag);
        EXPECT_EQ(bag.contains(c.key), c.stored) << c.what;
    }
}

TEST_F(ButtonTest, WritingRedrawsInTheNormalState)
{
    auto button = makeButton();
    // Draw(true, 2) leaves the button in state 2, so reading 0 afterwards shows that
    // WriteProperties redrew it normal.
    button->Draw(true, 2);
    PropertyBag bag;
    button->WriteProperties(bag);
    EXPECT_EQ(button->CurState(), 0);
}

TEST_F(ButtonTest, StoredSetLoadsWhateverTheCaseOfItsKeys)
{
    // The parent's font differs from the stored one, so an equal Font() shows that the bag's entry
    // won over the inherited font.
    QWidget window;
    QFont ambient(QStringLiteral("DejaVu Serif"), 12);
    window.setFont(ambient);
    // The window owns the button through the Qt parent, so it is deleted along with the window.
    ctlButton* button = new ctlButton(&window);
    button->setObjectName(QStringLiteral("cmd_configuracion"));
    button->ReadProperties(storedSet());

    EXPECT_EQ(button->Font(), tahoma());
    EXPECT_EQ(button->theme_file_no(), 20);
    // The set has no theme_no entry, so it reads as 0.
    EXPECT_EQ(button->theme_no(), 0);
    EXPECT_EQ(button->ForeColor(), 0x00FFFFFFu);
    EXPECT_EQ(button->BackColor(), 0u);
    EXPECT_TRUE(button->Enabled());
    EXPECT_FALSE(button->ToolbarMode());
    // With no caption entry, the caption falls back to the object name.
    EXPECT_EQ(button->Caption(), QStringLiteral("cmd_configuracion"));
    EXPECT_EQ(button->Skin_Cords(), QStringLiteral("3735,375,75,75,75,75,75,75"));
    EXPECT_TRUE(button->Loaded());
    // The set has no BtnPicture, so the picture stays empty and is not valid.
    EXPECT_FALSE(button->PicValid());
    EXPECT_TRUE(button->ButtonPicture().isEmpty());
}

TEST_F(ButtonTest, MissingEntriesLoadTheirReadDefaults)
{
    QWidget window;
    window.setFont(QFont(QStringLiteral("DejaVu Serif"), 12));
    ctlButton* button = new ctlButton(&window);
    button->setObjectName(QStringLiteral("cmd_aceptar"));
    button->ReadProperties(PropertyBag());

    EXPECT_FALSE(button->Enabled()); // no "Enabled" entry: a disabled button
    // Without a font entry the button keeps the font it inherits from its parent window.
    EXPECT_EQ(button->Font(), window.font());
    EXPECT_EQ(button->ForeColor(), 0u);
    // The read defaults are fore colour 0 and back colour 0x8000000F.
    EXPECT_EQ(button->BackColor(), 0x8000000Fu);
    EXPECT_EQ(button->Caption(), QStringLiteral("cmd_aceptar"));
    EXPECT_FALSE(button->ToolbarMode());
    EXPECT_EQ(button->Skin_Cords(), QStringLiteral("0,0,0,0,0,0,0,0"));
    EXPECT_TRUE(button->PicState1().isEmpty());
    EXPECT_TRUE(button->Loaded());
}

TEST_F(ButtonTest, UnreadableEntriesAreSkippedAndTheRestLoads)
{
    // The button is not initialised; the fore colour it holds before reading is 0x80000012, and
    // the unreadable entry must leave that in place.
    auto button = makeButton();
    button->setCaption(QStringLiteral("Before"));
    PropertyBag bag = storedSet();
    bag.putUnreadable(QStringLiteral("forecolor"), QStringLiteral("not a number"));
    bag.put(QStringLiteral("caption"), QVariant::fromValue(tahoma())); // a font is no text
    // 70000 exceeds 65535. A truncated value would be 4464, so an expected 0 shows the entry is
    // rejected whole.
    bag.put(QStringLiteral("theme_no"), 70000);                        // beyond 16 bits
    bag.put(QStringLiteral("font"), QStringLiteral("Tahoma"));         // a text is no font
    // Taken before reading, so the comparison below shows the text-valued font entry changed
    // nothing.
    const QFont fontBefore = button->Font();
    button->ReadProperties(bag);

    EXPECT_EQ(button->ForeColor(), 0x80000012u);
    EXPECT_EQ(button->Caption(), QStringLiteral("Before"));
    EXPECT_EQ(button->theme_no(), 0);
    EXPECT_EQ(button->Font(), fontBefore);
    // The readable entries of the same bag still load, so one bad entry does not stop the rest.
    EXPECT_EQ(button->theme_file_no(), 20);
    EXPECT_EQ(button->Skin_Cords(), QStringLiteral("3735,375,75,75,75,75,75,75"));
    EXPECT_TRUE(button->Loaded());
}

TEST_F(ButtonTest, SavedButtonLoadsBackTheSame)
{
    auto original = makeButton();
    original->setCaption(QStringLiteral("Optimizar"));
    original->setForeColor(0x00123456);
    original->setBackColor(0);
    original->setToolbarMode(true);
    original->setButtonPicture(Picture::fromImage(solidImage(16, 16, Qt::blue)));
    PropertyBag bag;
    original->WriteProperties(bag);

    auto copy = makeButton();
    copy->ReadProperties(bag);
    EXPECT_EQ(copy->Caption(), QStringLiteral("Optimizar"));
    EXPECT_EQ(copy->ForeColor(), 0x00123456u);
    EXPECT_EQ(copy->BackColor(), 0u);
    EXPECT_TRUE(copy->ToolbarMode());
    // Enabled is written even at its default (see the first test); without it, a missing entry
    // would read back as disabled.
    EXPECT_TRUE(copy->Enabled());
    EXPECT_TRUE(copy->PicValid());
    EXPECT_EQ(copy->ButtonPicture(), original->ButtonPicture());
}

TEST_F(ButtonTest, PictureTestAcceptsUpTo128PixelsEachWay)
{
    struct Case {
        const char* what;
        std::optional<Picture> picture; // nullopt: no picture object at all
        bool accepted;
    };
    // 128 pixels are accepted in each direction and 129 in either one are rejected; an empty
    // picture and a null pointer are rejected as well.
    const std::vector<Case> cases = {
        {"128 x 128", Picture::fromImage(solidImage(128, 128, Qt::red)), true},
        {"1 x 1", Picture::fromImage(solidImage(1, 1, Qt::red)), true},
        {"129 wide", Picture::fromImage(solidImage(129, 128, Qt::red)), false},
        {"129 high", Picture::fromImage(solidImage(128, 129, Qt::red)), false},
        {"empty", Picture(), false},
        {"none", std::nullopt, false},
    };
    for (const Case& c : cases) {
        MessageRecorder messages;
        auto button = makeButton();
        // A valid 8 x 8 picture is set first so that rejected cases can be seen to keep it.
        const Picture before = Picture::fromImage(solidImage(8, 8, Qt::green));
        button->setButtonPicture(before);
        // Cleared so that only announcements made by the setter under test are counted.
        announced.clear();
        // nullopt is passed as a null pointer, the case with no picture object at all.
        button->setButtonPicture(c.picture ? &*c.picture : nullptr);
        if (c.accepted) {
            EXPECT_TRUE(messages.texts.isEmpty()) << c.what;
            EXPECT_EQ(button->ButtonPicture(), *c.picture) << c.what;
            EXPECT_EQ(announced, QStringList{"BtnPicture"}) << c.what;
        } else {
            EXPECT_EQ(messages.titles, QStringList{"Error"}) << c.what;
            EXPECT_EQ(messages.texts, QStringList{"Invalid Picture or Invalid Picture Size! Supports only "
                                                  "Maximum 128x128 Pictures!"})
                << c.what;
            EXPECT_EQ(messages.icons, QList{platform::MessageBox::Icon::Critical}) << c.what;
            EXPECT_EQ(button->ButtonPicture(), before) << c.what;
            // PicValid stays true because the earlier valid picture is kept.
            EXPECT_TRUE(button->PicValid()) << c.what;
            EXPECT_TRUE(announced.isEmpty()) << c.what;
        }
    }
}

TEST_F(ButtonTest, SettersAnnounceTheirStoredKeyAndRedrawNormal)
{
    struct Case {
        std::function<void(ctlButton&)> set;
        QString key;
    };
    const std::vector<Case> cases = {
        {[](ctlButton& b) { b.setBackColor(0x00FF00); }, "Backcolor"},
        {[](ctlButton& b) { b.setCaption("Aceptar"); }, "Caption"},
        {[](ctlButton& b) { b.setEnabled(false); }, "Enabled"},
        {[](ctlButton& b) { b.setFont(QFont("DejaVu Sans", 10)); }, "Font"},
        {[](ctlButton& b) { b.setForeColor(0x0000FF); }, "Forecolor"},
        {[](ctlButton& b) { b.setToolbarMode(true); }, "ToolbarMode"},
    };
    for (const Case& c : cases) {
        auto button = makeButton();
        // State 1 is set before each setter, so CurState 0 afterwards proves that the setter
        // redrew the button in its normal state.
        button->Draw(false, 1);
        announced.clear();
        c.set(*button);
        // Each setter reports exactly one name: the key it is stored under, spelled as stored,
        // such as Backcolor or Forecolor.
        EXPECT_EQ(announced, QStringList{c.key});
        EXPECT_EQ(button->CurState(), 0) << c.key.toStdString();
    }
}
