// kestro-theme run as a user runs it: its exit status, what it prints and what
// it leaves on disk.

#include "SkinFixtures.h"

#include <skin/ThemeFileWriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <sys/stat.h>
#include <zlib.h>

namespace {

// The tool is run from the build tree, under the directory the build passes in as a macro, so
// these tests need it built first.
const QString kTool = QStringLiteral(KESTRO_BINARY_DIR "/src/kestro-theme");

// status stays -1 unless runTool fills it from the exit code.
struct ToolRun {
    int status = -1;
    QString out;
    QString err;
};

// Starts the tool, waits at most 60 seconds and reports a run that blocks or crashes as a test
// failure, then returns its exit code with both output streams decoded in the local 8-bit
// encoding.
ToolRun runTool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(kTool, arguments);
    const bool finished = tool.waitForFinished(60000);
    EXPECT_TRUE(finished) << qPrintable(arguments.join(QLatin1Char(' ')));
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    return {tool.exitCode(), QString::fromLocal8Bit(tool.readAllStandardOutput()),
            QString::fromLocal8Bit(tool.readAllStandardError())};
}

// An empty result for a missing file lets a comparison with a theme's old bytes fail when the file
// is gone.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets its own temporary folder, and every path the tool reads or writes lives under it.
class ThemeTool : public SkinTest {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // Opens for writing without append, so calling it again with the same name replaces the
    // earlier contents.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }

    // A theme of count small pictures with corners (n, n) for picture n.
    QString writeTheme(const QString& name, int count)
    {
        // Picture n is 3 x 2 pixels with red 10 x n, so pictures can be told apart after a round
        // trip; its two corner values are both n.
        QVector<skin::ThemeRecord> records;
        for (int n = 1; n <= count; ++n)
            records.append({filled(3, 2, rgb(10 * n, 20, 30)), n, n});
        // Dereferencing assumes the packer accepts these records; the counts used here keep
        // corners small.
        return writeFile(name, *skin::packThemeFile(records));
    }

    // A theme whose second picture is damaged.
    QString writeDamagedTheme(const QString& name)
    {
        // Dropping the last 10 bytes cuts the second bitmap short while the first record stays
        // whole, so readers get one picture and then an error.
        QByteArray bytes = readAll(writeTheme(name, 2));
        bytes.chop(10);
        return writeFile(name, bytes);
    }

    QTemporaryDir dir;
};

// The long and short forms must behave alike.
TEST_F(ThemeTool, HelpPrintsUsageAndSucceeds)
{
    for (const QString& help : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const ToolRun run = runTool({help});
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("usage:"))) << qPrintable(run.out);
        EXPECT_TRUE(run.err.isEmpty());
    }
}

// Every case is a usage error: exit status 2, nothing on standard output, one line naming the
// problem and one pointing to the help.
TEST_F(ThemeTool, UsageErrorsGiveOneLineAndTheHelpHint)
{
    const QString theme = writeTheme(QStringLiteral("a.qdl"), 3);
    const QStringList cases[] = {
        {QStringLiteral("--bogus")},
        {},
        {QStringLiteral("frobnicate")},
        {QStringLiteral("list"), QStringLiteral("--bogus"), theme},
        {QStringLiteral("list")},
        {QStringLiteral("unpack"), QStringLiteral("--forse"), theme, path(QStringLiteral("out"))},
        {QStringLiteral("pack"), path(QStringLiteral("b.qdl")), QStringLiteral("--bogus")},
        {QStringLiteral("pack"), path(QStringLiteral("b.qdl")), QStringLiteral("image.png")},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(qPrintable(arguments.join(QLatin1Char(' '))));
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.out.isEmpty());
        const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << qPrintable(run.err);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("kestro-theme: ")));
        EXPECT_EQ(lines[1], QStringLiteral("Try 'kestro-theme --help' for more information."));
    }
    // No usage error may create the output folder or theme file named in its arguments.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("b.qdl"))));
}

TEST_F(ThemeTool, ListPrintsWhatWasReadAndTheErrorWithItsOffset)
{
    const ToolRun good = runTool({QStringLiteral("list"), writeTheme(QStringLiteral("good.qdl"), 2)});
    EXPECT_EQ(good.status, 0);
    // One line a picture: its number, the two corner values, then the picture's width and height,
    // here 3 x 2.
    EXPECT_EQ(good.out, QStringLiteral("1 1 1 3 2\n2 2 2 3 2\n"));
    EXPECT_TRUE(good.err.isEmpty());

    const QString damaged = writeDamagedTheme(QStringLiteral("damaged.qdl"));
    const ToolRun bad = runTool({QStringLiteral("list"), damaged});
    EXPECT_EQ(bad.status, 1);
    // Pictures read before the failure are still listed on standard output, while the status
    // becomes 1.
    EXPECT_EQ(bad.out, QStringLiteral("1 1 1 3 2\n"));
    // 12 bytes of preamble, a record header, 54 + 2 x 12 bytes of bitmap, a header.
    EXPECT_TRUE(bad.err.startsWith(QStringLiteral("kestro-theme: %1: picture 2 ").arg(damaged))) << qPrintable(bad.err);
    // 12 + 8 + 78 + 8 is 106: the offset is where the damaged bitmap starts, not where the file
    // ends.
    EXPECT_TRUE(bad.err.endsWith(QStringLiteral("(at byte %1)\n").arg(12 + 8 + 78 + 8))) << qPrintable(bad.err);

    const ToolRun missing = runTool({QStringLiteral("list"), path(QStringLiteral("missing.qdl"))});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("no such file")));

    // A file name holding a terminal's clear-screen sequence and a line feed prints
    // as one inert line.
    const QString crafted = path(QStringLiteral("a\x1b[2J\nb.qdl"));
    const ToolRun escaped = runTool({QStringLiteral("list"), crafted});
    // The escape character prints as \x1b and the line feed as \x0a, while the printable
    // characters stay as they are.
    EXPECT_EQ(escaped.err, QStringLiteral("kestro-theme: %1/a\\x1b[2J\\x0ab.qdl: no such file\n").arg(dir.path()));
}

TEST_F(ThemeTool, AFailedPackLeavesTheOldFileAsItWas)
{
    const QString output = writeTheme(QStringLiteral("old.qdl"), 3);
    const QByteArray old = readAll(output);
    const QString image = path(QStringLiteral("face.png"));
    ASSERT_TRUE(filled(4, 3, rgb(200, 10, 10)).save(image));
    const QString huge = path(QStringLiteral("huge.png"));
    // 4097 x 4096 is 16781312 pixels, just over the 16777216 a picture may have.
    ASSERT_TRUE(QImage(4097, 4096, QImage::Format_Mono).save(huge));

    // A thousand and one copies of one image, one past the thousand pictures a theme may hold.
    QStringList tooMany = {QStringLiteral("pack"), output, QStringLiteral("--corners"), QStringLiteral("2,2")};
    for (int n = 0; n < 1001; ++n)
        tooMany << image;
    struct Case {
        const char* name;
        QStringList arguments;
    };
    const Case cases[] = {
        {"1001 pictures", tooMany},
        {"a picture past the size bound",
         {QStringLiteral("pack"), output, QStringLiteral("-c"), QStringLiteral("2,2"), huge}},
        {"a corner out of range", {QStringLiteral("pack"), output, QStringLiteral("-c"), QStringLiteral("0,2"), image}},
        {"an image that cannot be read",
         {QStringLiteral("pack"), output, QStringLiteral("-c"), QStringLiteral("2,2"), output}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = runTool(c.arguments);
        EXPECT_EQ(run.status, 1) << qPrintable(run.err);
        // Each refused pack must leave the old theme byte for byte as it was.
        EXPECT_EQ(readAll(output), old);
    }
    // The three files are old.qdl, face.png and huge.png; a fourth would be a temporary file left
    // behind by a refused pack.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no temporary file is left";

    const ToolRun good =
        runTool({QStringLiteral("pack"), output, QStringLiteral("-c"), QStringLiteral("5,6"), image, image});
    EXPECT_EQ(good.status, 0) << qPrintable(good.err);
    QVector<platform::Picture> pictures;
    // No error comes back, and the count of 3 is the empty first element plus the two packed
    // pictures.
    EXPECT_FALSE(basGeneral::LoadThemeFile(output, pictures));
    EXPECT_EQ(pictures.size(), 3);
}

// list and unpack on something that is no theme say so and fail: a file without
// pictures, a device that never ends, a FIFO nobody writes (refused at once: the
// tool's own time limit fails a run that blocks), a folder. pack refuses the same
// in place of an image.
TEST_F(ThemeTool, AFileThatIsNoThemeIsRefusedAtOnce)
{
    // 8 lines of 30 bytes, 240 bytes in all, with no bitmap signature anywhere in them.
    const QString text = writeFile(QStringLiteral("passwd"), QByteArray("root:x:0:0:root:/root:/bin/sh\n").repeated(8));
    const QString zero = path(QStringLiteral("zero.qdl"));
    // The link makes a device that reads zeros forever look like a .qdl file; the tool must judge
    // what the link points to.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString fifo = path(QStringLiteral("fifo.qdl"));
    // With no writer, opening this FIFO for reading would block, so a tool that opened it before
    // checking would hit runTool's time limit.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = path(QStringLiteral("folder.qdl"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        QString file;
        QString error;
    } cases[] = {
        {text, text + ": not a theme file: it holds no pictures"},
        {zero, zero + ": the file cannot be read: not a regular file (at byte 0)"},
        {fifo, fifo + ": the file cannot be read: not a regular file (at byte 0)"},
        {folder, folder + ": the file cannot be read: not a regular file (at byte 0)"},
    };
    // Both list and unpack must give the same one-line error, print nothing on standard output and
    // create no output folder.
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.file));
        for (const QStringList& arguments :
             {QStringList{QStringLiteral("list"), c.file},
              QStringList{QStringLiteral("unpack"), c.file, path(QStringLiteral("out"))}}) {
            const ToolRun run = runTool(arguments);
            EXPECT_EQ(run.status, 1);
            EXPECT_TRUE(run.out.isEmpty()) << qPrintable(run.out);
            EXPECT_EQ(run.err, QStringLiteral("kestro-theme: ") + c.error + u'\n');
            EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out"))));
        }
    }
    // pack refuses the endless device and the FIFO as images before creating the theme it was
    // asked to write.
    for (const QString& image : {zero, fifo}) {
        const ToolRun run = runTool({QStringLiteral("pack"), path(QStringLiteral("t.qdl")), QStringLiteral("-c"),
                                     QStringLiteral("2,2"), image});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, QStringLiteral("kestro-theme: %1: cannot be read: not a regular file\n").arg(image));
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("t.qdl"))));
    }
}

TEST_F(ThemeTool, UnpackCreatesNothingWhenTheThemeCannotBeRead)
{
    // A nested folder, so the test also catches the parent folder being created before the theme
    // has been read.
    const QString folder = path(QStringLiteral("out/pictures"));
    for (const QString& theme :
         {writeDamagedTheme(QStringLiteral("damaged.qdl")), path(QStringLiteral("missing.qdl"))}) {
        const ToolRun run = runTool({QStringLiteral("unpack"), theme, folder});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.out.isEmpty());
        // Checking the parent out covers out/pictures as well.
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out"))));
    }
}

// The folder holds a link to a file outside, a link to nothing and an ordinary older picture, one
// for each of the three names unpack will write.
TEST_F(ThemeTool, UnpackNeverWritesThroughALinkNorReplacesAFileUnlessForced)
{
    const QString theme = writeTheme(QStringLiteral("a.qdl"), 3);
    const QString outside = writeFile(QStringLiteral("outside.txt"), "the user's file");
    const QString folder = path(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(outside, QDir(folder).filePath(QStringLiteral("001.png"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere")), QDir(folder).filePath(QStringLiteral("002.png"))));
    const QString existing = writeFile(QStringLiteral("out/003.png"), "an older picture");

    const ToolRun refused = runTool({QStringLiteral("unpack"), theme, folder});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--force"))) << qPrintable(refused.err);
    EXPECT_EQ(readAll(existing), QByteArray("an older picture"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("nowhere"))));
    // Both links and the older picture are still there after the refusal, three entries in all.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(), 3);

    const ToolRun forced = runTool({QStringLiteral("unpack"), QStringLiteral("--force"), theme, folder});
    EXPECT_EQ(forced.status, 0) << qPrintable(forced.err);
    // Forced, the tool replaces the link itself: the file it pointed to keeps its text and the
    // dangling link's target is never created.
    EXPECT_EQ(readAll(outside), QByteArray("the user's file"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("nowhere"))));
    for (int n = 1; n <= 3; ++n) {
        const QFileInfo written(QDir(folder).filePath(QStringLiteral("00%1.png").arg(n)));
        // Each written picture must be a regular file in place of the link, holding the picture
        // packed under its number.
        EXPECT_FALSE(written.isSymLink()) << n;
        EXPECT_EQ(QImage(written.filePath()), filled(3, 2, rgb(10 * n, 20, 30))) << n;
    }
}

TEST_F(ThemeTool, UnpackIntoANewFolderWritesEveryPicture)
{
    const QString folder = path(QStringLiteral("new/pictures"));
    const ToolRun run = runTool({QStringLiteral("unpack"), writeTheme(QStringLiteral("a.qdl"), 2), folder});
    EXPECT_EQ(run.status, 0) << qPrintable(run.err);
    // Unpack prints the same number and corners as list, with the path of the file written in
    // place of the size.
    EXPECT_EQ(run.out, QStringLiteral("1 1 1 %1/001.png\n2 2 2 %1/002.png\n").arg(folder));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}

} // namespace

namespace {

// An image with NAME@2x beside it is packed with that drawing at twice the
// density; list marks it and unpack writes it back beside the picture.
TEST_F(ThemeTool, PackTakesTheDrawingAtTwiceTheDensityFromBesideTheImage)
{
    ASSERT_TRUE(filled(4, 3, rgb(10, 20, 30)).save(path(QStringLiteral("face.png"))));
    // The drawing is 8 x 6, exactly twice the 4 x 3 picture, and it sits beside face.png with @2x
    // before the extension.
    ASSERT_TRUE(filled(8, 6, rgb(11, 20, 30)).save(path(QStringLiteral("face@2x.png"))));
    ASSERT_TRUE(filled(4, 3, rgb(40, 20, 30)).save(path(QStringLiteral("plain.png"))));
    const QString theme = path(QStringLiteral("t.qdl"));
    const ToolRun packed = runTool({QStringLiteral("pack"), theme, QStringLiteral("-c"), QStringLiteral("2,3"),
                                    path(QStringLiteral("face.png")), path(QStringLiteral("plain.png"))});
    ASSERT_EQ(packed.status, 0) << qPrintable(packed.err);
    const ToolRun listed = runTool({QStringLiteral("list"), theme});
    // Only the picture that has a drawing gets the @2x mark; plain.png has none beside it.
    EXPECT_EQ(listed.out, QStringLiteral("1 2 3 4 3 @2x\n2 2 3 4 3\n"));
    const QString folder = path(QStringLiteral("out"));
    const ToolRun unpacked = runTool({QStringLiteral("unpack"), theme, folder});
    EXPECT_EQ(unpacked.status, 0) << qPrintable(unpacked.err);
    // The drawing is written back beside its picture under the same number with @2x added.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"001.png", "001@2x.png", "002.png"}));
    EXPECT_EQ(QImage(QDir(folder).filePath(QStringLiteral("001@2x.png"))).convertToFormat(QImage::Format_RGB32),
              filled(8, 6, rgb(11, 20, 30)));

    // At 9 x 6 the drawing is no longer twice the picture's width, so the same pack is now refused
    // with a message naming it.
    ASSERT_TRUE(filled(9, 6, rgb(11, 20, 30)).save(path(QStringLiteral("face@2x.png"))));
    const ToolRun refused = runTool(
        {QStringLiteral("pack"), theme, QStringLiteral("-c"), QStringLiteral("2,3"), path(QStringLiteral("face.png"))});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QLatin1String("twice"))) << qPrintable(refused.err);
}

} // namespace

// Pack reads each image's size from its header before decoding it and stops at
// the first image that passes a bound, naming it: a picture larger than a face
// may be, the image that takes the theme past its pixels in all (the third of
// 4096 x 4096, a few kilobytes each, where the old tool decoded every one
// first), and a PNG whose compressed rows run on past their end.
TEST_F(ThemeTool, PackRefusesAnImagePastTheBoundsBeforeDecodingIt)
{
    // 4096 x 4096 is 16777216 pixels, exactly what a picture may have; saved as one bit a pixel
    // each file stays small, and three of them make 50331648 pixels, past the 33554432 a theme may
    // hold.
    QImage largest(4096, 4096, QImage::Format_Mono);
    largest.fill(0);
    for (const char* name : {"a.png", "b.png", "c.png"})
        ASSERT_TRUE(largest.save(path(QString::fromLatin1(name))));
    // 5000 x 4000 is 20000000 pixels, past the bound for one picture.
    QImage huge(5000, 4000, QImage::Format_Mono);
    huge.fill(0);
    ASSERT_TRUE(huge.save(path(QStringLiteral("huge.png"))));
    // 4 x 4 RGB rows whose stream inflates to a megabyte more.
    QByteArray header(13, '\0');
    qToBigEndian(quint32(4), header.data());
    qToBigEndian(quint32(4), header.data() + 4);
    header[8] = 8;
    header[9] = 2;
    // Builds a PNG chunk: big-endian data length, the four-letter type, the data, and a CRC-32
    // over type and data written into the last four bytes.
    auto chunk = [](const char* type, const QByteArray& data) {
        QByteArray out(4, '\0');
        qToBigEndian(quint32(data.size()), out.data());
        out += QByteArray(type, 4) + data + QByteArray(4, '\0');
        const auto* typeAndData = reinterpret_cast<const Bytef*>(out.constData() + 4);
        qToBigEndian(quint32(crc32(0, typeAndData, uInt(data.size() + 4))), out.data() + 8 + data.size());
        return out;
    };
    writeFile(QStringLiteral("runs_on.png"),
              QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header)
                  + chunk("IDAT", qCompress(QByteArray(4 * 13 + (1 << 20), '\0'), 9).mid(4)) + chunk("IEND", {}));
    // A theme packed beforehand, so the test can check that every refused pack leaves it
    // unchanged.
    const QString theme = writeTheme(QStringLiteral("t.qdl"), 3);
    const QByteArray before = readAll(theme);
    const struct {
        QStringList images;
        QString error;
    } cases[] = {
        {{"a.png", "b.png", "c.png"}, path("c.png") + " takes the theme past 33554432 pixels in all"},
        {{"huge.png"}, path("huge.png") + ": 5000 x 4000 pixels, more than the 16777216 a picture may have"},
        {{"runs_on.png"}, path("runs_on.png") + ": the picture's compressed rows do not end where its rows end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.images.join(' ')));
        // The corners are valid, so only the images can be the reason a run is refused.
        QStringList arguments{QStringLiteral("pack"), theme, QStringLiteral("-c"), QStringLiteral("2,2")};
        for (const QString& image : c.images)
            arguments << path(image);
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.contains(c.error)) << qPrintable(run.err);
        EXPECT_EQ(readAll(theme), before);
    }
}
