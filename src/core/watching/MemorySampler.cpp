/*
 * Turns the kernel's memory figures into MemorySample records. sample reads meminfo through the
 * file kept open and parses it, then reads the pressure file and compressed swap, and hands all of
 * it to sampleOf. sampleOf reads nothing itself and does only the conversions to KiB and
 * hundredths.
 */
#include "core/watching/MemorySampler.h"

#include <QDir>
#include <algorithm>
#include <cmath>

namespace {
uint64_t kiB(uint64_t bytes)
{
    // Truncates: 1536 bytes give 1 KiB.
    return bytes / 1024;
}
int16_t hundredths(double percent)
{
    // Clamped to 0–100 before scaling, so the result is between 0 and 10000 and fits int16_t. For
    // example, 12.34 % gives 1234.
    return static_cast<int16_t>(std::lround(std::clamp(percent, 0.0, 100.0) * 100));
}
} // namespace

MemorySampler::MemorySampler(const QString& root)
    : meminfo_(QDir(root).filePath(QStringLiteral("proc/meminfo")))
    , pressureFile_(root)
    , compressed_(root)
{
}

std::optional<MemorySample> MemorySampler::sample(uint32_t time)
{
    QByteArray text;
    if (!meminfo_.read(text))
        return std::nullopt;
    const std::optional<platform::MemInfoFigures> memory = platform::parseShownFigures(text);
    if (!memory)
        return std::nullopt;
    // Read only when meminfo was read, so lastPressure() stays at the previous reading after a
    // failed sample.
    pressure_ = pressureFile_.read();
    return sampleOf(time, *memory, pressure_, compressed_.read(*memory));
}

MemorySample MemorySampler::sampleOf(uint32_t time, const platform::MemInfoFigures& memory,
                                     const platform::PressureReading& pressure,
                                     const platform::CompressedSwap& compressed)
{
    MemorySample sample{};
    sample.time = time;
    sample.totalKiB = kiB(memory.total);
    sample.usedKiB = kiB(memory.used());
    sample.cachedKiB = kiB(memory.cached);
    sample.swapUsedKiB = kiB(memory.swapUsed());
    sample.compressedKiB = compressed.any() ? kiB(compressed.total().ramUsed) : MemorySample::kNoCompressedMemory;
    sample.pressureSome = pressure.known() ? hundredths(pressure.someAvg10) : MemorySample::kUnknownPressure;
    sample.pressureFull = pressure.known() ? hundredths(pressure.fullAvg10) : MemorySample::kUnknownPressure;
    return sample;
}
