#include "platform/os/MemoryStatus.h"

#include <QTemporaryFile>
#include <cstring>
#include <gtest/gtest.h>

using platform::MemoryStatus;
using platform::ProcMemInfoSource;

TEST(MemInfo, ParsesTotalAndAvailableAsBytes)
{
    const char text[] = "MemTotal:       25165824 kB\nMemFree:         1000000 kB\n"
                        "MemAvailable:   20971520 kB\nBuffers:          123 kB\n";
    MemoryStatus status;
    ASSERT_TRUE(ProcMemInfoSource::parse(text, sizeof text - 1, status));
    EXPECT_EQ(status.totalPhys, 25165824ull * 1024);
    EXPECT_EQ(status.availPhys, 20971520ull * 1024);
}

TEST(MemInfo, RejectsTextWithoutBothFieldsAndKeepsTheOldValues)
{
    const char* broken[] = {
        "",
        "MemTotal: 100 kB\n",
        "MemAvailable: 5 kB\n",
        "MemTotal: abc kB\nMemAvailable: 5 kB\n",
        "MemTotalX: 100 kB\nMemAvailable: 5 kB\n",
        "MemTotal: 99999999999999999999999 kB\nMemAvailable: 5 kB\n",
    };
    for (const char* text : broken) {
        MemoryStatus status{7, 3};
        EXPECT_FALSE(ProcMemInfoSource::parse(text, std::strlen(text), status)) << text;
        EXPECT_EQ(status.totalPhys, 7u);
        EXPECT_EQ(status.availPhys, 3u);
    }
}

TEST(MemInfo, ReadsTheRealFileAndAMissingOneLeavesTheRecord)
{
    MemoryStatus status;
    ProcMemInfoSource system;
    system.read(status);
    EXPECT_GT(status.totalPhys, 0u);
    EXPECT_LE(status.availPhys, status.totalPhys);

    MemoryStatus untouched{5, 4};
    ProcMemInfoSource missing(QStringLiteral("/nonexistent/meminfo"));
    missing.read(untouched);
    EXPECT_EQ(untouched.totalPhys, 5u);
}

TEST(MemInfo, EachReadIsAFreshSnapshot)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("MemTotal: 100 kB\nMemAvailable: 40 kB\n");
    file.flush();
    ProcMemInfoSource source(file.fileName());
    MemoryStatus status;
    source.read(status);
    EXPECT_EQ(status.availPhys, 40u * 1024);
    file.seek(0);
    file.write("MemTotal: 100 kB\nMemAvailable: 70 kB\n");
    file.flush();
    source.read(status);
    EXPECT_EQ(status.availPhys, 70u * 1024);
}
