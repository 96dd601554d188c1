#include "SkinFixtures.h"

#include <skin/ThemeFileWriter.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

using basGeneral::LoadThemeFile;
using basGeneral::ThemeCornerHeights;
using basGeneral::ThemeCornerWidths;
using platform::Picture;

namespace {

QByteArray littleEndian32(uint32_t value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

QByteArray record(int cornerHeight, int cornerWidth, const QByteArray& bitmap)
{
    return littleEndian32(uint32_t(cornerHeight)) + littleEndian32(uint32_t(cornerWidth)) + bitmap;
}

QByteArray preamble()
{
    return QByteArray("Kestro qdl 1", 12);
}

// A small image of one colour with no "BM" among its bytes.
QImage swatch(int red, int green = 20, int blue = 30, int width = 4, int height = 3)
{
    return filled(width, height, rgb(red, green, blue));
}

QByteArray bitmapOf(const QImage& image)
{
    return skin::encodeBitmap(image);
}

class ThemeFile : public SkinTest {
protected:
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("theme.qdl"))
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Reads the file as the style page does; the error, if any, in error.
    QVector<Picture> load(const QString& path)
    {
        QVector<Picture> pictures(3, Picture::fromImage(swatch(1))); // reset by the reader
        error = LoadThemeFile(path, pictures);
        return pictures;
    }

    void TearDown() override
    {
        EXPECT_TRUE(messages.texts.isEmpty()) << "the reader reports to its caller and shows nothing";
        SkinTest::TearDown();
    }

    QTemporaryDir dir;
    std::optional<basGeneral::ThemeFileError> error;
    MessageRecorder messages;
};

// A bitmap file of one bit a pixel, all pixels 0: the smallest bytes for the
// most pixels. Nothing in it spells "BM".
QByteArray monochromeBitmap(int width, int height)
{
    const int rowBytes = (width + 31) / 32 * 4;
    const uint32_t pixelOffset = 14 + 40 + 8;
    QByteArray bytes("BM");
    bytes += littleEndian32(pixelOffset + uint32_t(rowBytes) * uint32_t(height));
    bytes += littleEndian32(0) + littleEndian32(pixelOffset) + littleEndian32(40);
    bytes += littleEndian32(uint32_t(width)) + littleEndian32(uint32_t(height));
    bytes += QByteArray("\x01\x00\x01\x00", 4); // one plane, one bit a pixel
    bytes += littleEndian32(0) + littleEndian32(0) + littleEndian32(3780) + littleEndian32(3780);
    bytes += littleEndian32(2) + littleEndian32(0);
    bytes += littleEndian32(0) + littleEndian32(0x00FFFFFF); // black and white
    bytes += QByteArray(qsizetype(rowBytes) * height, '\0');
    return bytes;
}

} // namespace

TEST_F(ThemeFile, MissingOrTooShortFilesGiveOnlyTheEmptyFirstElement)
{
    const QByteArray full = preamble() + record(5, 6, bitmapOf(swatch(10)));
    for (const QString& path : {dir.filePath("missing.qdl"), dir.path(), write(full.left(99))}) {
        const QVector<Picture> pictures = load(path);
        ASSERT_EQ(pictures.size(), 1) << qPrintable(path);
        EXPECT_TRUE(pictures[0].isEmpty());
    }
    EXPECT_FALSE(error);
}

TEST_F(ThemeFile, TwoRecordsLoadWithTheirCornerSizes)
{
    const QImage first = swatch(10), second = swatch(200, 100, 50, 7, 5);
    const QVector<Picture> pictures =
        load(write(preamble() + record(5, 6, bitmapOf(first)) + record(255, 0, bitmapOf(second))));
    ASSERT_EQ(pictures.size(), 3);
    EXPECT_TRUE(pictures[0].isEmpty());
    EXPECT_TRUE(pictures[1].isBitmap());
    EXPECT_EQ(pictures[1].image(), first);
    EXPECT_EQ(pictures[2].image(), second);
    EXPECT_EQ(pictures[2].widthHimetric(), Picture::himetricFromPixels(7));
    EXPECT_EQ(ThemeCornerHeights[1], 5);
    EXPECT_EQ(ThemeCornerWidths[1], 6);
    EXPECT_EQ(ThemeCornerHeights[2], 255);
    EXPECT_EQ(ThemeCornerWidths[2], 0);
    EXPECT_FALSE(error);
}

TEST_F(ThemeFile, RecordWithCornerHeightZeroIsPassedOver)
{
    const QVector<Picture> pictures =
        load(write(preamble() + record(0, 6, bitmapOf(swatch(10))) + record(7, 8, bitmapOf(swatch(90)))));
    ASSERT_EQ(pictures.size(), 2);
    EXPECT_EQ(pictures[1].image(), swatch(90));
    EXPECT_EQ(ThemeCornerHeights[1], 7);
    EXPECT_FALSE(error);
}

TEST_F(ThemeFile, HeaderInsideThePreambleIsNeverSeen)
{
    // The header's "BM" at offset 8 starts a complete bitmap that overlaps the records.
    QByteArray bytes = record(5, 6, bitmapOf(swatch(10)));
    bytes.append(QByteArray(30, '\0'));
    const QVector<Picture> pictures = load(write(bytes));
    EXPECT_EQ(pictures.size(), 1);
    EXPECT_FALSE(error);
}

TEST_F(ThemeFile, SignatureSoonAfterTheFirstHeaderCutsItsBitmapShort)
{
    // "BM" in the bitmap's reserved bytes, 14 bytes after the record's start: the
    // bitmap itself is valid, but its chunk ends before it.
    QByteArray bitmap = bitmapOf(swatch(10));
    bitmap[6] = 'B';
    bitmap[7] = 'M';
    ASSERT_FALSE(QImage::fromData(bitmap, "BMP").isNull());
    const QVector<Picture> pictures =
        load(write(preamble() + record(5, 6, bitmap) + record(7, 8, bitmapOf(swatch(90)))));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->offset, 20); // the bitmap after the preamble and the record header
    EXPECT_TRUE(error->reason.contains(QStringLiteral("picture 1"))) << qPrintable(error->reason);
    ASSERT_EQ(pictures.size(), 2); // the failing record's empty element
    EXPECT_TRUE(pictures[1].isEmpty());
    EXPECT_EQ(ThemeCornerHeights[1], 5);
    EXPECT_FALSE(basGeneral::GeneralBusy);
}

TEST_F(ThemeFile, DamagedBitmapStopsTheScanWithTheMessage)
{
    QByteArray damaged = bitmapOf(swatch(10));
    damaged.truncate(30); // a header without its pixels
    damaged.append(QByteArray(60, 'x'));
    const QVector<Picture> pictures = load(write(preamble() + record(3, 4, bitmapOf(swatch(60))) + record(9, 9, damaged)
                                                 + record(1, 1, bitmapOf(swatch(70)))));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->offset, 12 + 8 + 90 + 8); // the second record's bitmap
    EXPECT_TRUE(error->reason.startsWith(QStringLiteral("picture 2 "))) << qPrintable(error->reason);
    ASSERT_EQ(pictures.size(), 3);
    EXPECT_EQ(pictures[1].image(), swatch(60));
    EXPECT_TRUE(pictures[2].isEmpty());
    EXPECT_EQ(ThemeCornerHeights[2], 9);
}

TEST_F(ThemeFile, AThousandPicturesAtMost)
{
    QByteArray bytes = preamble();
    for (int n = 1; n <= 1001; ++n)
        bytes += record(n % 255 + 1, n % 256, bitmapOf(swatch(n % 7, 0, 0, 1, 1)));
    const QVector<Picture> pictures = load(write(bytes));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->offset, 12 + 1000 * (8 + 58)); // the 1001st record
    ASSERT_EQ(pictures.size(), 1002);
    EXPECT_TRUE(pictures[1000].isBitmap());
    EXPECT_TRUE(pictures[1001].isEmpty());
    EXPECT_EQ(ThemeCornerHeights[1000], 1000 % 255 + 1);
    EXPECT_EQ(ThemeCornerWidths[1000], 1000 % 256);
}

TEST_F(ThemeFile, UnreadableFileShowsTheMessage)
{
    // Reading the process's own memory file from its start fails on Linux.
    const QVector<Picture> pictures = load(QStringLiteral("/proc/self/mem"));
    EXPECT_EQ(pictures.size(), 1);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->reason.contains(QStringLiteral("cannot be read"))) << qPrintable(error->reason);
}

TEST_F(ThemeFile, CornerTablesKeepEntriesThatALaterFileDoesNotReach)
{
    load(write(preamble() + record(11, 12, bitmapOf(swatch(1))) + record(21, 22, bitmapOf(swatch(2)))
                   + record(31, 32, bitmapOf(swatch(3))),
               "three.qdl"));
    const QVector<Picture> pictures = load(write(preamble() + record(41, 42, bitmapOf(swatch(4))), "one.qdl"));
    EXPECT_EQ(pictures.size(), 2);
    EXPECT_EQ(ThemeCornerHeights[1], 41);
    EXPECT_EQ(ThemeCornerWidths[1], 42);
    EXPECT_EQ(ThemeCornerHeights[3], 31);
    EXPECT_EQ(ThemeCornerWidths[3], 32);
}

TEST_F(ThemeFile, WaitsForSkinWorkAndHoldsGeneralBusyWhileReading)
{
    ManualTime time;
    const QString path = write(preamble() + record(5, 6, bitmapOf(swatch(10))));
    basGeneral::SubBusy = true;
    time.onPump = [&] { basGeneral::SubBusy = false; }; // the drawing finishes
    load(path);
    EXPECT_EQ(time.pumps, 2); // one pump in each wait
    EXPECT_FALSE(basGeneral::GeneralBusy);

    // A read left marked busy costs the next one its two seconds, then it goes ahead.
    basGeneral::GeneralBusy = true;
    time.pumps = 0;
    time.onPump = [&] { time.now += 100; };
    EXPECT_EQ(load(path).size(), 2);
    EXPECT_EQ(time.pumps, 1 + 20);
    EXPECT_FALSE(basGeneral::GeneralBusy);
}

TEST_F(ThemeFile, PackedFilesReadBackWithTheirPicturesAndCorners)
{
    // Pixel bytes that spell "BM" would be taken for the next record; the writer
    // changes one of them by a level.
    QImage tricky = filled(5, 4, rgb(0x4D, 0x42, 0x4D));
    QVector<skin::ThemeRecord> records = {{swatch(10), 4, 5}, {tricky, 6, 0}, {swatch(30, 40, 50, 1, 1), 255, 255}};
    const std::optional<QByteArray> bytes = skin::packThemeFile(records);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->count("BM"), 3);
    const QVector<Picture> pictures = load(write(*bytes));
    ASSERT_EQ(pictures.size(), 4);
    EXPECT_FALSE(error);
    EXPECT_EQ(pictures[1].image(), swatch(10));
    EXPECT_EQ(pictures[3].image(), swatch(30, 40, 50, 1, 1));
    const QRgb changed = pictures[2].image().pixel(2, 2);
    EXPECT_LE(std::abs(qRed(changed) - 0x4D) + std::abs(qGreen(changed) - 0x42) + std::abs(qBlue(changed) - 0x4D), 2);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(ThemeCornerHeights[size_t(n)], records[n - 1].cornerHeight);
        EXPECT_EQ(ThemeCornerWidths[size_t(n)], records[n - 1].cornerWidth);
    }

    QString packError;
    EXPECT_FALSE(skin::packThemeFile({{swatch(1), 0, 5}}, &packError));
    EXPECT_FALSE(packError.isEmpty());
    EXPECT_FALSE(skin::packThemeFile({{swatch(1), 5, 256}}));
}

// Drawings at twice the density ride behind their pictures: the pictures, their
// corners and their count read exactly as from the same theme without them (what
// a reader that does not know them gets), each with its drawing attached; one
// whose header no longer says twice the picture's size is left out.
TEST_F(ThemeFile, DrawingsAtTwiceTheDensityReadBesideThePicturesAsBefore)
{
    const QImage tricky = filled(10, 8, rgb(0x4D, 0x42, 0x4D)); // pixel bytes spelling "BM"
    const QVector<skin::ThemeRecord> plain = {
        {swatch(10), 4, 5}, {swatch(20, 30, 40, 5, 4), 6, 0}, {swatch(30, 40, 50, 2, 2), 255, 255}};
    QVector<skin::ThemeRecord> doubled = plain;
    doubled[0].imageAt2x = swatch(11, 20, 30, 8, 6);
    doubled[1].imageAt2x = tricky;
    const std::optional<QByteArray> bytes = skin::packThemeFile(doubled);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->count("BM"), 5);
    EXPECT_EQ(bytes->count(basGeneral::kTwiceDensityTag), 2);

    const QVector<Picture> before = load(write(*skin::packThemeFile(plain), QStringLiteral("plain.qdl")));
    const std::array<int32_t, 1001> widths = ThemeCornerWidths, heights = ThemeCornerHeights;
    const QVector<Picture> pictures = load(write(*bytes));
    EXPECT_FALSE(error);
    ASSERT_EQ(pictures.size(), before.size());
    EXPECT_EQ(ThemeCornerWidths, widths);
    EXPECT_EQ(ThemeCornerHeights, heights);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(pictures[n].image(), before[n].image()) << n;
    EXPECT_EQ(pictures[1].imageAt2x(), swatch(11, 20, 30, 8, 6));
    const QRgb changed = pictures[2].imageAt2x().pixel(3, 3);
    EXPECT_LE(std::abs(qRed(changed) - 0x4D) + std::abs(qGreen(changed) - 0x42) + std::abs(qBlue(changed) - 0x4D), 2);
    EXPECT_FALSE(pictures[3].hasImageAt2x());

    // The first drawing's width field (18 bytes into its bitmap) says 9, not 8.
    QByteArray damaged = *bytes;
    const qsizetype drawing = damaged.indexOf(basGeneral::kTwiceDensityTag) + basGeneral::kTwiceDensityTagSize;
    damaged[drawing + 18] = 9;
    const QVector<Picture> kept = load(write(damaged, QStringLiteral("damaged.qdl")));
    EXPECT_FALSE(error);
    ASSERT_EQ(kept.size(), 4);
    EXPECT_EQ(kept[1].image(), swatch(10));
    EXPECT_FALSE(kept[1].hasImageAt2x());
    EXPECT_TRUE(kept[2].hasImageAt2x());

    QString packError;
    skin::ThemeRecord wrongSize{swatch(1), 5, 5, swatch(1, 20, 30, 8, 7)};
    EXPECT_FALSE(skin::packThemeFile({wrongSize}, &packError));
    EXPECT_TRUE(packError.contains(QLatin1String("twice"))) << packError.toStdString();
}

TEST_F(ThemeFile, PictureLoaderTakesOnlyWholeUncompressedBitmaps)
{
    const QByteArray whole = bitmapOf(swatch(10, 20, 30, 5, 3)); // rows of 16 bytes
    QByteArray compressed = whole;
    compressed[30] = 1; // run-length encoded
    QByteArray oddDepth = whole;
    oddDepth[28] = 7; // seven bits a pixel: complete by its length, refused by the decoder
    QByteArray taller = whole;
    taller[22] = 4; // a row more than the data holds
    struct Case {
        const char* name;
        QByteArray bytes;
        bool loads;
    };
    const Case cases[] = {
        {"whole", whole, true},
        {"with bytes after it", whole + QByteArray(40, 'x'), true},
        {"last row one byte short", whole.left(whole.size() - 1), false},
        {"headers only", whole.left(54), false},
        {"compressed", compressed, false},
        {"a depth the decoder refuses", oddDepth, false},
        {"taller than its data", taller, false},
        {"no signature", QByteArray("XX") + whole.mid(2), false},
        {"empty", QByteArray(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(basGeneral::LoadBitmapPicture(c.bytes).has_value(), c.loads) << c.name;
}

TEST_F(ThemeFile, BitmapCutShortAtTheEndOfTheFileIsAnError)
{
    const QByteArray bytes =
        preamble() + record(5, 6, bitmapOf(swatch(10))) + record(7, 8, bitmapOf(swatch(90, 20, 30, 40, 20)));
    const QVector<Picture> pictures = load(write(bytes.left(bytes.size() - 100)));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->offset, 12 + 8 + 90 + 8);
    EXPECT_TRUE(error->reason.contains(QStringLiteral("cut short"))) << qPrintable(error->reason);
    ASSERT_EQ(pictures.size(), 3);
    EXPECT_TRUE(pictures[1].isBitmap());
    EXPECT_TRUE(pictures[2].isEmpty());
}

TEST_F(ThemeFile, OversizedFileIsRefusedWithoutReadingIt)
{
    const QString path = write(preamble() + record(5, 6, bitmapOf(swatch(10))));
    QFile file(path);
    ASSERT_TRUE(file.resize(qint64(600) * 1024 * 1024)); // sparse: nothing is written
    const QVector<Picture> pictures = load(path);
    EXPECT_EQ(pictures.size(), 1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->offset, basGeneral::kLargestThemeFile);
}

// Pictures are measured by their headers before anything is decoded: a file of
// a few megabytes must not turn into gigabytes of pixels.
TEST_F(ThemeFile, PicturesAndThemesPastTheDecodedSizeBoundsAreRefused)
{
    // 8192 x 8192 at one bit a pixel: 8 MB on disk, 256 MB decoded.
    const QByteArray huge = monochromeBitmap(8192, 8192);
    QString problem;
    EXPECT_FALSE(basGeneral::LoadBitmapPicture(huge, &problem));
    EXPECT_TRUE(problem.contains(QStringLiteral("8192 x 8192 pixels"))) << qPrintable(problem);

    struct Case {
        const char* name;
        QVector<QByteArray> bitmaps;
        int picturesRead;    // before the refusal
        qsizetype refusedAt; // byte offset of the refused bitmap
        const char* reasonHas;
    };
    const QByteArray small = bitmapOf(swatch(10));
    const QByteArray largest = monochromeBitmap(4096, 4096);
    const Case cases[] = {
        {"one picture too many pixels", {small, huge}, 1, 12 + 8 + small.size() + 8, "a picture may have"},
        {"one row past the bound", {monochromeBitmap(4096, 4097)}, 0, 20, "a picture may have"},
        {"a header claiming 2^31 rows",
         {monochromeBitmap(1, 1).replace(22, 4, littleEndian32(0x7FFFFFFF)) + QByteArray(40, '\0')},
         0,
         20,
         "a picture may have"},
        {"pictures within the bound, the theme past it",
         {largest, largest, small},
         2,
         12 + 2 * (8 + largest.size()) + 8,
         "in all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = preamble();
        for (const QByteArray& bitmap : c.bitmaps)
            bytes += record(4, 4, bitmap);
        const QVector<Picture> pictures = load(write(bytes));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->offset, c.refusedAt);
        EXPECT_TRUE(error->reason.contains(QLatin1String(c.reasonHas))) << qPrintable(error->reason);
        for (int n = 1; n <= c.picturesRead; ++n)
            EXPECT_TRUE(pictures[n].isBitmap()) << n;
        EXPECT_EQ(pictures.size(), c.picturesRead + 2); // the refused record's empty element
    }
}

TEST_F(ThemeFile, TheWindowsMessageNamesTheErrorAndItsOffset)
{
    const basGeneral::ThemeFileError failure{QStringLiteral("picture 2 is not a valid bitmap: no bitmap signature"),
                                             118};
    EXPECT_EQ(basGeneral::ThemeFileErrorMessage(failure),
              QStringLiteral("Error Loading this Theme File! \r\npicture 2 is not a valid bitmap: no bitmap signature "
                             "(at byte 118)"));
}

TEST_F(ThemeFile, ContentsInMemoryReadAsTheFileWould)
{
    const QByteArray bytes =
        preamble() + record(5, 6, bitmapOf(swatch(10))) + record(7, 8, QByteArray("BMxx") + QByteArray(60, 'x'));
    QVector<Picture> fromMemory;
    const auto memoryError = basGeneral::ReadThemeContents(bytes, fromMemory);
    const QVector<Picture> fromFile = load(write(bytes));
    ASSERT_TRUE(memoryError && error);
    EXPECT_EQ(memoryError->description(), error->description());
    ASSERT_EQ(fromMemory.size(), fromFile.size());
    EXPECT_EQ(fromMemory[1].image(), fromFile[1].image());
}
