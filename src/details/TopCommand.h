#pragma once

#include "core/applications/ApplicationUsage.h"
#include "platform/os/MemoryPressure.h"
#include "platform/os/MemoryStatus.h"

#include <QJsonObject>
#include <QString>
#include <QTextStream>
#include <vector>

// kestro --top [N] [--json]: the largest applications, printed once.
namespace TopCommand {

constexpr int kDefaultCount = 10;

// What is printed: the machine's memory, its pressure and the applications.
struct Figures {
    platform::MemInfoFigures memory;
    platform::PressureReading pressure;
    std::vector<ApplicationUsage> apps; // largest first
};

// Reads this machine (root "/" in use) as this user sees it.
Figures readMachine(const QString& root);

// {"total", "available", "pressure": {"some_avg10", "full_avg10"} or null,
//  "apps": [{"id", "name", "memory", "anon", "file", "swap", "processes", "change_10min"}]}
// with the first count applications; unknown sizes are null.
QJsonObject json(const Figures& figures, int count);
// That object as printed: compact JSON on one line, escaped for a terminal
// (platform::escapedJson).
QString jsonLine(const Figures& figures, int count);
// The same as a table with a heading line: the figures, each application's id (what
// --optimise --app takes) and its name, the id and the name escaped for a terminal.
QString table(const Figures& figures, int count);

// Prints and returns the exit code (0).
int run(int count, bool asJson, QTextStream& out);

} // namespace TopCommand
