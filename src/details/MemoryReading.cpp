#include "details/MemoryReading.h"

#include "platform/os/MemoryStatus.h"

// The one meminfo parser of the program reads the figures; MemTotal and MemAvailable
// must be there, the others read 0 where a kernel leaves them out.
std::optional<MemoryReading> MemoryReading::parse(const QByteArray& meminfo)
{
    using platform::MemInfoFigures;
    constexpr unsigned wanted = MemInfoFigures::Total | MemInfoFigures::Available | MemInfoFigures::Cached
                                | MemInfoFigures::SwapTotal | MemInfoFigures::SwapFree;
    MemInfoFigures figures = platform::parseMemInfo(meminfo.constData(), size_t(meminfo.size()), wanted);
    if (!figures.valid) {
        const MemInfoFigures needed = platform::parseMemInfo(meminfo.constData(), size_t(meminfo.size()),
                                                             MemInfoFigures::Total | MemInfoFigures::Available);
        if (!needed.valid)
            return std::nullopt;
        figures.total = needed.total;
        figures.available = needed.available;
    }
    return MemoryReading{figures.total, figures.available, figures.cached, figures.swapTotal, figures.swapFree};
}
