#pragma once

#include "core/applications/ApplicationUsage.h"
#include "core/memory/MemoryBreakdown.h"
#include "platform/os/CompressedSwap.h"
#include "platform/os/MemoryPressure.h"
#include "platform/os/MemoryStatus.h"

#include <QJsonObject>
#include <QString>
#include <QTextStream>
#include <vector>

// kestro --top [N] [--json]: the largest applications, printed once.
namespace TopCommand {

constexpr int kDefaultCount = 10;

// What is printed: the machine's memory, its pressure, its compressed swap, the
// applications and where the memory is.
struct Figures {
    platform::MemInfoFigures memory;
    platform::PressureReading pressure;
    platform::CompressedSwap compressed;
    std::vector<ApplicationUsage> apps; // largest first
    MemoryBreakdown breakdown;
};

// Reads this machine (root "/" in use) as this user sees it.
Figures readMachine(const QString& root);

// {"total", "available", "pressure": {"some_avg10", "full_avg10"} or null,
//  "swap": {"total", "used", "compressed": {"stored", "ram", "zram": {"stored", "ram"} or null,
//           "zswap": {"stored", "ram"} or null} or null where no swap is compressed},
//  "apps": [{"id", "name", "memory", "anon", "file", "swap", "zswapped", "zswap", "processes",
//            "change_10min"}],
//  "breakdown": [{"part", "bytes"}] adding up to "total" (empty where it is unknown)}
// with the first count applications; unknown sizes are null. "stored" is what the
// compressed data stands for (its own size), "ram" what it takes of RAM.
QJsonObject json(const Figures& figures, int count);
// That object as printed: compact JSON on one line, escaped for a terminal
// (platform::escapedJson).
QString jsonLine(const Figures& figures, int count);
// The same as a table with a heading line: the figures (and the compressed swap, where
// there is), each application's id (what --optimise --app takes) and its name, the id
// and the name escaped for a terminal.
QString table(const Figures& figures, int count);

// Prints and returns the exit code (0).
int run(int count, bool asJson, QTextStream& out);

} // namespace TopCommand
