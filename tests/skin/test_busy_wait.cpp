/*
 * Exercises WaitWhileBusy against a ManualTime clock that moves only when a test's onPump hook
 * advances it, and counts pumps to see how often events are processed. The cases cover a clear
 * flag, a time-out, zero seconds, a handler that clears the flag, the choice of flag by the last
 * argument, and a clock that passes INT32_MAX.
 */
#include "SkinFixtures.h"

#include <climits>

using basGeneral::GeneralBusy;
using basGeneral::SubBusy;
using basGeneral::WaitWhileBusy;

class BusyWait : public SkinTest {};

TEST_F(BusyWait, ClearFlagProcessesEventsOnceAndReturns)
{
    ManualTime time;
    WaitWhileBusy(2, false);
    EXPECT_EQ(time.pumps, 1);
}

TEST_F(BusyWait, SetFlagTimesOutAfterTheGivenSecondsWhileProcessingEvents)
{
    ManualTime time;
    SubBusy = true;
    time.onPump = [&] { time.now += 100; };
    const int32_t start = time.now;
    WaitWhileBusy(2, false);
    // Two seconds is 2000 on this clock, so at 100 a pump the wait ends after 20 pumps.
    EXPECT_EQ(time.now - start, 2000);
    EXPECT_EQ(time.pumps, 20);
    EXPECT_TRUE(SubBusy); // a time-out leaves the flag alone
}

TEST_F(BusyWait, ZeroSecondsProcessesEventsOnceWhateverTheFlag)
{
    ManualTime time;
    SubBusy = true;
    WaitWhileBusy(0, false);
    EXPECT_EQ(time.pumps, 1);
}

TEST_F(BusyWait, HandlerThatClearsTheFlagEndsTheWaitAtTheNextCheck)
{
    ManualTime time;
    GeneralBusy = true;
    time.onPump = [&] {
        time.now += 10;
        if (time.pumps == 3)
            GeneralBusy = false;
    };
    WaitWhileBusy(2, true);
    EXPECT_EQ(time.pumps, 3);
}

TEST_F(BusyWait, WaitsOnTheChosenFlagOnly)
{
    ManualTime time;
    time.onPump = [&] { time.now += 500; };
    GeneralBusy = true;
    // false waits on SubBusy and true on GeneralBusy, so a set GeneralBusy costs only the one pump
    // here.
    WaitWhileBusy(2, false); // SubBusy is clear
    EXPECT_EQ(time.pumps, 1);
    SubBusy = true;
    GeneralBusy = false;
    WaitWhileBusy(2, true);
    EXPECT_EQ(time.pumps, 2);
}

TEST_F(BusyWait, KeepsItsTimeWhenTheClockWrapsAround)
{
    ManualTime time(INT32_MAX - 500);
    SubBusy = true;
    // Adding through uint32_t wraps past INT32_MAX without signed overflow; 20 pumps shows the
    // elapsed time is still measured correctly across the wrap.
    time.onPump = [&] { time.now = int32_t(uint32_t(time.now) + 100u); };
    WaitWhileBusy(2, false);
    EXPECT_EQ(time.pumps, 20);
}
