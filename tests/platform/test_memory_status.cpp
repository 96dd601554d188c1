/*
 * Checks the readers of the kernel's meminfo text. ProcMemInfoSource::parse fills a MemoryStatus
 * with total and available memory, and parseMemInfo fills a MemInfoFigures with the fields chosen
 * by a bit mask. readMemInfo and ProcMemInfoSource::read take the same text from a file. The text
 * gives kB, and every figure is expected in bytes, so it is multiplied by 1024. A rejected text or
 * a missing file leaves a MemoryStatus as it was. A requested field that is missing or damaged
 * makes the figures invalid, while the fields that did read are still filled.
 */
#include "platform/os/MemoryStatus.h"

#include <QTemporaryFile>
#include <cstring>
#include <gtest/gtest.h>

using platform::MemInfoFigures;
using platform::MemoryStatus;
using platform::ProcMemInfoSource;

namespace {
// Takes the length with strlen so the tests can pass literals; fields is a mask of MemInfoFigures
// flags naming what must be present.
MemInfoFigures parsed(const char* text, unsigned fields)
{
    return platform::parseMemInfo(text, std::strlen(text), fields);
}

// The head of a real file, in the kernel's order and spacing.
const char kMeminfo[] = "MemTotal:        8000 kB\nMemFree:         1000 kB\nMemAvailable:    3000 kB\n"
                        "Buffers:          100 kB\nCached:           700 kB\nSwapCached:        50 kB\n"
                        "Active:          2000 kB\nSwapTotal:        500 kB\nSwapFree:         200 kB\n";
} // namespace

TEST(MemInfo, ParsesTotalAndAvailableAsBytes)
{
    const char text[] = "MemTotal:       25165824 kB\nMemFree:         1000000 kB\n"
                        "MemAvailable:   20971520 kB\nBuffers:          123 kB\n";
    MemoryStatus status;
    // sizeof text - 1 leaves the literal's terminating NUL out of the length.
    ASSERT_TRUE(ProcMemInfoSource::parse(text, sizeof text - 1, status));
    // 25165824 kB times 1024 gives 25769803776 bytes, which needs the unsigned long long
    // arithmetic.
    EXPECT_EQ(status.totalPhys, 25165824ull * 1024);
    EXPECT_EQ(status.availPhys, 20971520ull * 1024);
}

TEST(MemInfo, RejectsTextWithoutBothFieldsAndKeepsTheOldValues)
{
    // Cases: empty text, each required field alone, a non-numeric value, a name that only starts
    // with MemTotal, and a value too large for 64 bits.
    const char* broken[] = {
        "",
        "MemTotal: 100 kB\n",
        "MemAvailable: 5 kB\n",
        "MemTotal: abc kB\nMemAvailable: 5 kB\n",
        "MemTotalX: 100 kB\nMemAvailable: 5 kB\n",
        "MemTotal: 99999999999999999999999 kB\nMemAvailable: 5 kB\n",
    };
    for (const char* text : broken) {
        // Starting at 7 and 3 lets the checks below see that a rejected parse wrote nothing.
        MemoryStatus status{7, 3};
        EXPECT_FALSE(ProcMemInfoSource::parse(text, std::strlen(text), status)) << text;
        EXPECT_EQ(status.totalPhys, 7u);
        EXPECT_EQ(status.availPhys, 3u);
    }
}

TEST(MemInfo, ReadsEveryFieldTheReclaimReportCompares)
{
    // Compared is the mask of fields that this test reads back: total, free, available, cached and
    // swap.
    const MemInfoFigures figures = parsed(kMeminfo, MemInfoFigures::Compared);
    ASSERT_TRUE(figures.valid);
    EXPECT_EQ(figures.total, 8000u * 1024);
    EXPECT_EQ(figures.free, 1000u * 1024);
    EXPECT_EQ(figures.available, 3000u * 1024);
    EXPECT_EQ(figures.cached, 700u * 1024); // not SwapCached
    EXPECT_EQ(figures.swapTotal, 500u * 1024);
    // Swap used is SwapTotal minus SwapFree: 500 - 200 = 300 kB.
    EXPECT_EQ(figures.swapUsed(), 300u * 1024);
}

// The fields of the breakdown and of compressed swap; one a kernel leaves out, or
// writes damaged, is absent, which a figure of 0 is not.
TEST(MemInfo, TellsAFieldThatIsMissingFromOneThatIsZero)
{
    const char text[] = "MemTotal: 8000 kB\nMemFree: 1000 kB\nBuffers: 100 kB\nCached: 700 kB\nSwapTotal: 0 kB\n"
                        "Zswap: 0 kB\nZswapped: 0 kB\nShmem: 60 kB\nSlab: 90 kB\nSReclaimable: 50 kB\n"
                        "SUnreclaim: 40 kB\nKernelStack: x kB\nPageTables: 30 kB\n";
    // All asks for every field, so three bad fields make the result invalid, yet the fields that
    // read are still set.
    const MemInfoFigures figures = parsed(text, MemInfoFigures::All);
    EXPECT_FALSE(figures.valid) << "MemAvailable, SwapFree and KernelStack are not there";
    EXPECT_EQ(figures.buffers, 100u * 1024);
    EXPECT_EQ(figures.shmem, 60u * 1024);
    EXPECT_EQ(figures.slabReclaimable, 50u * 1024);
    EXPECT_EQ(figures.slabUnreclaimable, 40u * 1024);
    EXPECT_EQ(figures.pageTables, 30u * 1024);
    // A field present as 0 is known with the value 0, while the damaged KernelStack line below
    // leaves its field unknown.
    EXPECT_EQ(figures.known(MemInfoFigures::Zswap), 0u);
    EXPECT_FALSE(figures.known(MemInfoFigures::KernelStack)) << "a damaged line";
    EXPECT_FALSE(figures.known(MemInfoFigures::Available));
    // has is true only when every field in the mask was read.
    EXPECT_TRUE(figures.has(MemInfoFigures::Total | MemInfoFigures::Shmem));

    // This text has no Zswap line at all, so that field must stay unknown rather than read as
    // zero.
    const auto shown = platform::parseShownFigures("MemTotal: 100 kB\nMemAvailable: 50 kB\n");
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->known(MemInfoFigures::Zswap)) << "a kernel without zswap";
}

// Only the fields asked for count: a damaged line of another field is not read.
TEST(MemInfo, AFieldAskedForThatIsMissingOrDamagedMakesTheFiguresInvalid)
{
    // Each case gives the text, the mask asked for, and whether the figures must come out valid.
    const struct {
        const char* text;
        unsigned fields;
        bool valid;
    } cases[] = {
        {"", MemInfoFigures::Free, false},
        {kMeminfo, MemInfoFigures::Free | MemInfoFigures::Available, true},
        {"MemFree: x kB\nMemAvailable: 3 kB\n", MemInfoFigures::Free | MemInfoFigures::Available, false},
        {"MemFree: x kB\nMemAvailable: 3 kB\n", MemInfoFigures::Available, true},
        {"MemTotal: 8 kB\nMemAvailable: 3 kB\n", MemInfoFigures::All, false},
        {"SwapCached: 5 kB\n", MemInfoFigures::Cached, false},
        {"MemFree: 1 kB", MemInfoFigures::Free, true}, // no line break at the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsed(c.text, c.fields).valid, c.valid) << c.text << " asked for " << c.fields;
}

TEST(MemInfo, ReadsTheRealFileAndAMissingOneLeavesTheRecord)
{
    MemoryStatus status;
    ProcMemInfoSource system;
    // A default-constructed source reads the machine's own file, so only bounds can be checked.
    system.read(status);
    EXPECT_GT(status.totalPhys, 0u);
    EXPECT_LE(status.availPhys, status.totalPhys);

    const MemInfoFigures all = platform::readMemInfo(QStringLiteral("/proc/meminfo"), MemInfoFigures::Compared);
    EXPECT_TRUE(all.valid);
    // Both readers must agree on the total of the same file.
    EXPECT_EQ(all.total, status.totalPhys);
    EXPECT_FALSE(platform::readMemInfo(QStringLiteral("/nonexistent/meminfo"), MemInfoFigures::Free).valid);

    // 5 and 4 mark the record, so it shows that reading a missing file changed nothing.
    MemoryStatus untouched{5, 4};
    ProcMemInfoSource missing(QStringLiteral("/nonexistent/meminfo"));
    missing.read(untouched);
    EXPECT_EQ(untouched.totalPhys, 5u);
}

TEST(MemInfo, EachReadIsAFreshSnapshot)
{
    // A file whose content changes between reads shows that each read takes a new snapshot and
    // keeps no cached text.
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("MemTotal: 100 kB\nMemAvailable: 40 kB\n");
    file.flush();
    ProcMemInfoSource source(file.fileName());
    MemoryStatus status;
    source.read(status);
    EXPECT_EQ(status.availPhys, 40u * 1024);
    // Both texts have the same length, so overwriting from the start leaves no stale tail behind
    // the new one.
    file.seek(0);
    file.write("MemTotal: 100 kB\nMemAvailable: 70 kB\n");
    file.flush();
    source.read(status);
    EXPECT_EQ(status.availPhys, 70u * 1024);
}
