#include "platform/os/MemoryStatus.h"

#include <cstring>

namespace platform {

namespace {

struct FieldLine {
    MemInfoFigures::Field field;
    const char* name; // with its colon
    size_t length;
    uint64_t MemInfoFigures::*figure;
};

// In the order the kernel writes them, so a pass for the first few ends early.
constexpr FieldLine kFieldLines[] = {
    {MemInfoFigures::Total, "MemTotal:", 9, &MemInfoFigures::total},
    {MemInfoFigures::Free, "MemFree:", 8, &MemInfoFigures::free},
    {MemInfoFigures::Available, "MemAvailable:", 13, &MemInfoFigures::available},
    {MemInfoFigures::Cached, "Cached:", 7, &MemInfoFigures::cached},
    {MemInfoFigures::SwapTotal, "SwapTotal:", 10, &MemInfoFigures::swapTotal},
    {MemInfoFigures::SwapFree, "SwapFree:", 9, &MemInfoFigures::swapFree},
};

// The kB figure from p to the line's end ("   1234 kB"), in bytes.
bool readKilobytes(const char* p, const char* lineEnd, uint64_t* bytes)
{
    while (p < lineEnd && *p == ' ')
        ++p;
    uint64_t value = 0;
    bool digits = false;
    for (; p < lineEnd && *p >= '0' && *p <= '9'; ++p) {
        if (value > (UINT64_MAX - 9) / 10)
            return false;
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        digits = true;
    }
    if (!digits || value > UINT64_MAX / 1024)
        return false;
    *bytes = value * 1024;
    return true;
}

} // namespace

MemInfoFigures parseMemInfo(const char* text, size_t length, unsigned fields)
{
    MemInfoFigures figures;
    fields &= MemInfoFigures::All;
    unsigned left = fields;
    const char* end = text + length;
    for (const char* line = text; line < end && left != 0;) {
        const char* next = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
        const char* lineEnd = next ? next : end;
        const size_t lineLength = static_cast<size_t>(lineEnd - line);
        for (const FieldLine& wanted : kFieldLines) {
            if (!(left & wanted.field) || lineLength < wanted.length
                || std::memcmp(line, wanted.name, wanted.length) != 0)
                continue;
            left &= ~unsigned(wanted.field);
            uint64_t bytes = 0;
            if (!readKilobytes(line + wanted.length, lineEnd, &bytes))
                return figures; // a damaged line: not valid
            figures.*wanted.figure = bytes;
            break;
        }
        line = lineEnd + 1;
    }
    figures.valid = left == 0;
    return figures;
}

MemInfoFigures readMemInfo(const QString& path, unsigned fields)
{
    const QByteArray text = readKernelFile(path);
    return parseMemInfo(text.constData(), static_cast<size_t>(text.size()), fields);
}

std::optional<MemInfoFigures> parseShownFigures(const QByteArray& meminfo)
{
    constexpr unsigned wanted = MemInfoFigures::Total | MemInfoFigures::Available | MemInfoFigures::Cached
                                | MemInfoFigures::SwapTotal | MemInfoFigures::SwapFree;
    MemInfoFigures figures = parseMemInfo(meminfo.constData(), size_t(meminfo.size()), wanted);
    if (!figures.valid) {
        const MemInfoFigures needed = parseMemInfo(meminfo.constData(), size_t(meminfo.size()),
                                                   MemInfoFigures::Total | MemInfoFigures::Available);
        if (!needed.valid)
            return std::nullopt;
        figures.total = needed.total;
        figures.available = needed.available;
    }
    figures.valid = true;
    return figures;
}

ProcMemInfoSource::ProcMemInfoSource(const QString& path)
    : file_(path)
{
}

bool ProcMemInfoSource::parse(const char* text, size_t length, MemoryStatus& status)
{
    const MemInfoFigures figures = parseMemInfo(text, length, MemInfoFigures::Total | MemInfoFigures::Available);
    if (!figures.valid)
        return false;
    status.totalPhys = figures.total;
    status.availPhys = figures.available;
    return true;
}

void ProcMemInfoSource::read(MemoryStatus& status)
{
    char buffer[4096];
    const ssize_t n = file_.read(buffer, sizeof buffer);
    if (n > 0)
        parse(buffer, static_cast<size_t>(n), status);
}

std::unique_ptr<MemoryStatusSource> makeSystemMemoryStatusSource()
{
    return std::make_unique<ProcMemInfoSource>();
}

} // namespace platform
