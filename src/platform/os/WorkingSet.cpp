#include "platform/os/WorkingSet.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <malloc.h>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {
namespace {

std::string_view nextToken(std::string_view& text)
{
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        text = {};
        return {};
    }
    text.remove_prefix(start);
    const size_t end = std::min(text.find_first_of(" \t"), text.size());
    const std::string_view token = text.substr(0, end);
    text.remove_prefix(end);
    return token;
}

bool parseHex(std::string_view text, uintptr_t& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// "Rss:   12 kB" -> 12 for the field named name ("Rss:"); nothing for other lines.
std::optional<uint64_t> fieldKb(std::string_view line, std::string_view name)
{
    if (line.substr(0, name.size()) != name)
        return std::nullopt;
    line.remove_prefix(name.size());
    const std::string_view number = nextToken(line);
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || number.empty())
        return std::nullopt;
    return value;
}

} // namespace

void releaseFreeHeap()
{
    ::malloc_trim(0);
}

bool DataFileMappings::addHeader(std::string_view line)
{
    // start-end perms offset device inode [path]
    const std::string_view span = nextToken(line);
    const size_t dash = span.find('-');
    uintptr_t start = 0;
    uintptr_t end = 0;
    if (dash == std::string_view::npos || !parseHex(span.substr(0, dash), start)
        || !parseHex(span.substr(dash + 1), end))
        return false;
    const std::string_view perms = nextToken(line);
    if (perms.size() != 4)
        return false;
    nextToken(line); // offset
    nextToken(line); // device
    nextToken(line); // inode
    const size_t pathStart = line.find_first_not_of(" \t");
    const std::string_view path = pathStart == std::string_view::npos ? std::string_view() : line.substr(pathStart);

    inCandidate_ = false;
    // Only files still on disk: a "(deleted)" one, a memfd or a pseudo-mapping such
    // as [heap] is left alone.
    const bool namedFile = path.starts_with('/') && !path.ends_with(" (deleted)");
    if (!namedFile)
        return true;
    if (perms[2] == 'x')
        executablePaths_.emplace(path);
    if (perms[0] == 'r' && perms[1] == '-' && perms[2] == '-' && perms[3] == 'p' && end > start) {
        mappings_.push_back({{start, end, 0}, std::string(path), true});
        inCandidate_ = true;
    }
    return true;
}

void DataFileMappings::addField(std::string_view line)
{
    if (!inCandidate_)
        return;
    Mapping& mapping = mappings_.back();
    if (const auto rss = fieldKb(line, "Rss:"))
        mapping.range.residentKb = *rss;
    else if (const auto anonymous = fieldKb(line, "Anonymous:"))
        mapping.copied = *anonymous != 0;
}

void DataFileMappings::addLine(std::string_view line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (!line.empty() && line.front() >= 'A' && line.front() <= 'Z')
        addField(line);
    else if (!addHeader(line))
        inCandidate_ = false;
}

std::vector<DataFileMappings::Range> DataFileMappings::ranges() const
{
    std::vector<Range> picked;
    for (const Mapping& mapping : mappings_) {
        if (mapping.copied || mapping.range.residentKb == 0 || executablePaths_.contains(mapping.path))
            continue;
        picked.push_back(mapping.range);
    }
    return picked;
}

uint64_t releaseDataFilePages()
{
    const int fd = ::open("/proc/self/smaps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    DataFileMappings mappings;
    std::string pending;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        pending.append(buffer, static_cast<size_t>(got));
        size_t lineStart = 0;
        for (size_t newline; (newline = pending.find('\n', lineStart)) != std::string::npos; lineStart = newline + 1)
            mappings.addLine(std::string_view(pending).substr(lineStart, newline - lineStart));
        pending.erase(0, lineStart);
    }
    ::close(fd);

    uint64_t released = 0;
    for (const DataFileMappings::Range& range : mappings.ranges()) {
        // Private, read-only and holding no private copy: every page comes back
        // from the file as it was. Such files (fonts, locale tables) are mapped and
        // unmapped by the GUI thread, this one, so none of the ranges read above
        // can have become something else meanwhile.
        if (::madvise(reinterpret_cast<void*>(range.start), range.end - range.start, MADV_DONTNEED) == 0)
            released += range.residentKb;
    }
    return released;
}

} // namespace platform
