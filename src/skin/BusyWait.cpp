#include "basGeneral.h"

#include "platform/os/Clock.h"
#include "platform/forms/EventPump.h"

namespace basGeneral {

bool SubBusy = false;
bool GeneralBusy = false;

void WaitWhileBusy(int seconds, bool general)
{
    // The time is measured as elapsed milliseconds since the start, which stays
    // right when the 32-bit clock wraps around; within its range this is the same
    // as comparing the clock with start + seconds * 1000.
    const int32_t start = platform::milliseconds();
    const int64_t limit = int64_t(seconds) * 1000;
    const bool& flag = general ? GeneralBusy : SubBusy;
    for (;;) {
        platform::processEvents();
        const int64_t elapsed = static_cast<uint32_t>(platform::milliseconds()) - static_cast<uint32_t>(start);
        if (elapsed >= limit || !flag)
            return;
    }
}

} // namespace basGeneral
