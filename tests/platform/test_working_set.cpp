#include "platform/os/WorkingSet.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using platform::DataFileMappings;

// A mapping's header and the fields the choice reads, as /proc/PID/smaps shows them.
std::string mapping(const char* span, const char* perms, const char* path, int rssKb, int anonymousKb)
{
    std::ostringstream text;
    text << span << ' ' << perms << " 00000000 08:01 1234                       " << path << '\n'
         << "Size:                " << rssKb + 4 << " kB\n"
         << "Rss:                 " << rssKb << " kB\n"
         << "Private_Clean:       " << rssKb << " kB\n"
         << "Anonymous:           " << anonymousKb << " kB\n"
         << "VmFlags: rd mr mw me sd\n";
    return text.str();
}

std::vector<DataFileMappings::Range> chosen(const std::string& smaps)
{
    DataFileMappings mappings;
    std::istringstream lines(smaps);
    for (std::string line; std::getline(lines, line);)
        mappings.addLine(line);
    return mappings.ranges();
}

TEST(DataFileMappingsTest, ChoosesOnlyReadOnlyPrivateDataFilesHoldingNoPrivateCopy)
{
    const std::string smaps =
        // a font and a locale table: the two kinds it is for
        mapping("7f0000000000-7f0000040000", "r--p", "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf", 224, 0)
        + mapping("7f0000100000-7f0000102000", "r--p", "/usr/lib/locale/C.utf8/LC_CTYPE", 8, 0)
        // a library: its read-only segments run with its code, its relro holds copies
        + mapping("7f0000200000-7f0000210000", "r--p", "/usr/lib/x86_64-linux-gnu/libz.so.1.2.13", 64, 0)
        + mapping("7f0000210000-7f0000220000", "r-xp", "/usr/lib/x86_64-linux-gnu/libz.so.1.2.13", 64, 0)
        + mapping("7f0000220000-7f0000221000", "r--p", "/usr/lib/x86_64-linux-gnu/libz.so.1.2.13", 4, 4)
        + mapping("7f0000221000-7f0000222000", "rw-p", "/usr/lib/x86_64-linux-gnu/libz.so.1.2.13", 4, 4)
        // a data file holding a private copy of a page (written, then made read-only)
        + mapping("7f0000300000-7f0000302000", "r--p", "/home/user/table.bin", 8, 4)
        // shared, writable, deleted, nothing resident, not a file
        + mapping("7f0000400000-7f0000404000", "r--s", "/var/cache/fontconfig/x-le64.cache-8", 16, 0)
        + mapping("7f0000500000-7f0000504000", "rw-p", "/home/user/data.bin", 16, 0)
        + mapping("7f0000600000-7f0000604000", "r--p", "/tmp/old.ttf (deleted)", 16, 0)
        + mapping("7f0000700000-7f0000704000", "r--p", "/usr/share/fonts/unused.ttf", 0, 0)
        + mapping("7f0000800000-7f0000900000", "rw-p", "[heap]", 1024, 1024)
        + mapping("7f0000900000-7f0000904000", "r--p", "", 16, 0)
        // a path with spaces, and the program whose code is mapped after its data
        + mapping("7f0000a00000-7f0000a04000", "r--p", "/home/user/My Fonts/Sans Book.ttf", 16, 0)
        + mapping("7f0000b00000-7f0000b04000", "r--p", "/opt/my app/kestro", 16, 0)
        + mapping("7f0000b04000-7f0000b08000", "r-xp", "/opt/my app/kestro", 16, 0);

    const std::vector<DataFileMappings::Range> expected = {
        {0x7f0000000000, 0x7f0000040000, 224},
        {0x7f0000100000, 0x7f0000102000, 8},
        {0x7f0000a00000, 0x7f0000a04000, 16},
    };
    EXPECT_EQ(chosen(smaps), expected);
}

TEST(DataFileMappingsTest, DamagedTextChoosesNothingItCannotRead)
{
    const std::string font = mapping("7f0000000000-7f0000040000", "r--p", "/usr/share/fonts/a.ttf", 224, 0);
    const struct {
        std::string smaps;
        size_t chosen;
    } cases[] = {
        {"", 0},
        {"\n\n\n", 0},
        {"garbage line\nRss: many kB\n", 0},
        // a header that does not read leaves the fields after it unowned
        {font + "zz-7f0000050000 r--p 0 08:01 1 /usr/share/fonts/b.ttf\nRss: 8 kB\nAnonymous: 0 kB\n", 1},
        // no readable Anonymous line: not known to hold no copy
        {"7f0000000000-7f0000040000 r--p 00000000 08:01 1 /usr/share/fonts/a.ttf\nRss: 224 kB\n", 0},
        {"7f0000000000-7f0000040000 r--p 00000000 08:01 1 /usr/share/fonts/a.ttf\nRss: 224 kB\nAnonymous: -1 kB\n", 0},
        {"7f0000040000-7f0000000000 r--p 00000000 08:01 1 /usr/share/fonts/a.ttf\nRss: 4 kB\nAnonymous: 0 kB\n", 0},
        {"7f0000000000-7f0000040000 r--\nRss: 4 kB\nAnonymous: 0 kB\n", 0},
    };
    for (const auto& damaged : cases)
        EXPECT_EQ(chosen(damaged.smaps).size(), damaged.chosen) << damaged.smaps;
}

// Resident kilobytes of the mapping that starts at address, from this process's smaps.
long residentKb(const void* address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray start = QByteArray::number(reinterpret_cast<quintptr>(address), 16) + '-';
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        if (!line.isEmpty() && !(line.at(0) >= 'A' && line.at(0) <= 'Z'))
            inside = line.startsWith(start);
        else if (inside && line.startsWith("Rss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

class MappedFile {
public:
    MappedFile(const QString& path, int protection)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        void* at = ::mmap(nullptr, kSize, protection, MAP_PRIVATE, fd, 0);
        ::close(fd);
        bytes = at == MAP_FAILED ? nullptr : static_cast<char*>(at);
    }
    ~MappedFile()
    {
        if (bytes)
            ::munmap(bytes, kSize);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    long touch() const
    {
        long sum = 0;
        for (size_t i = 0; i < kSize; i += 4096)
            sum += static_cast<unsigned char>(bytes[i]);
        return sum;
    }

    static constexpr size_t kSize = 16 * 4096;
    char* bytes = nullptr;
};

// The real kernel: a read-only data file's pages go and come back as they were; a
// page the process copied and changed stays changed.
TEST(ReleaseDataFilePagesTest, LetsGoOfCleanFilePagesAndKeepsPrivateCopies)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("table.bin"));
    QByteArray contents(MappedFile::kSize, '\0');
    for (int i = 0; i < contents.size(); ++i)
        contents[i] = static_cast<char>(i * 7 + 3);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(contents), contents.size());
    }

    MappedFile data(path, PROT_READ);
    MappedFile changed(path, PROT_READ | PROT_WRITE);
    ASSERT_TRUE(data.bytes && changed.bytes);
    const long sum = data.touch();
    changed.bytes[4096] = 'X';
    changed.touch();
    ASSERT_EQ(::mprotect(changed.bytes, MappedFile::kSize, PROT_READ), 0);
    const long dataResident = residentKb(data.bytes);
    ASSERT_GT(dataResident, 0);
    const long changedResident = residentKb(changed.bytes);
    ASSERT_GT(changedResident, 0);

    EXPECT_GE(platform::releaseDataFilePages(), static_cast<uint64_t>(dataResident));
    EXPECT_EQ(residentKb(data.bytes), 0);
    EXPECT_EQ(residentKb(changed.bytes), changedResident);

    EXPECT_EQ(data.touch(), sum);
    EXPECT_EQ(QByteArray(data.bytes, MappedFile::kSize), contents);
    EXPECT_EQ(changed.bytes[4096], 'X');
    EXPECT_EQ(QByteArray(changed.bytes + 8192, 4096), contents.mid(8192, 4096));
}

} // namespace
