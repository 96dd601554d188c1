#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace platform {

// What a hidden program can hand back to the system without losing anything, as a
// desktop trims the working set of a program whose windows are all hidden.

// Hands free heap memory of this process back to the system.
void releaseFreeHeap();

// Hands back the pages of data files (fonts, locale tables) this process maps
// read-only. They are clean copies of what the page cache keeps: the next touch reads
// them again from it. Programs and libraries keep theirs (their code runs while
// hidden too), and so does every mapping holding a private copy of a page. Called
// from the GUI thread; returns the resident kilobytes let go.
uint64_t releaseDataFilePages();

// Picks those mappings from the text of /proc/PID/smaps, fed a line at a time.
class DataFileMappings {
public:
    struct Range {
        uintptr_t start = 0;
        uintptr_t end = 0;
        uint64_t residentKb = 0;
        bool operator==(const Range&) const = default;
    };

    void addLine(std::string_view line);
    // The mappings to let go of, in the order they were read.
    std::vector<Range> ranges() const;

private:
    struct Mapping {
        Range range;
        std::string path;
        bool copied = true; // until its Anonymous line says no page is a private copy
    };

    bool addHeader(std::string_view line);
    void addField(std::string_view line);

    std::vector<Mapping> mappings_; // the read-only private ones of named files
    std::unordered_set<std::string> executablePaths_;
    bool inCandidate_ = false; // the fields being read belong to mappings_.back()
};

} // namespace platform
