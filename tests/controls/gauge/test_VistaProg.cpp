/*
 * Tests the VistaProg gauge through its setters, its property bag and its two animation timer
 * slots, which the slide helper calls directly tick by tick. Setting a value clamps it between Min
 * and Max and chooses the colour and the rising or falling timer at once. Each tick then moves the
 * shown value by a step until it reaches the target, reporting Value every time; a change within
 * the same percentage shows immediately. Further tests cover the bar width in twips, the cap
 * pictures, the fixed height, limit clamping, stored properties and the main window's gauges.
 */
#include "GaugeFixture.h"
#include "controls/gauge/VistaProg.h"
#include "platform/forms/FormDefinition.h"
#include "platform/forms/PropertyBag.h"
#include "platform/forms/Screen.h"

#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using Source = VistaProg::Source;

// Ticks whichever timer runs until it stops; the shown value after each tick.
std::vector<int> slide(VistaProg& gauge)
{
    // Calls the timer slots by hand so the test controls every tick; the guard of 100000 ticks
    // turns a slide that never ends into a test failure.
    std::vector<int> shown;
    for (int guard = 0; guard < 100000; ++guard) {
        if (gauge.isRisingTimerEnabled())
            gauge.TmrMaduAnimatePlus_Timer();
        else if (gauge.isFallingTimerEnabled())
            gauge.TmrMaduAnimateMinus_Timer();
        else
            return shown;
        shown.push_back(gauge.Value());
    }
    ADD_FAILURE() << "the animation never stopped";
    return shown;
}

// The names the gauge reported through propertyChanged, in order.
class ChangeLog {
public:
    explicit ChangeLog(VistaProg& gauge)
    {
        // context_ is the connection's context object, so the connection ends when this log is
        // destroyed and the lambda never touches a freed log.
        QObject::connect(&gauge, &VistaProg::propertyChanged, &context_,
                         [this](const QString& name) { names << name; });
    }
    QStringList names;

private:
    QObject context_;
};

// Builds an inclusive arithmetic sequence from first toward last; it is empty if first already
// lies past last.
std::vector<int> stepsFrom(int first, int step, int last)
{
    std::vector<int> values;
    for (int v = first; step > 0 ? v <= last : v >= last; v += step)
        values.push_back(v);
    return values;
}

class GaugeTest : public GaugeFixture {
protected:
    // Sets a value and runs the slide to its end, so a test starts from a gauge at rest showing v;
    // a failed ASSERT_EQ returns only from this helper.
    void showValue(int v)
    {
        gauge->setValue(v);
        slide(*gauge);
        ASSERT_EQ(gauge->Value(), v);
    }
};

struct ClampCase {
    const char* name;
    std::function<void(VistaProg&)> act;
    int max;
    int min;
    int target;
};

TEST_F(GaugeTest, SettersClampTheirInput)
{
    // Each case starts at rest on 50 with limits 0 and 100. Max is kept at least Min + 1 and Min
    // at most Max - 1, and a negative Min becomes 0. So Max 0 or INT_MIN becomes 1, Max 5 under
    // Min 10 becomes 11, and Min 200 under Max 100 becomes 99, with the target clamped into the
    // new range.
    const std::vector<ClampCase> cases{
        {"value above Max", [](VistaProg& g) { g.setValue(150); }, 100, 0, 100},
        {"value below Min", [](VistaProg& g) { g.setValue(-5); }, 100, 0, 0},
        {"value below a raised Min",
         [](VistaProg& g) {
             g.setMin(10);
             g.setValue(3);
         },
         100, 10, 10},
        {"Max 0", [](VistaProg& g) { g.setMax(0); }, 1, 0, 1},
        {"Max negative", [](VistaProg& g) { g.setMax(INT_MIN); }, 1, 0, 1},
        {"Max 5 with Min 10",
         [](VistaProg& g) {
             g.setMin(10);
             g.setMax(5);
         },
         11, 10, 11},
        {"Min 200 with Max 100", [](VistaProg& g) { g.setMin(200); }, 100, 99, 99},
        {"Min negative", [](VistaProg& g) { g.setMin(-3); }, 100, 0, 50},
        {"Min at the 32-bit top",
         [](VistaProg& g) {
             g.setMax(INT_MAX);
             g.setMin(INT_MAX);
         },
         INT_MAX, INT_MAX - 1, INT_MAX - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Calling SetUp again replaces the gauge, so every case begins from the fixture's fresh
        // state.
        SetUp();
        showValue(50);
        c.act(*gauge);
        EXPECT_EQ(gauge->Max(), c.max);
        EXPECT_EQ(gauge->Min(), c.min);
        EXPECT_EQ(gauge->TargetValue(), c.target);
        // At most one of the two timers may run at a time.
        EXPECT_FALSE(gauge->isRisingTimerEnabled() && gauge->isFallingTimerEnabled());
        slide(*gauge);
        EXPECT_EQ(gauge->Value(), c.target);
    }
}

struct SlideCase {
    const char* name;
    int from;
    int to;
    std::vector<int> shownPerTick; // the last tick is the one that stops
    bool red;
};

TEST_F(GaugeTest, SlidesInStepsSetByTheTarget)
{
    // The lists fit a step of (target + 10) / 20 in integer division: 110 / 20 = 5, 20 / 20 = 1 on
    // the fall to 10, 60 / 20 = 3, and 29 / 20 = 1.
    auto rise100 = stepsFrom(5, 5, 100);
    // The final entry is the stopping tick, which shows the target itself.
    rise100.push_back(100);
    auto fall10 = stepsFrom(99, -1, 10);
    fall10.push_back(10);
    // The steps 3, 6, ..., 51 pass 50 by one; the stopping tick then shows 50.
    auto rise50 = stepsFrom(3, 3, 51);
    rise50.push_back(50);
    const std::vector<SlideCase> cases{
        {"0 to 100 by 5", 0, 100, rise100, true},
        {"100 down to 10 by 1", 100, 10, fall10, false},
        {"0 to 50 by 3, one past", 0, 50, rise50, false},
        {"0 to 19 by 1", 0, 19,
         [] {
             auto v = stepsFrom(1, 1, 19);
             v.push_back(19);
             return v;
         }(),
         false},
    };
    // 21 is twenty steps of 5 plus the stopping tick; 91 is the ninety values from 99 down to 10
    // plus that tick.
    ASSERT_EQ(rise100.size(), 21u);
    ASSERT_EQ(fall10.size(), 91u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        showValue(c.from);
        gauge->setValue(c.to);

        // Colour and direction are decided when the value is set, before any tick.
        const bool rising = c.to > c.from;
        EXPECT_EQ(gauge->isRisingTimerEnabled(), rising);
        EXPECT_EQ(gauge->isFallingTimerEnabled(), !rising);
        EXPECT_EQ(gauge->Value(), c.from);
        EXPECT_EQ(gauge->RedMode(), c.red);
        EXPECT_EQ(gauge->barPicture(), c.red ? Source::BarMainRd : Source::BarMainTmpGr);
        if (c.red) {
            EXPECT_EQ(gauge->leftCapPicture(), Source::RedProgLeft);
            EXPECT_EQ(gauge->rightCapPicture(), Source::RedProgRight);
        }

        ChangeLog changes(*gauge);
        EXPECT_EQ(slide(*gauge), c.shownPerTick);
        // Each tick, including the stopping one, reports Value once.
        EXPECT_EQ(changes.names, QStringList(QVector<QString>(c.shownPerTick.size(), "Value")));
    }
}

TEST_F(GaugeTest, TurnsRedFromEightyPerCentOfMax)
{
    struct Case {
        int max;
        int value;
        bool red;
    };
    // Red starts at 80 % of Max: 795 of 1000 (79.5 %) is red and 785 (78.5 %) is not; 6 of 7
    // (about 86 %) is red and 5 of 7 (about 71 %) is not.
    const Case cases[] = {
        {100, 79, false},  {100, 80, true}, {1000, 795, true}, {1000, 785, false},
        {1000, 799, true}, {7, 6, true},    {7, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " of " << c.max);
        SetUp();
        gauge->setMax(c.max);
        gauge->setValue(c.value);
        EXPECT_EQ(gauge->RedMode(), c.red);
        slide(*gauge);
        EXPECT_EQ(gauge->barPicture(), c.red ? Source::BarMainRd : Source::BarMainTmpGr);
        EXPECT_EQ(gauge->leftCapPicture(), c.red ? Source::RedProgLeft : Source::lefton);
        // The right cap stays off because no case reaches 100 %.
        EXPECT_EQ(gauge->rightCapPicture(), Source::rightoff);
    }
}

TEST_F(GaugeTest, SamePercentShowsAtOnceWithoutColourChange)
{
    gauge->setMax(1000);
    showValue(500);
    gauge->setMax(1000); // no change, just a redraw
    // The log is attached only now, so only the value change below is counted.
    ChangeLog changes(*gauge);

    // 503 of 1000 is still 50 %, so it shows at once, with no slide and a single Value report.
    gauge->setValue(503);

    EXPECT_EQ(gauge->Value(), 503);
    EXPECT_FALSE(gauge->isRisingTimerEnabled());
    EXPECT_FALSE(gauge->isFallingTimerEnabled());
    EXPECT_EQ(gauge->barPicture(), Source::BarMainTmpGr);
    EXPECT_EQ(changes.names, QStringList{"Value"});

    // A same-percent value while a slide runs: the slide stops at its next tick.
    gauge->setValue(900);
    gauge->TmrMaduAnimatePlus_Timer();
    gauge->setValue(gauge->Value() + 1);
    EXPECT_TRUE(gauge->RedMode());
    EXPECT_EQ(slide(*gauge).size(), 1u);
    EXPECT_EQ(gauge->Value(), 549);
}

TEST_F(GaugeTest, LimitsPushTheShownValue)
{
    showValue(80);
    // Lowering Max below the shown 80 moves the target to 50 and starts a falling slide; ending at
    // 50 of 50 fills the bar, so the right cap turns red.
    gauge->setMax(50);
    EXPECT_EQ(gauge->TargetValue(), 50);
    EXPECT_TRUE(gauge->isFallingTimerEnabled());
    slide(*gauge);
    EXPECT_EQ(gauge->Value(), 50);
    EXPECT_EQ(gauge->rightCapPicture(), Source::RedProgRight);

    gauge->setMax(100);
    showValue(20);
    // Raising Min above the shown 20 starts a rising slide to 60.
    gauge->setMin(60);
    EXPECT_EQ(gauge->TargetValue(), 60);
    EXPECT_TRUE(gauge->isRisingTimerEnabled());
    slide(*gauge);
    EXPECT_EQ(gauge->Value(), 60);
}

TEST_F(GaugeTest, HostSetsPropertiesByName)
{
    // Setting by name reaches the same setters, so Value 500 is clamped to the Max of 200.
    EXPECT_TRUE(gauge->setProperty("Max", 200));
    EXPECT_TRUE(gauge->setProperty("Min", 10));
    EXPECT_TRUE(gauge->setProperty("Value", 500));
    EXPECT_EQ(gauge->Max(), 200);
    EXPECT_EQ(gauge->Min(), 10);
    EXPECT_EQ(gauge->TargetValue(), 200);
    slide(*gauge);
    EXPECT_EQ(gauge->property("Value").toInt(), 200);
}

TEST_F(GaugeTest, ReportsEachSetterByName)
{
    ChangeLog changes(*gauge);
    gauge->setMax(200);
    gauge->setMin(5);
    // Min 5 pushes the shown 0 up, which reports through the timer, not at once.
    EXPECT_EQ(changes.names, (QStringList{"Max", "Min"}));
}

TEST_F(GaugeTest, UpdateBarSizesTheBarAndPicksTheCaps)
{
    struct Case {
        int widthPixels;
        int value;
        int barTwips;
        Source left;
        Source right;
    };
    // The bar is the value's share of the track in twips, rounded half to even and never below 15
    // twips: 33 % of 3000 is 990, 1 % is 30, and 0 gives 15. A 102-pixel track is 1530 twips, so
    // 25 % gives 382.5 and becomes 382, and 85 % gives 1300.5 and becomes 1300.
    const Case cases[] = {
        {200, 0, 15, Source::leftoff, Source::rightoff},
        {200, 1, 30, Source::lefton, Source::rightoff},
        {200, 33, 990, Source::lefton, Source::rightoff},
        {102, 25, 382, Source::lefton, Source::rightoff},       // 382.5: halves to even
        {102, 85, 1300, Source::RedProgLeft, Source::rightoff}, // 1300.5
        {200, 100, 3000, Source::RedProgLeft, Source::RedProgRight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " on " << c.widthPixels << " px");
        SetUp();
        gauge->resize(c.widthPixels, 15);
        showValue(c.value);
        EXPECT_EQ(gauge->barWidthTwips(), c.barTwips);
        EXPECT_EQ(gauge->leftCapPicture(), c.left);
        EXPECT_EQ(gauge->rightCapPicture(), c.right);
    }
    // Back to 0 empties both caps again.
    showValue(0);
    EXPECT_EQ(gauge->barWidthTwips(), 15);
    EXPECT_EQ(gauge->leftCapPicture(), Source::leftoff);
    EXPECT_EQ(gauge->rightCapPicture(), Source::rightoff);
}

TEST_F(GaugeTest, AnyHeightBecomes225TwipsAndTheEndsFollowTheWidth)
{
    // The height becomes 225 twips (15 pixels at 15 twips each) whatever is asked. At 300 pixels
    // the track is 4500 twips, and the right cap starts 30 twips, two pixels, before its end.
    gauge->resize(300, 100);
    gauge->setGeometry(0, 0, 300, 4);
    EXPECT_EQ(gauge->height(), 15);
    EXPECT_EQ(gauge->heightTwips(), 225);
    EXPECT_EQ(gauge->rightCapLeftTwips(), 4500 - 30);
    EXPECT_EQ(gauge->trackWidthTwips(), 4500);

    // 7.5 twips per pixel: 225 twips are 30 pixels.
    platform::setTwipsPerPixelForTesting(7.5, 7.5);
    // A gauge made after the scale change uses it: 400 pixels are 3000 twips.
    VistaProg sharp;
    sharp.resize(400, 10);
    sharp.show();
    EXPECT_EQ(sharp.height(), 30);
    EXPECT_EQ(sharp.heightTwips(), 225);
    EXPECT_EQ(sharp.rightCapLeftTwips(), 3000 - 30);
}

TEST_F(GaugeTest, StepsNearThe32BitTopStayInRange)
{
    // With Max at INT_MAX the rising values must never decrease and must end exactly on INT_MAX,
    // so no step wraps past the top.
    gauge->setMax(INT_MAX);
    gauge->setValue(INT_MAX);
    const auto up = slide(*gauge);
    ASSERT_GE(up.size(), 2u);
    for (size_t i = 1; i < up.size(); ++i)
        EXPECT_GE(up[i], up[i - 1]);
    EXPECT_EQ(gauge->Value(), INT_MAX);
    EXPECT_EQ(gauge->barWidthTwips(), 3000);
    EXPECT_EQ(gauge->rightCapPicture(), Source::RedProgRight);

    gauge->setValue(INT_MAX / 2);
    const auto down = slide(*gauge);
    EXPECT_EQ(gauge->Value(), INT_MAX / 2);
    // Falling by a fixed step can pass the target by less than one step only.
    const int step = (INT_MAX / 2 + 10) / 20;
    for (int v : down)
        EXPECT_GT(v, INT_MAX / 2 - step);
}

TEST(GaugeStart, NewInstanceSlidesFromZeroToFifty)
{
    VistaProg gauge;
    EXPECT_EQ(gauge.Max(), 0);
    gauge.setValue(50); // before the start-up event: no scale yet, stays at 0
    EXPECT_EQ(gauge.Value(), 0);
    EXPECT_EQ(gauge.rightCapPicture(), Source::rightoff);
    // InitProperties sets the default limits 0 and 100 and then heads for the value asked earlier,
    // starting a rising slide from 0.
    gauge.InitProperties();
    EXPECT_EQ(gauge.Max(), 100);
    EXPECT_EQ(gauge.Min(), 0);
    EXPECT_EQ(gauge.Value(), 0);
    EXPECT_EQ(gauge.TargetValue(), 50);
    EXPECT_TRUE(gauge.isRisingTimerEnabled());
    EXPECT_EQ(slide(gauge).back(), 50);
}

TEST(GaugeStart, PropertiesRoundTripThroughTheBag)
{
    VistaProg stored;
    stored.InitProperties();
    slide(stored);
    platform::PropertyBag defaults;
    stored.WriteProperties(defaults);
    EXPECT_TRUE(defaults.isEmpty()) << "values equal to the defaults are left out";

    stored.setMax(500);
    stored.setMin(20);
    stored.setValue(300);
    // One tick leaves the shown value below the target of 300, so the bag holds that shown value
    // instead.
    stored.TmrMaduAnimatePlus_Timer(); // written mid-slide: the shown value
    platform::PropertyBag bag;
    stored.WriteProperties(bag);
    EXPECT_EQ(bag.keys(), (QStringList{"Max", "Min", "Value"}));
    // The lower-case key still finds the entry written as Value.
    EXPECT_EQ(bag.readInt("value", 0), stored.Value());

    VistaProg loaded;
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.Max(), 500);
    EXPECT_EQ(loaded.Min(), 20);
    // The loaded gauge starts at 0 and slides up to the value the stored gauge was showing.
    EXPECT_EQ(loaded.TargetValue(), stored.Value());
    EXPECT_TRUE(loaded.isRisingTimerEnabled());
}

TEST(GaugeStart, UnreadableEntriesAreSkipped)
{
    platform::PropertyBag bag;
    bag.putUnreadable("Max", "not a number");
    bag.put("Min", qint32(10));
    bag.putUnreadable("Value", "not a number");
    VistaProg gauge;
    gauge.ReadProperties(bag);
    // A gauge with no Max yet falls back to the default one rather than none.
    EXPECT_EQ(gauge.Max(), 100);
    EXPECT_EQ(gauge.Min(), 10);
    // The unreadable Value leaves the target at Min, which is 10.
    EXPECT_EQ(gauge.TargetValue(), 10);

    platform::PropertyBag later;
    later.putUnreadable("Max", "broken");
    // An unreadable Max in a later bag leaves the Max already set in place.
    gauge.setMax(300);
    gauge.ReadProperties(later);
    EXPECT_EQ(gauge.Max(), 300);
}

TEST(GaugeStart, MainWindowGaugesHeadForTheirStoredValues)
{
    QString error;
    const auto form = platform::FormDefinition::load(KESTRO_SOURCE_DIR "/forms/frmindex.kfm", &error);
    ASSERT_TRUE(form) << error.toStdString();
    const std::pair<const char*, int> expected[] = {
        {"ProgressBar_memoriatotal", 10},
        {"ProgressBar_usada", 10},
        {"ProgressBar_memoriadisponible", 6},
    };
    for (const auto& [name, value] : expected) {
        SCOPED_TRACE(name);
        const auto* control = form->control(name);
        ASSERT_NE(control, nullptr);
        VistaProg gauge;
        // Each gauge loads showing 0 and heads for its stored value, which its slide reaches.
        gauge.ReadProperties(control->properties);
        EXPECT_EQ(gauge.Max(), 100);
        EXPECT_EQ(gauge.Min(), 0);
        EXPECT_EQ(gauge.Value(), 0);
        EXPECT_EQ(gauge.TargetValue(), value);
        EXPECT_EQ(slide(gauge).back(), value);
    }
}

} // namespace
