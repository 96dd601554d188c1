#pragma once

#include "platform/os/MemoryLimits.h"
#include "platform/os/MemoryStatus.h"
#include "platform/desktop/WebOpener.h"

#include <QList>

// The memory figures the machine reports, as a test chooses them.
class FakeMemory : public platform::MemoryStatusSource {
public:
    void read(platform::MemoryStatus& status) override
    {
        ++reads;
        status = current;
    }
    platform::MemoryStatus current;
    int reads = 0;
};

// Records the addresses the program asks the desktop to open; with browserMissing
// set, it reports that no browser could be started.
class RecordingWebOpener : public platform::WebOpener {
public:
    void open(const QUrl& address, std::function<void()> failed) override
    {
        opened << address;
        if (browserMissing)
            failed();
    }
    QList<QUrl> opened;
    bool browserMissing = false;
};

// Memory limits read from a root with no /proc and no /sys under it: no limit is
// known, so an optimisation claims until the allocator refuses.
inline platform::MemoryLimits noMemoryLimits()
{
    return platform::MemoryLimits(QStringLiteral("/nonexistent-kestro-root"));
}
