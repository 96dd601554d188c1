/*
 * Parses /proc/meminfo's kB lines into MemInfoFigures through one table that ties each Field bit
 * to its line prefix and its member. parseMemInfo() walks the text once, matching each line
 * against the fields still wanted, and records each field it reads in present; valid says whether
 * all the asked-for fields were found. readMemInfo(), parseShownFigures() and ProcMemInfoSource
 * all go through it, the last rereading a file kept open into MemoryStatus.
 */
#include "platform/os/MemoryStatus.h"

#include <cstring>

namespace platform {

namespace {

struct FieldLine {
    MemInfoFigures::Field field;
    const char* name; // with its colon
    // Must equal strlen(name): matching compares exactly this many bytes.
    size_t length;
    // Pointer to the member that receives the figure, so one loop can fill any field.
    uint64_t MemInfoFigures::*figure;
};

// In the order the kernel writes them, so a pass for the first few ends early.
constexpr FieldLine kFieldLines[] = {
    {MemInfoFigures::Total, "MemTotal:", 9, &MemInfoFigures::total},
    {MemInfoFigures::Free, "MemFree:", 8, &MemInfoFigures::free},
    {MemInfoFigures::Available, "MemAvailable:", 13, &MemInfoFigures::available},
    {MemInfoFigures::Buffers, "Buffers:", 8, &MemInfoFigures::buffers},
    {MemInfoFigures::Cached, "Cached:", 7, &MemInfoFigures::cached},
    {MemInfoFigures::SwapTotal, "SwapTotal:", 10, &MemInfoFigures::swapTotal},
    {MemInfoFigures::SwapFree, "SwapFree:", 9, &MemInfoFigures::swapFree},
    {MemInfoFigures::Zswap, "Zswap:", 6, &MemInfoFigures::zswap},
    {MemInfoFigures::Zswapped, "Zswapped:", 9, &MemInfoFigures::zswapped},
    {MemInfoFigures::Shmem, "Shmem:", 6, &MemInfoFigures::shmem},
    {MemInfoFigures::SReclaimable, "SReclaimable:", 13, &MemInfoFigures::slabReclaimable},
    {MemInfoFigures::SUnreclaim, "SUnreclaim:", 11, &MemInfoFigures::slabUnreclaimable},
    {MemInfoFigures::KernelStack, "KernelStack:", 12, &MemInfoFigures::kernelStack},
    {MemInfoFigures::PageTables, "PageTables:", 11, &MemInfoFigures::pageTables},
};

// The kB figure from p to the line's end ("   1234 kB"), in bytes.
bool readKilobytes(const char* p, const char* lineEnd, uint64_t* bytes)
{
    // Leading spaces are skipped, and parsing ends at the first non-digit, so " kB" is ignored: "
    // 1234 kB" gives 1234 * 1024 = 1263616 bytes.
    while (p < lineEnd && *p == ' ')
        ++p;
    uint64_t value = 0;
    bool digits = false;
    for (; p < lineEnd && *p >= '0' && *p <= '9'; ++p) {
        // Checked before multiplying, so value * 10 + 9 cannot wrap; the product by 1024 is
        // checked below.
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

std::optional<uint64_t> MemInfoFigures::known(Field field) const
{
    for (const FieldLine& line : kFieldLines) {
        if (line.field == field)
            return has(field) ? std::optional<uint64_t>(this->*line.figure) : std::nullopt;
    }
    return std::nullopt;
}

MemInfoFigures parseMemInfo(const char* text, size_t length, unsigned fields)
{
    MemInfoFigures figures;
    // Bits outside All are dropped so that left can reach zero and end the pass early.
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
            // The bit is cleared even when the number fails to read, so a later line with the same
            // name is never taken.
            left &= ~unsigned(wanted.field);
            uint64_t bytes = 0;
            // A damaged line leaves its field out, as a missing one.
            if (readKilobytes(line + wanted.length, lineEnd, &bytes)) {
                figures.*wanted.figure = bytes;
                figures.present |= wanted.field;
            }
            break;
        }
        line = lineEnd + 1;
    }
    // valid holds only when every asked-for field read. For example, asking for Total|Available
    // with a damaged MemAvailable line gives valid false while total is still set.
    figures.valid = figures.has(fields);
    return figures;
}

MemInfoFigures readMemInfo(const QString& path, unsigned fields)
{
    const QByteArray text = readKernelFile(path);
    return parseMemInfo(text.constData(), static_cast<size_t>(text.size()), fields);
}

std::optional<MemInfoFigures> parseShownFigures(const QByteArray& meminfo)
{
    MemInfoFigures figures = parseMemInfo(meminfo.constData(), size_t(meminfo.size()), MemInfoFigures::Shown);
    // Only MemTotal and MemAvailable are required here; other Shown fields may be missing, and
    // has() tells which ones were read.
    if (!figures.has(MemInfoFigures::Total | MemInfoFigures::Available))
        return std::nullopt;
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
    // After a failed read, or text without both figures, status keeps its previous values.
    if (n > 0)
        parse(buffer, static_cast<size_t>(n), status);
}

std::unique_ptr<MemoryStatusSource> makeSystemMemoryStatusSource()
{
    return std::make_unique<ProcMemInfoSource>();
}

} // namespace platform
