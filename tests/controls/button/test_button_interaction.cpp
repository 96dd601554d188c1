/*
 * Drives ctlButton through its input handlers and checks three things: its state (0, 1 or 2, as
 * the tables use them), whether focus polling is running, and how many Click signals fire. Most
 * tests call the handlers directly: mouse moves, presses and releases with twip coordinates,
 * focus-timer ticks, keys, focus changes and showing. A FakePointer tells each tick whether the
 * pointer is over the button. Other tests send real Qt events to check that the widget turns
 * pixels into twips and key codes into the same handler calls.
 */
#include "ButtonTestSupport.h"

#include "platform/forms/EventPump.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

constexpr int kLeft = ctlButton::kLeftButton;
constexpr int kRight = ctlButton::kRightButton;
constexpr int kMiddle = ctlButton::kMiddleButton;

// One step of a pointer story: what the host reports, and where the pointer is
// when the focus timer ticks.
enum class Step {
    Move,
    LeftDown,
    RightDown,
    MiddleDown,
    UpInside,
    UpOutside,
    // Releases on twip column 0 or row 0. The stories show these do not count as inside the
    // button.
    UpAtX0,
    UpAtY0,
    RightUpInside,
    TickOver,
    TickAway,
    Enter,
    FocusIn,
    Show
};

} // namespace

class ButtonInteractionTest : public ButtonTest {
protected:
    // Applies the steps in order. Release coordinates are in twips: (15, 15) is one pixel inside,
    // and x = 1935 is the first twip past the right edge.
    void run(ctlButton& button, std::initializer_list<Step> steps)
    {
        // A 1935 x 375 twip button.
        for (Step step : steps) {
            switch (step) {
            case Step::Move: button.mouseMove(); break;
            case Step::LeftDown: button.mouseDown(kLeft); break;
            case Step::RightDown: button.mouseDown(kRight); break;
            case Step::MiddleDown: button.mouseDown(kMiddle); break;
            case Step::UpInside: button.mouseUp(kLeft, 15, 15); break;
            case Step::UpOutside: button.mouseUp(kLeft, 1935, 100); break;
            case Step::UpAtX0: button.mouseUp(kLeft, 0, 100); break;
            case Step::UpAtY0: button.mouseUp(kLeft, 100, 0); break;
            case Step::RightUpInside: button.mouseUp(kRight, 100, 100); break;
            case Step::TickOver:
                // The pointer probe answer is set before the tick so that the tick sees the
                // pointer over the button, or away from it.
                pointer.under = &button;
                button.tmrFocusTick();
                break;
            case Step::TickAway:
                pointer.under = nullptr;
                button.tmrFocusTick();
                break;
            // 13 is the key code that clicks.
            case Step::Enter: button.keyDown(13); break;
            case Step::FocusIn: button.focusChanged(); break;
            case Step::Show: button.shown(); break;
            }
        }
    }
    FakePointer pointer;
};

TEST_F(ButtonInteractionTest, PointerStories)
{
    using S = Step;
    const struct {
        const char* story;
        std::initializer_list<Step> steps;
        int16_t state;
        bool polling;
        int clicks;
    } cases[] = {
        {"pointer enters", {S::Move}, 1, true, 0},
        {"pointer rests", {S::Move, S::TickOver}, 1, true, 0},
        {"pointer leaves", {S::Move, S::TickAway}, 0, false, 0},
        {"second move changes nothing", {S::Move, S::LeftDown, S::Move}, 2, false, 0},
        {"left press", {S::Move, S::LeftDown}, 2, false, 0},
        {"click", {S::Move, S::LeftDown, S::UpInside}, 1, true, 1},
        {"click, then away", {S::Move, S::LeftDown, S::UpInside, S::TickAway}, 0, false, 1},
        {"released outside", {S::LeftDown, S::UpOutside}, 2, true, 0},
        {"released outside, then tick", {S::LeftDown, S::UpOutside, S::TickAway}, 0, false, 0},
        {"released on column 0", {S::LeftDown, S::UpAtX0}, 2, true, 0},
        {"released on row 0", {S::LeftDown, S::UpAtY0}, 2, true, 0},
        {"released on row 0, pointer stays", {S::LeftDown, S::UpAtY0, S::TickOver}, 2, true, 0},
        {"released on row 0, pointer leaves", {S::LeftDown, S::UpAtY0, S::TickAway}, 0, false, 0},
        {"right press", {S::RightDown}, 0, false, 0},
        {"middle press on hover", {S::Move, S::MiddleDown}, 1, true, 0},
        {"right release on pressed", {S::LeftDown, S::RightUpInside}, 2, true, 0},
        {"release without press", {S::Move, S::UpInside}, 1, true, 0},
        {"focus returns to normal", {S::Move, S::FocusIn}, 0, true, 0},
        {"focus during a press keeps it", {S::Move, S::LeftDown, S::FocusIn}, 2, false, 0},
        {"focus during a press, then release: a click", {S::Move, S::LeftDown, S::FocusIn, S::UpInside}, 1, true, 1},
        {"show returns to normal", {S::LeftDown, S::Show}, 0, false, 0},
        {"Enter", {S::Enter}, 0, false, 1},
    };
    for (const auto& c : cases) {
        // A fresh button for each story. clicks belongs to the fixture, so it is reset as well.
        auto button = makeButton(129, 25);
        clicks = 0;
        run(*button, c.steps);
        EXPECT_EQ(button->CurState(), c.state) << c.story;
        EXPECT_EQ(button->focusPollActive(), c.polling) << c.story;
        EXPECT_EQ(clicks, c.clicks) << c.story;
    }
}

TEST_F(ButtonInteractionTest, ToolbarModeIgnoresTheMouseButNotEnter)
{
    auto button = makeButton();
    button->setToolbarMode(true);
    run(*button, {Step::Move, Step::LeftDown, Step::UpInside});
    EXPECT_EQ(button->CurState(), 0);
    EXPECT_FALSE(button->focusPollActive());
    EXPECT_EQ(clicks, 0);
    run(*button, {Step::Enter});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonInteractionTest, KeyDownHandlersSeeAndMayChangeTheCode)
{
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        // Return and Enter reach the handler as 13 whatever the modifiers. Rewriting the code to 0
        // stops the click, and turning 'A' (65) into 13 makes one.
        int replacement; // -1: leave the code alone
        int seen;
        int clicks;
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier, -1, 13, 1},      {Qt::Key_Enter, Qt::ShiftModifier, -1, 13, 1},
        {Qt::Key_Return, Qt::ControlModifier, -1, 13, 1}, {Qt::Key_Return, Qt::NoModifier, 0, 13, 0},
        {Qt::Key_Space, Qt::NoModifier, -1, 32, 0},       {Qt::Key_A, Qt::NoModifier, 13, 65, 1},
    };
    for (const auto& c : cases) {
        auto button = makeButton();
        clicks = 0;
        int seen = -1;
        QObject::connect(
            button.get(), &ctlButton::KeyDown, button.get(),
            [&](int& code) {
                seen = code;
                if (c.replacement >= 0)
                    code = c.replacement;
            },
            Qt::DirectConnection);
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        QApplication::sendEvent(button.get(), &press);
        EXPECT_EQ(seen, c.seen) << c.key;
        EXPECT_EQ(clicks, c.clicks) << c.key;
    }
}

TEST_F(ButtonInteractionTest, QtMouseEventsReachTheHandlersInTwips)
{
    auto button = makeButton(129, 25);
    button->show();
    pointer.under = button.get();
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton which) {
        // As Qt reports it, a release holds no buttons and the other events hold the pressed one.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(which);
        QMouseEvent event(type, at, button->mapToGlobal(at), which, held, Qt::NoModifier);
        QApplication::sendEvent(button.get(), &event);
    };
    send(QEvent::MouseMove, {5, 5}, Qt::NoButton);
    EXPECT_EQ(button->CurState(), 1);
    send(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    EXPECT_EQ(button->CurState(), 2);
    // Pixel (128, 24) maps to twips (1920, 360), inside the 1935 × 375 button.
    send(QEvent::MouseButtonRelease, {128, 24}, Qt::LeftButton); // the last pixel is still inside
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->CurState(), 1);

    // The second press of a double click comes as a double click only: no press, no Click.
    send(QEvent::MouseButtonDblClick, {5, 5}, Qt::LeftButton);
    EXPECT_EQ(button->CurState(), 1);
    send(QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);

    send(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    // Pixel column 0 is twip 0, the border, so there is no click and the button stays pressed.
    send(QEvent::MouseButtonRelease, {0, 5}, Qt::LeftButton); // column 0 is the border
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->CurState(), 2);
}

TEST_F(ButtonInteractionTest, NewCaptionShowsTheNormalFaceUntilThePointerMoves)
{
    auto button = makeButton();
    run(*button, {Step::Move});
    // A new caption resets the button to state 0 even with the pointer over it, and the next move
    // brings back hover.
    button->setCaption(QStringLiteral("Aceptar"));
    EXPECT_EQ(button->CurState(), 0);
    run(*button, {Step::Move});
    EXPECT_EQ(button->CurState(), 1);
}

TEST_F(ButtonInteractionTest, PressAndReleaseWaitForSkinWorkInProgress)
{
    // Another button's skin work ends while this one lets other events run.
    int pumped = 0;
    // The replacement pump clears SubBusy on its first run, standing in for other skin work
    // finishing. Press and release must pump at least once while the flag is set. The previous
    // pump is restored at the end.
    const platform::EventPump previous = platform::setEventPump([&] {
        ++pumped;
        basGeneral::SubBusy = false;
    });
    auto button = makeButton();
    for (const int which : {kRight, kLeft}) {
        basGeneral::SubBusy = true;
        pumped = 0;
        button->mouseDown(which);
        EXPECT_GE(pumped, 1) << which;
        EXPECT_FALSE(basGeneral::SubBusy) << which;
        basGeneral::SubBusy = true;
        pumped = 0;
        button->mouseUp(which, 100, 100);
        EXPECT_GE(pumped, 1) << which;
    }
    // Only the left press and release inside make a click. The right press and release make none.
    EXPECT_EQ(clicks, 1);
    platform::setEventPump(previous);
}
