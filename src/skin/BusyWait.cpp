#include "basGeneral.h"

#include "platform/Clock.h"
#include "platform/EventPump.h"

namespace basGeneral {

bool SubBusy = false;
bool GeneralBusy = false;

void WaitWhileBusy(int seconds, bool general)
{
    // 32-bit arithmetic that wraps like the tick counter it is compared with.
    const auto deadline = static_cast<int32_t>(static_cast<uint32_t>(platform::milliseconds())
                                               + static_cast<uint32_t>(seconds) * 1000u);
    const bool& flag = general ? GeneralBusy : SubBusy;
    for (;;) {
        platform::processEvents();
        if (platform::milliseconds() >= deadline)
            return;
        if (!flag)
            return;
    }
}

} // namespace basGeneral
