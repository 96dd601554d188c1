/*
 * Builds the one-shot command-line report of memory. readMachine gathers meminfo, pressure,
 * compressed swap, the application list and the breakdown under a root directory into one Figures.
 * json and table turn that Figures into a JSON object or an aligned text table, each limited to
 * the first count applications. run reads the live system and writes one of the two forms, and
 * unknown figures become JSON null or a dash.
 */
#include "details/TopCommand.h"
#include "core/applications/ApplicationList.h"
#include "core/language/DetailsTexts.h"
#include "platform/os/EscapedText.h"
#include "platform/os/KernelFile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <algorithm>

namespace TopCommand {

namespace {
// An id longer than this pushes its own row's name along rather than every row's.
constexpr qsizetype kWidestIdColumn = 40;

// A size that may be unknown becomes JSON null rather than 0, so a script can tell unknown from
// empty.
QJsonValue bytesOrNull(const std::optional<uint64_t>& bytes)
{
    return bytes ? QJsonValue(double(*bytes)) : QJsonValue(QJsonValue::Null);
}

// Absent compressed figures become null; present ones give the bytes stored and the RAM they take.
QJsonValue compressedJson(const std::optional<platform::CompressedFigures>& figures)
{
    if (!figures)
        return QJsonValue(QJsonValue::Null);
    return QJsonObject{{QStringLiteral("stored"), double(figures->stored)},
                       {QStringLiteral("ram"), double(figures->ramUsed)}};
}

// The breakdown's parts by the names scripts read.
QString partKey(MemoryBreakdown::Part part)
{
    using Part = MemoryBreakdown::Part;
    switch (part) {
    case Part::Applications: return QStringLiteral("applications");
    case Part::Session: return QStringLiteral("session");
    case Part::System: return QStringLiteral("system");
    case Part::Kernel: return QStringLiteral("kernel");
    case Part::PageCache: return QStringLiteral("page_cache");
    case Part::SharedMemory: return QStringLiteral("shared_memory");
    case Part::CompressedSwap: return QStringLiteral("compressed_swap");
    case Part::Free: return QStringLiteral("free");
    case Part::Unattributed: return QStringLiteral("unattributed");
    }
    return {};
}

QString optionalSize(const std::optional<uint64_t>& bytes)
{
    // An unknown size shows as a dash in the table instead of 0.
    return bytes ? DetailsTexts::size(*bytes) : QStringLiteral("—");
}
} // namespace

Figures readMachine(const QString& root)
{
    Figures figures;
    // The meminfo text is read once and parsed twice: once for the shown and breakdown figures,
    // and once by parseShownFigures for figures.memory, which keeps its default when that parse
    // fails.
    const QByteArray meminfo = platform::readKernelFile(QDir(root).filePath(QStringLiteral("proc/meminfo")));
    const platform::MemInfoFigures all =
        platform::parseMemInfo(meminfo.constData(), size_t(meminfo.size()),
                               platform::MemInfoFigures::Shown | platform::MemInfoFigures::Breakdown);
    if (const std::optional<platform::MemInfoFigures> reading = platform::parseShownFigures(meminfo))
        figures.memory = *reading;
    figures.pressure = platform::MemoryPressure(root).read();
    figures.compressed = platform::CompressedSwapReader(root).read(all);
    // At "/" the list is the current user's; any other root gets a list for that root and the
    // caller's uid, with DesktopEntries built from two empty arguments.
    ApplicationList list = root == QLatin1String("/") ? ApplicationList::forThisUser()
                                                      : ApplicationList(root, ::getuid(), DesktopEntries({}, {}));
    figures.apps = list.read();
    // Runs after list.read(), and uses the parsed figures, the applications read, the list's
    // charged() and the compressed swap.
    figures.breakdown = MemoryBreakdown::of(all, figures.apps, list.charged(), figures.compressed);
    return figures;
}

QJsonObject json(const Figures& figures, int count)
{
    QJsonObject object;
    object.insert(QStringLiteral("total"), double(figures.memory.total));
    object.insert(QStringLiteral("available"), double(figures.memory.available));
    // Pressure is null unless a "some" line was read; both avg10 figures are per cent.
    if (figures.pressure.known()) {
        object.insert(QStringLiteral("pressure"),
                      QJsonObject{{QStringLiteral("some_avg10"), figures.pressure.someAvg10},
                                  {QStringLiteral("full_avg10"), figures.pressure.fullAvg10}});
    } else {
        object.insert(QStringLiteral("pressure"), QJsonValue(QJsonValue::Null));
    }
    QJsonArray apps;
    // A negative count is taken as 0, and a count past the list's end stops at its size: a count
    // of 5 with 3 applications gives 3.
    const size_t shown = std::min(figures.apps.size(), static_cast<size_t>(std::max(count, 0)));
    for (size_t i = 0; i < shown; ++i) {
        const ApplicationUsage& app = figures.apps[i];
        apps.append(QJsonObject{
            {QStringLiteral("id"), app.id},
            {QStringLiteral("name"), DetailsTexts::applicationName(app)},
            {QStringLiteral("memory"), double(app.memory)},
            {QStringLiteral("anon"), bytesOrNull(app.anon)},
            {QStringLiteral("file"), bytesOrNull(app.file)},
            {QStringLiteral("swap"), bytesOrNull(app.swap)},
            {QStringLiteral("zswapped"), bytesOrNull(app.zswapped)},
            {QStringLiteral("zswap"), bytesOrNull(app.zswap)},
            // The session's and the system's processes are not listed by a read.
            {QStringLiteral("processes"),
             app.kind == ApplicationUsage::Kind::Session || app.kind == ApplicationUsage::Kind::System
                 ? QJsonValue(QJsonValue::Null)
                 : QJsonValue(static_cast<int>(app.pids.size()))},
            // One reading has no history.
            {QStringLiteral("change_10min"), QJsonValue(QJsonValue::Null)},
        });
    }
    object.insert(QStringLiteral("apps"), apps);
    QJsonObject swap{{QStringLiteral("total"), double(figures.memory.swapTotal)},
                     {QStringLiteral("used"), double(figures.memory.swapUsed())}};
    // compressed is null when figures.compressed.any() is false; otherwise it holds the combined
    // total and the zram and zswap figures, each of which is null if absent.
    if (figures.compressed.any()) {
        const platform::CompressedFigures all = figures.compressed.total();
        swap.insert(QStringLiteral("compressed"),
                    QJsonObject{{QStringLiteral("stored"), double(all.stored)},
                                {QStringLiteral("ram"), double(all.ramUsed)},
                                {QStringLiteral("zram"), compressedJson(figures.compressed.zram)},
                                {QStringLiteral("zswap"), compressedJson(figures.compressed.zswap)}});
    } else {
        swap.insert(QStringLiteral("compressed"), QJsonValue(QJsonValue::Null));
    }
    object.insert(QStringLiteral("swap"), swap);
    QJsonArray parts;
    // One object per breakdown row, in the breakdown's order, keyed by partKey.
    for (const MemoryBreakdown::Row& row : figures.breakdown.rows)
        parts.append(
            QJsonObject{{QStringLiteral("part"), partKey(row.part)}, {QStringLiteral("bytes"), double(row.bytes)}});
    object.insert(QStringLiteral("breakdown"), parts);
    return object;
}

QString jsonLine(const Figures& figures, int count)
{
    // The compact document is a single line, which is then passed through platform::escapedJson.
    return platform::escapedJson(QString::fromUtf8(QJsonDocument(json(figures, count)).toJson(QJsonDocument::Compact)));
}

QString table(const Figures& figures, int count)
{
    const auto say = [](const char* source) { return DetailsTexts::text(source); };
    // The table starts with total and available. A compressed swap line follows only when
    // compressedSwap returns text, and then come the heading and one row per shown application.
    QString out = say(QT_TRANSLATE_NOOP("DetailsTexts", "Total %1, available %2"))
                      .arg(DetailsTexts::size(figures.memory.total), DetailsTexts::size(figures.memory.available))
                  + QLatin1Char('\n');
    const QString compressed = DetailsTexts::compressedSwap(figures.memory, figures.compressed);
    if (!compressed.isEmpty())
        out += compressed + QLatin1Char('\n');
    const QStringList heading{
        say(QT_TRANSLATE_NOOP("DetailsTexts", "Memory")), say(QT_TRANSLATE_NOOP("DetailsTexts", "Anonymous")),
        say(QT_TRANSLATE_NOOP("DetailsTexts", "File")), say(QT_TRANSLATE_NOOP("DetailsTexts", "Swap")),
        say(QT_TRANSLATE_NOOP("DetailsTexts", "Processes"))};
    const size_t shown = std::min(figures.apps.size(), static_cast<size_t>(std::max(count, 0)));
    // The id (what --app takes) and the name come from outside: escaped before they
    // are measured, so the columns line up on what the terminal shows.
    const QString idHeading = say(QT_TRANSLATE_NOOP("DetailsTexts", "Id"));
    QStringList ids;
    // The id column is as wide as the heading or the widest escaped id, capped at kWidestIdColumn.
    // For ids of 8, 12 and 60 characters under a 2-character heading, the width is 40, and the
    // 60-character id runs past the column without widening the others.
    qsizetype idWidth = idHeading.size();
    for (size_t i = 0; i < shown; ++i) {
        ids << platform::escapedLine(figures.apps[i].id);
        idWidth = std::max(idWidth, std::min(ids.last().size(), kWidestIdColumn));
    }
    // Each figure is right-justified to 12 characters plus a space, followed by one more space,
    // the id padded to idWidth, two spaces and the name.
    const auto line = [idWidth](const QStringList& figuresOfRow, const QString& id, const QString& name) {
        QString text;
        for (const QString& figure : figuresOfRow)
            text += figure.rightJustified(12) + QLatin1Char(' ');
        return text + QLatin1Char(' ') + id.leftJustified(idWidth) + QStringLiteral("  ") + name + QLatin1Char('\n');
    };
    out += line(heading, idHeading, say(QT_TRANSLATE_NOOP("DetailsTexts", "Application")));
    for (size_t i = 0; i < shown; ++i) {
        const ApplicationUsage& app = figures.apps[i];
        out += line({DetailsTexts::size(app.memory), optionalSize(app.anon), optionalSize(app.file),
                     optionalSize(app.swap),
                     app.kind == ApplicationUsage::Kind::Application || app.kind == ApplicationUsage::Kind::Program
                         ? QString::number(app.pids.size())
                         : QStringLiteral("—")},
                    ids.at(qsizetype(i)), platform::escapedLine(DetailsTexts::applicationName(app)));
    }
    return out;
}

int run(int count, bool asJson, QTextStream& out)
{
    // Always reads the running system at "/", and the result is 0 whatever could not be read.
    const Figures figures = readMachine(QStringLiteral("/"));
    if (asJson)
        out << jsonLine(figures, count) << '\n';
    else
        out << table(figures, count);
    out.flush();
    return 0;
}

} // namespace TopCommand
