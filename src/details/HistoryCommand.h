#pragma once

#include "core/watching/MemoryHistory.h"

#include <QJsonObject>
#include <QString>
#include <QTextStream>
#include <cstdint>

// kestro --history [--json | --csv]: the day Kestro kept in its history file, one
// minute a line with its five largest applications, read from the file (a running
// Kestro need not be there). Where nothing was recorded between two minutes (Kestro
// was not running, the machine slept) a gap says so. Sizes in KiB; the keys and the
// columns are the same in every language, the table speaks the language in use.
namespace HistoryCommand {

enum class Form { Table, Json, Csv };

// {"minutes": [{"time" (seconds since the epoch), "total_kib", "used_kib",
//  "available_kib", "cache_kib", "swap_kib", "compressed_kib" (null: unknown),
//  "pressure": {"some_avg10", "full_avg10"} or null, "apps": [{"id", "kib"}]},
//  {"gap": {"from" (the first minute not recorded), "to" (the next recorded)}}, ...]}
QJsonObject json(const MemoryHistory& history);
// A heading line, then a line a minute: time (local, "yyyy-MM-dd HH:mm"), total_kib,
// used_kib, available_kib, cache_kib, swap_kib, compressed_kib, pressure_some,
// pressure_full (per cent), app1, app1_kib ... app5, app5_kib; an unknown figure is
// empty. A gap is a line with the first minute not recorded and nothing else.
QString csv(const MemoryHistory& history);
// The same as a table in the language in use, a gap as a line that says when nothing
// was recorded.
QString table(const MemoryHistory& history);

// Reads the history file at path (the minutes of the 24 hours up to now) and prints
// it: 0 when printed, 1 when there is no history to print (why on err).
int run(Form form, const QString& path, uint32_t now, QTextStream& out, QTextStream& err);

} // namespace HistoryCommand
