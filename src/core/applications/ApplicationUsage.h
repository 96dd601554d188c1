#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// One row of "who uses the memory": an application, or the rest of the session, or
// the system, or (where the machine keeps no applications apart) one program's
// processes grouped by their executable. Sizes in bytes.
struct ApplicationUsage {
    enum class Kind {
        Application, // a unit under the user's app.slice
        Session,     // the user's other units and login sessions
        System,      // everything outside the user's session
        Program,     // processes grouped by executable
    };
    Kind kind = Kind::Application;
    QString id;   // app id, "session", "system", or the executable's file name
    QString name; // from the desktop entry, else the id (empty for Session and System)
    QString icon; // theme name or absolute path; empty when unknown
    // For processes grouped by executable, the executable's folder: two programs of
    // the same file name in two folders are two rows with the same id.
    QString folder;
    uint64_t memory = 0;
    std::optional<uint64_t> anon;
    std::optional<uint64_t> file;
    std::optional<uint64_t> swap;
    // Of its swap, the pages zswap holds compressed in RAM: their own size, and what
    // they take of RAM (a unit's memory.stat zswapped and zswap; absent elsewhere).
    std::optional<uint64_t> zswapped;
    std::optional<uint64_t> zswap;
    // Processes of other users, measured by what they let be read (RSS): pages
    // they share with each other are counted once per process.
    bool otherUsers = false;
    std::vector<int> pids;

    // What tells this row apart from every other of the same read: its kind, its id
    // and its folder (an application may be named "session" as the session's row is).
    QString key() const { return QString::number(int(kind)) + QLatin1Char(':') + id + QLatin1Char('\n') + folder; }
};

// What the rows of one read hold of the memory meminfo counts under other headings:
// a unit's charge holds the page cache it brought in and the kernel memory spent on it.
// In bytes; an absent figure is one the rows did not say (then taken as none of it).
struct ChargedMemory {
    std::optional<uint64_t> file;   // page cache, shared memory included
    std::optional<uint64_t> shmem;  // shared memory and tmpfs
    std::optional<uint64_t> kernel; // slab, kernel stacks, page tables
    std::optional<uint64_t> zswap;  // zswap's compressed pages
};

// One process of an application.
struct ProcessUsage {
    int pid = 0;
    QString commandLine;
    uint64_t memory = 0; // PSS for the user's own, RSS for others'
    bool measuredByRss = false;
};
