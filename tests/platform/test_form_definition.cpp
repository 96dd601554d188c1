#include <core/language/Language.h>
#include "platform/forms/FormDefinition.h"
#include "platform/forms/Screen.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

using platform::FormDefinition;
using platform::Picture;
using platform::PropertyBag;

namespace {

// The bytes of this process's data segment and private writable mappings, as
// RLIMIT_DATA counts them (VmData).
qint64 dataBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmData:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

QImage checkerboard()
{
    QImage image(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, (x + y) % 2 ? 0xFFFF00FF : 0xFF102030);
    return image;
}

TEST(PropertyBag, WritingTheDefaultStoresNothingAndTextZeroEqualsNumberZero)
{
    PropertyBag bag;
    bag.write(QStringLiteral("Enabled"), 0, QStringLiteral("0"));
    bag.write(QStringLiteral("theme_no"), 0, 0);
    bag.write(QStringLiteral("ToolbarMode"), false); // no default: always stored
    bag.write(QStringLiteral("Caption"), QStringLiteral("cmd_x"), QStringLiteral("cmd_x"));
    EXPECT_EQ(bag.keys(), QStringList{QStringLiteral("ToolbarMode")});
    bag.write(QStringLiteral("Enabled"), -1, QStringLiteral("0"));
    EXPECT_EQ(bag.readInt(QStringLiteral("ENABLED"), 0), -1); // keys without regard to case
}

TEST(PropertyBag, TypedReadsGiveTheDefaultWhenAbsentAndNothingWhenUnconvertible)
{
    PropertyBag bag;
    bag.put(QStringLiteral("forecolor"), QStringLiteral("not a colour"));
    bag.putUnreadable(QStringLiteral("picstate1"), QStringLiteral("broken"), QStringLiteral("picture bitmap ###"));
    bag.put(QStringLiteral("backcolor"), QVariant::fromValue(qint32(-2147483633)));
    EXPECT_EQ(bag.readInt(QStringLiteral("missing"), 7), 7);
    EXPECT_FALSE(bag.readInt(QStringLiteral("Forecolor"), 0).has_value());
    EXPECT_FALSE(bag.readPicture(QStringLiteral("PicState1")).has_value());
    EXPECT_EQ(bag.readInt(QStringLiteral("Backcolor"), 0), -2147483633);
    EXPECT_TRUE(bag.readPicture(QStringLiteral("PicState2"))->isEmpty());
}

TEST(FormDefinition, RoundTripsEveryValueKindAndKeepsUnreadableEntriesAsWritten)
{
    FormDefinition form;
    form.formName = QStringLiteral("frmtest");
    FormDefinition::Control button{QStringLiteral("cmd_ok"), QStringLiteral("ctlButton"), QRect(10, 20, 1575, 375), {}};
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    button.properties.put(QStringLiteral("Font"), QVariant::fromValue(font));
    button.properties.put(QStringLiteral("theme_file_no"), QVariant::fromValue(qint32(19)));
    button.properties.put(QStringLiteral("ToolbarMode"), false);
    button.properties.put(QStringLiteral("Caption"), QStringLiteral("Say \"hi\"\\ \n tab\t é"));
    button.properties.put(QStringLiteral("PicState1"), QVariant::fromValue(Picture::fromImage(checkerboard())));
    button.properties.putUnreadable(QStringLiteral("picstate2"), QStringLiteral("bad"),
                                    QStringLiteral("picture bitmap !!"));
    form.controls.append(button);

    QString error;
    const auto again = FormDefinition::parse(form.serialize(), &error);
    ASSERT_TRUE(again) << error.toStdString();
    const auto* c = again->control(QStringLiteral("CMD_OK"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->className, QStringLiteral("ctlButton"));
    EXPECT_EQ(c->placeTwips, QRect(10, 20, 1575, 375));
    EXPECT_EQ(c->properties.readFont(QStringLiteral("font"), QFont())->family(), QStringLiteral("Tahoma"));
    EXPECT_TRUE(c->properties.readFont(QStringLiteral("font"), QFont())->bold());
    EXPECT_EQ(c->properties.readInt(QStringLiteral("theme_file_no"), 0), 19);
    EXPECT_EQ(c->properties.readBool(QStringLiteral("toolbarmode"), true), false);
    EXPECT_EQ(c->properties.readText(QStringLiteral("caption"), QString()), QStringLiteral("Say \"hi\"\\ \n tab\t é"));
    // Pictures come back packed (their PNG data, decoded when drawn), lossless, and
    // are written again as they were read.
    const Picture read = *c->properties.readPicture(QStringLiteral("picstate1"));
    EXPECT_TRUE(read.isPacked());
    EXPECT_EQ(read.sizePixels(), checkerboard().size());
    EXPECT_EQ(read.image(), checkerboard());
    EXPECT_EQ(read, Picture::fromImage(checkerboard()));
    EXPECT_EQ(read.packed().image(), read.image());
    EXPECT_FALSE(c->properties.readPicture(QStringLiteral("picstate2")).has_value());
    EXPECT_TRUE(again->serialize().contains("picstate2 = picture bitmap !!"));
    EXPECT_EQ(again->serialize(), form.serialize());
}

TEST(FormDefinition, DamagedFilesFailWithTheLineAndBadValuesAreSkippable)
{
    const struct {
        const char* text;
        const char* error;
    } damaged[] = {
        {"", "no \"form\" line"},
        {"form f\ncontrol a ctlButton 1 2 3\nend\n", "line 2"},
        {"form f\ncontrol a ctlButton 1 2 3 4\n  x = int 1\n", "has no \"end\""},
        {"form f\nbutton\n", "line 2"},
        {"form f\ncontrol a ctlButton 1 2 3 4\n  no equals sign\nend\n", "line 3"},
        {"form f\ncontrol a B 0 0 1 1\nend\ncontrol a B 0 0 1 1\nend\n", "defined twice"},
    };
    for (const auto& d : damaged) {
        QString error;
        EXPECT_FALSE(FormDefinition::parse(d.text, &error)) << d.text;
        EXPECT_TRUE(error.contains(QLatin1String(d.error))) << error.toStdString();
    }
    QString error;
    const auto form = FormDefinition::parse("form f\ncontrol a B 0 0 1 1\n  v = int 99999999999\n  w = frob 1\n"
                                            "  f = font \"X\" -3\n  t = text \"open\nend\n",
                                            &error);
    ASSERT_TRUE(form) << error.toStdString();
    for (const char* key : {"v", "w", "f"})
        EXPECT_FALSE(form->controls[0].properties.read(QString::fromLatin1(key), QVariant()).has_value()) << key;
}

TEST(FormDefinition, SaveReplacesTheFileWholeAndAFailedSaveKeepsTheOldOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("form.kfm"));
    FormDefinition form;
    form.formName = QStringLiteral("f");
    QString error;
    ASSERT_TRUE(form.save(path, &error)) << error.toStdString();
    const auto loaded = FormDefinition::load(path, &error);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->formName, QStringLiteral("f"));

    // A folder that is a file cannot take the temporary file: the save fails, says why.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(form.save(dir.filePath(QStringLiteral("blocker/form.kfm")), &error));
    EXPECT_TRUE(error.contains(QLatin1String("blocker/form.kfm")));
}

namespace {

// Loads path on a thread of its own, so that a load that blocks fails the test
// rather than hanging it: after a wait far longer than any read takes, a FIFO at
// path gets a writer, which lets the blocked load go on.
std::optional<FormDefinition> loadWithin(const QString& path, QString* error)
{
    auto loading = std::async(std::launch::async, [path, error] { return FormDefinition::load(path, error); });
    if (loading.wait_for(std::chrono::seconds(30)) == std::future_status::timeout) {
        ADD_FAILURE() << "the load of " << path.toStdString() << " blocked";
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    return loading.get();
}

} // namespace

// Only a regular file is read, and at most kLargestFileBytes of it: a device
// (/dev/zero, which never ends), a FIFO (whose open blocks until a writer comes), a
// folder and a file past the bound are each refused at once with their own
// error. The error leaves the path to the caller, who names the file once.
TEST(FormDefinition, OnlyARegularFileWithinTheBoundIsLoaded)
{
    Language::use(Language::kEnglishKey); // the reasons are checked as they read in English
    QTemporaryDir dir;
    const QString zero = dir.filePath(QStringLiteral("zero.kfm"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString fifo = dir.filePath(QStringLiteral("fifo.kfm"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.kfm"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString large = dir.filePath(QStringLiteral("large.kfm"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(FormDefinition::kLargestFileBytes + 1));
    }
    const QString tooLarge = QStringLiteral("larger than %1 bytes").arg(FormDefinition::kLargestFileBytes);
    const struct {
        QString path;
        QString error;
    } cases[] = {
        {zero, QStringLiteral("not a regular file")},
        {fifo, QStringLiteral("not a regular file")},
        {folder, QStringLiteral("not a regular file")},
        {large, tooLarge},
        {dir.filePath(QStringLiteral("missing.kfm")), QStringLiteral("No such file or directory")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString error;
        EXPECT_FALSE(loadWithin(c.path, &error));
        EXPECT_EQ(error, c.error);
    }
    // A file of the largest size is read.
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("form f\n");
        ASSERT_TRUE(file.resize(FormDefinition::kLargestFileBytes));
    }
    QString error;
    const auto form = loadWithin(large, &error);
    EXPECT_FALSE(form); // a form of zero bytes after its first line
    EXPECT_TRUE(error.startsWith(QStringLiteral("line 2: "))) << error.toStdString();
}

TEST(FormDefinition, TheProgramsStoredFormsParse)
{
    for (const char* name : {"frmindex", "frmconfig"}) {
        QString error;
        const auto form =
            FormDefinition::load(QStringLiteral(KESTRO_SOURCE_DIR "/forms/%1.kfm").arg(QLatin1String(name)), &error);
        ASSERT_TRUE(form) << error.toStdString();
        for (const auto& control : form->controls)
            for (const QString& key : control.properties.keys())
                EXPECT_TRUE(control.properties.read(key, QVariant()).has_value())
                    << name << " " << control.name.toStdString() << "." << key.toStdString();
    }
}

} // namespace

namespace {
// Damage of every kind (bytes flipped, lines cut, text cut short) gives a form or a
// message, never a crash.
TEST(FormDefinition, RandomDamageToAStoredFormIsReadSafely)
{
    QFile file(QStringLiteral(KESTRO_SOURCE_DIR "/forms/frmindex.kfm"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 300; ++round) {
        QByteArray damaged = original;
        for (int flips = 1 + next() % 8; flips > 0; --flips)
            damaged[int(next() % damaged.size())] = char(next() >> 16);
        damaged.truncate(int(next() % (damaged.size() + 1)));
        QString error;
        const auto form = FormDefinition::parse(damaged, &error);
        EXPECT_TRUE(form.has_value() || !error.isEmpty());
        if (form)
            (void)form->serialize();
    }
}
} // namespace

namespace {

QByteArray formWithPlace(const QString& numbers)
{
    return QStringLiteral("form f\ncontrol cmd_a ctlButton %1\nend\n").arg(numbers).toUtf8();
}

// Every number of a control line is checked against the bounds; a number out of
// range refuses the whole form, naming the line, so nothing is changed behind the
// user's back.
TEST(FormDefinition, ControlPlacesAndSizesOutOfRangeRefuseTheForm)
{
    const QString most = QString::number(FormDefinition::kLargestSizeTwips);
    const QString past = QString::number(FormDefinition::kLargestSizeTwips + 1);
    static_assert(FormDefinition::kLargestSizeTwips == FormDefinition::kFarthestPlaceTwips);
    const struct {
        QString numbers;
        QString error; // empty when the form is read
    } cases[] = {
        {"0 0 " + most + " " + most, ""},
        {"-" + most + " -" + most + " 0 0", ""},
        {most + " " + most + " 1935 375", ""},
        {"0 0 2000000000 375",
         "the width of control cmd_a must be a whole number of twips from 0 to " + most + ", not 2000000000"},
        {"0 0 " + past + " 375", "the width"},
        {"0 0 375 " + past, "the height"},
        {"0 0 -1 375", "the width"},
        {"2147483647 0 1935 375", "the left"},
        {"0 -2147483648 1935 375", "the top"},
        {"-" + past + " 0 1935 375", "the left"},
        {"0 0 99999999999999999999 375", "the width"},
        {"0 0 1e4 375", "the width"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.numbers.toStdString());
        QString error;
        const auto form = FormDefinition::parse(formWithPlace(c.numbers), &error);
        if (c.error.isEmpty()) {
            EXPECT_TRUE(form) << error.toStdString();
            continue;
        }
        EXPECT_FALSE(form);
        EXPECT_TRUE(error.startsWith(QStringLiteral("line 2: "))) << error.toStdString();
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
    }
}

QString pictureLine(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("  picstate1 = picture bitmap %1\n").arg(QString::fromLatin1(png.toBase64()));
}

// A picture may carry its drawing at twice the density after "@2x": it comes back
// with it, a line without it reads as before, and a second picture that is not
// twice the first's size leaves the value unreadable and kept as written.
TEST(FormDefinition, PicturesKeepTheirDrawingAtTwiceTheDensity)
{
    const QImage twice = checkerboard().scaled(10, 6);
    const Picture picture = Picture::fromImage(checkerboard()).withImageAt2x(twice);
    FormDefinition form;
    form.formName = QStringLiteral("f");
    form.controls.append({QStringLiteral("a"), QStringLiteral("B"), QRect(0, 0, 1, 1), {}});
    form.controls[0].properties.put(QStringLiteral("PicState1"), QVariant::fromValue(picture));
    QString error;
    const QByteArray text = form.serialize();
    EXPECT_TRUE(text.contains(" @2x ")) << text.constData();
    const auto again = FormDefinition::parse(text, &error);
    ASSERT_TRUE(again) << error.toStdString();
    const auto read = again->controls[0].properties.readPicture(QStringLiteral("picstate1"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->image(), checkerboard());
    EXPECT_EQ(read->imageAt2x(), twice);
    EXPECT_EQ(*read, picture);

    const QString plainLine = pictureLine(checkerboard());
    const auto plain = FormDefinition::parse(("form f\ncontrol a B 0 0 1 1\n" + plainLine + "end\n").toUtf8(), &error);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->controls[0].properties.readPicture(QStringLiteral("picstate1"))->hasImageAt2x());

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    checkerboard().save(&buffer, "PNG");
    const QString wrongLine = plainLine.trimmed() + QStringLiteral(" @2x ") + QString::fromLatin1(png.toBase64());
    const auto wrong =
        FormDefinition::parse(("form f\ncontrol a B 0 0 1 1\n  " + wrongLine + "\nend\n").toUtf8(), &error);
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->controls[0].properties.rawValue(QStringLiteral("picstate1")).metaType(),
              QMetaType::fromType<PropertyBag::Unreadable>());
    EXPECT_TRUE(wrong->serialize().contains(wrongLine.toUtf8()));
}

QByteArray pngOf(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// PNG data whose header reads but whose pixels do not decode: its first data
// chunk is damaged.
QByteArray damagedPng(const QImage& image)
{
    QByteArray png = pngOf(image);
    const qsizetype data = png.indexOf("IDAT") + 4;
    for (qsizetype i = data; i < data + 6; ++i)
        png[i] = char(png[i] ^ 0x5A);
    return png;
}

// A drawing at twice the density is drawn only on a screen at scale 2, so the
// parse checks it by the size its header gives: data that does not decode is
// kept as written, and left out when drawn (the picture's own pixels are drawn).
TEST(FormDefinition, ADrawingAtTwiceTheDensityThatDoesNotDecodeIsLeftOutWhenDrawn)
{
    const QImage once = checkerboard();
    const QByteArray damaged = damagedPng(once.scaled(10, 6));
    const QString line =
        pictureLine(once).trimmed() + QStringLiteral(" @2x ") + QString::fromLatin1(damaged.toBase64());
    QString error;
    const auto form = FormDefinition::parse(("form f\ncontrol a B 0 0 1 1\n  " + line + "\nend\n").toUtf8(), &error);
    ASSERT_TRUE(form) << error.toStdString();
    const auto picture = form->controls[0].properties.readPicture(QStringLiteral("picstate1"));
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->hasImageAt2x());
    EXPECT_TRUE(picture->imageAt2x().isNull());
    EXPECT_EQ(picture->imageForRatio(2), once);
    EXPECT_TRUE(form->serialize().contains(line.toUtf8())) << "written back as it was read";
}

// Every picture is decoded once to check it; a form about to be shown keeps those
// pixels for its first frame, any other keeps only the PNG data.
TEST(FormDefinition, OnlyAFormAboutToBeShownKeepsThePixelsItsCheckDecoded)
{
    const QByteArray text = ("form f\ncontrol a B 0 0 1 1\n" + pictureLine(checkerboard()) + "end\n").toUtf8();
    QString error;
    for (const auto keeping : {FormDefinition::DecodedPixels::Drop, FormDefinition::DecodedPixels::Keep}) {
        const auto form = FormDefinition::parse(text, &error, keeping);
        ASSERT_TRUE(form) << error.toStdString();
        const auto picture = form->controls[0].properties.readPicture(QStringLiteral("picstate1"));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->isPacked(), keeping == FormDefinition::DecodedPixels::Drop);
        EXPECT_EQ(picture->image(), checkerboard());
        EXPECT_EQ(form->serialize(), FormDefinition::parse(text, &error)->serialize());
    }
}

// Pictures of the keys a parse is given as decoded when drawn are checked by the
// size their header gives alone, whatever the form keeps: they come back as their
// PNG data, whose pixels, decoded when asked for, are the eager decode's. Data
// whose header reads but whose pixels do not decode is kept as written and gives
// no pixels; data without a header stays unreadable.
TEST(FormDefinition, PicturesDecodedWhenDrawnAreCheckedByTheirHeader)
{
    const QImage image = checkerboard();
    const struct {
        const char* name;
        QByteArray png;
        bool readable;
        bool decodes;
    } cases[] = {
        {"whole", pngOf(image), true, true},
        {"damaged pixels", damagedPng(image), true, false},
        {"no header", QByteArray("not a picture at all"), false, false},
    };
    for (const auto& c : cases) {
        const QString line = QStringLiteral("picstate2 = picture bitmap ") + QString::fromLatin1(c.png.toBase64());
        const QByteArray text = ("form f\ncontrol a B 0 0 1 1\n  " + line + "\nend\n").toUtf8();
        for (const auto keeping : {FormDefinition::DecodedPixels::Drop, FormDefinition::DecodedPixels::Keep}) {
            SCOPED_TRACE(std::string(c.name) + (keeping == FormDefinition::DecodedPixels::Keep ? ", kept" : ""));
            QString error;
            const auto form = FormDefinition::parse(text, &error, keeping, {QStringLiteral("PicState2")});
            ASSERT_TRUE(form) << error.toStdString();
            const auto& properties = form->controls[0].properties;
            EXPECT_TRUE(form->serialize().contains(line.toUtf8())) << "written back as it was read";
            if (!c.readable) {
                EXPECT_EQ(properties.rawValue(QStringLiteral("picstate2")).metaType(),
                          QMetaType::fromType<PropertyBag::Unreadable>());
                continue;
            }
            const auto picture = properties.readPicture(QStringLiteral("picstate2"));
            ASSERT_TRUE(picture);
            EXPECT_TRUE(picture->isPacked());
            EXPECT_FALSE(picture->isEmpty());
            EXPECT_EQ(picture->sizePixels(), image.size());
            EXPECT_EQ(picture->widthTwips(), Picture::fromImage(image).widthTwips());
            if (c.decodes)
                EXPECT_EQ(picture->image(), FormDefinition::parse(text, &error, keeping)
                                                ->controls[0]
                                                .properties.readPicture(QStringLiteral("picstate2"))
                                                ->image());
            else
                EXPECT_TRUE(picture->image().isNull());
        }
    }
}

// A few kilobytes of compressed picture must not become gigabytes: sizes are read
// from the picture's header first, and a picture past the bound refuses the form at
// its line, undecoded. A picture at the bound reads, and the pictures of a form
// reach its bound at two of them: one pixel more refuses the form.
TEST(FormDefinition, StoredPicturesPastTheBoundsRefuseTheFormUndecoded)
{
    const int side = 2048;
    static_assert(qint64(side) * side == FormDefinition::kMostPicturePixels);
    static_assert(2 * FormDefinition::kMostPicturePixels == FormDefinition::kMostFormPixels);
    QImage largest(side, side, QImage::Format_Mono);
    largest.fill(0);
    const QImage wider = largest.copy(0, 0, side + 1, side);
    QImage huge(5000, 5000, QImage::Format_Mono); // 25 M pixels, a few kilobytes as PNG
    huge.fill(0);
    QString error;
    const auto atBound = FormDefinition::parse(
        (QStringLiteral("form f\ncontrol a B 0 0 1 1\n") + pictureLine(largest) + QStringLiteral("end\n")).toUtf8(),
        &error, FormDefinition::DecodedPixels::Keep);
    ASSERT_TRUE(atBound) << error.toStdString();
    EXPECT_EQ(atBound->controls[0].properties.readPicture(QStringLiteral("picstate1"))->image().size(),
              QSize(side, side));

    for (const QImage& past : {wider, huge}) {
        for (const auto keeping : {FormDefinition::DecodedPixels::Drop, FormDefinition::DecodedPixels::Keep}) {
            EXPECT_FALSE(FormDefinition::parse(
                (QStringLiteral("form f\ncontrol a B 0 0 1 1\n") + pictureLine(past) + QStringLiteral("end\n"))
                    .toUtf8(),
                &error, keeping));
            EXPECT_EQ(error, QStringLiteral("line 3: picture of %1 x %2 pixels, more than %3")
                                 .arg(past.width())
                                 .arg(past.height())
                                 .arg(FormDefinition::kMostPicturePixels));
        }
    }
    // Checked by its header alone, as a face decoded when drawn is, it is refused the same.
    EXPECT_FALSE(FormDefinition::parse(
        (QStringLiteral("form f\ncontrol a B 0 0 1 1\n") + pictureLine(huge) + QStringLiteral("end\n")).toUtf8(),
        &error, FormDefinition::DecodedPixels::Drop, {QStringLiteral("picstate1")}));
    EXPECT_TRUE(error.startsWith(QStringLiteral("line 3: picture of 5000 x 5000 pixels"))) << error.toStdString();

    QString text = QStringLiteral("form f\n");
    for (int n = 0; n < 3; ++n)
        text += QStringLiteral("control c%1 B 0 0 1 1\n").arg(n)
                + pictureLine(n < 2 ? largest : QImage(1, 1, QImage::Format_RGB32)) + QStringLiteral("end\n");
    EXPECT_FALSE(FormDefinition::parse(text.toUtf8(), &error));
    EXPECT_EQ(error,
              QStringLiteral("line 9: the form's pictures pass %1 pixels in all").arg(FormDefinition::kMostFormPixels));
}

// A text is what a button shows, a few hundred characters at most: one past the
// bound refuses the form at its line, whether it is told by its bytes (before
// anything is decoded) or by its characters. Escapes and characters of several
// bytes count as one character each, so what is written reads back.
TEST(FormDefinition, TextsPastTheBoundRefuseTheForm)
{
    const qsizetype most = FormDefinition::kLongestText;
    const struct {
        QString text;
        bool reads;
    } cases[] = {
        {QString(most, QLatin1Char('x')), true},
        {QString(most, QLatin1Char('"')), true}, // escaped, two bytes each
        {QString(most, QChar(0x20AC)), true},    // three bytes each
        {QString(most + 1, QLatin1Char('x')), false},
        {QString(most + 1, QChar(0x20AC)), false},
        {QString(40 * most, QLatin1Char('x')), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        FormDefinition form;
        form.formName = QStringLiteral("f");
        FormDefinition::Control control{QStringLiteral("a"), QStringLiteral("B"), QRect(0, 0, 1, 1), {}};
        control.properties.put(QStringLiteral("caption"), c.text);
        form.controls.append(control);
        QString error;
        const auto read = FormDefinition::parse(form.serialize(), &error);
        EXPECT_EQ(bool(read), c.reads) << error.toStdString();
        if (read) {
            EXPECT_EQ(read->controls[0].properties.readText(QStringLiteral("caption"), {}), c.text);
        } else {
            EXPECT_EQ(error, QStringLiteral("line 4: a text of more than %1 characters").arg(most));
        }
    }
    // So is a font's family name, or any other value, of more than that many bytes.
    QString error;
    EXPECT_FALSE(FormDefinition::parse(QStringLiteral("form f\ncontrol a B 0 0 1 1\n  font = font \"%1\" 8\nend\n")
                                           .arg(QString(most, QLatin1Char('F')))
                                           .toUtf8(),
                                       &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("line 3: a font value of more than"))) << error.toStdString();
}

namespace {

QString controlLines(int count, const QString& size = QStringLiteral("15 15"))
{
    QString text;
    for (int n = 0; n < count; ++n)
        text += QStringLiteral("control c%1 B 0 0 %2\nend\n").arg(n).arg(size);
    return text;
}

} // namespace

// A window shows tens of controls: a form of more than kMostControls is refused
// at the first control past the bound, and so is a control of more than
// kMostProperties properties. Names are checked against all earlier ones,
// without regard to case, through a set (a form of the most controls reads at
// once, where each name used to be compared with every earlier one).
TEST(FormDefinition, ControlsPastTheBoundsAndDuplicateNamesRefuseTheForm)
{
    const int most = FormDefinition::kMostControls;
    QString error;
    const auto full = FormDefinition::parse(("form f\n" + controlLines(most)).toUtf8(), &error);
    ASSERT_TRUE(full) << error.toStdString();
    EXPECT_EQ(full->controls.size(), most);

    const struct {
        QString text;
        QString error;
    } cases[] = {
        {"form f\n" + controlLines(most + 1),
         QStringLiteral("line %1: the form has more than %2 controls").arg(2 + 2 * most).arg(most)},
        {"form f\n" + controlLines(3) + "control C1 B 0 0 1 1\nend\n", "line 8: control C1 is defined twice"},
    };
    for (const auto& c : cases) {
        const auto form = FormDefinition::parse(c.text.toUtf8(), &error);
        EXPECT_EQ(!form, !c.error.isEmpty());
        if (!c.error.isEmpty()) {
            EXPECT_EQ(error, c.error);
        }
    }
    QString properties = "form f\ncontrol a B 0 0 1 1\n";
    for (int n = 0; n <= FormDefinition::kMostProperties; ++n)
        properties += QStringLiteral("  k%1 = int %1\n").arg(n);
    EXPECT_FALSE(FormDefinition::parse((properties + "end\n").toUtf8(), &error));
    EXPECT_EQ(error, QStringLiteral("line %1: control a has more than %2 properties")
                         .arg(3 + FormDefinition::kMostProperties)
                         .arg(FormDefinition::kMostProperties));
}

// Every button keeps three faces at its size, so the controls of a form may cover
// at most 1024 x 1024 pixels at 96 dpi in all: one control of the largest size
// reads, a second one (a few bytes more) refuses the form at its line.
TEST(FormDefinition, ControlsCoveringMoreThanTheBoundRefuseTheForm)
{
    static_assert(qint64(FormDefinition::kLargestSizeTwips / 15) * (FormDefinition::kLargestSizeTwips / 15)
                  == FormDefinition::kMostControlAreaPixels);
    const QString largest = QStringLiteral("%1 %1").arg(FormDefinition::kLargestSizeTwips);
    const QString half = QStringLiteral("%1 %1").arg(FormDefinition::kLargestSizeTwips / 2);
    QString error;
    EXPECT_TRUE(FormDefinition::parse(("form f\n" + controlLines(1, largest)).toUtf8(), &error)) << error.toStdString();
    EXPECT_TRUE(FormDefinition::parse(("form f\n" + controlLines(4, half)).toUtf8(), &error)) << error.toStdString();
    EXPECT_FALSE(FormDefinition::parse(("form f\n" + controlLines(2, largest)).toUtf8(), &error));
    EXPECT_EQ(error, QStringLiteral("line 4: the form's controls cover more than %1 pixels in all")
                         .arg(FormDefinition::kMostControlAreaPixels));
    EXPECT_FALSE(FormDefinition::parse(("form f\n" + controlLines(5, half)).toUtf8(), &error));
    EXPECT_TRUE(error.startsWith("line 10: ")) << error.toStdString();
}

namespace {

QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    out += QByteArray(type, 4) + data + QByteArray(4, '\0');
    const auto* typeAndData = reinterpret_cast<const Bytef*>(out.constData() + 4);
    qToBigEndian(quint32(crc32(0, typeAndData, uInt(data.size() + 4))), out.data() + 8 + data.size());
    return out;
}

// A 16 x 16 RGB picture whose compressed rows inflate to extra bytes more.
QByteArray pngRunningOn(qsizetype extra)
{
    QByteArray header(13, '\0');
    qToBigEndian(quint32(16), header.data());
    qToBigEndian(quint32(16), header.data() + 4);
    header[8] = 8;
    header[9] = 2;
    const QByteArray rows(16 * (1 + 16 * 3) + extra, '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", qCompress(rows, 9).mid(4))
           + pngChunk("IEND", {});
}

} // namespace

// A picture whose compressed rows run on past their end (here by 32 MiB, in 32
// kilobytes of form) is kept unreadable, as written, without being decoded; one
// checked by its header alone (a face decoded when drawn, a drawing at twice the
// density) is left out when drawn. The same picture ending with its rows reads.
TEST(FormDefinition, APictureWhoseStreamRunsOnIsNotDecoded)
{
    const QString good = QString::fromLatin1(pngRunningOn(0).toBase64());
    const QString runsOn = QString::fromLatin1(pngRunningOn(32 * 1024 * 1024).toBase64());
    const QByteArray text = QStringLiteral("form f\ncontrol a B 0 0 1 1\n  picstate1 = picture bitmap %1\n"
                                           "  picstate2 = picture bitmap %2\n  picstate3 = picture bitmap %2\nend\n")
                                .arg(good, runsOn)
                                .toUtf8();
    QString error;
    const auto form =
        FormDefinition::parse(text, &error, FormDefinition::DecodedPixels::Drop, {QStringLiteral("picstate3")});
    ASSERT_TRUE(form) << error.toStdString();
    const PropertyBag& bag = form->controls[0].properties;
    ASSERT_TRUE(bag.readPicture("picstate1"));
    EXPECT_EQ(bag.readPicture("picstate1")->image().size(), QSize(16, 16));
    EXPECT_EQ(bag.rawValue("picstate2").metaType(), QMetaType::fromType<PropertyBag::Unreadable>());
    const std::optional<Picture> whenDrawn = bag.readPicture("picstate3");
    ASSERT_TRUE(whenDrawn);
    EXPECT_TRUE(whenDrawn->image().isNull());
    EXPECT_TRUE(form->serialize().contains(runsOn.toUtf8())) << "kept as written";
}

// A text past the bound is refused by its bytes, before it is decoded: a caption
// of 24 MB (a QString of 48 MB once decoded) is refused within a heap bound of
// 16 MB beyond what the process holds. Checked in a child process whose heap is
// bounded to that.
TEST(FormDefinition, AHugeTextIsRefusedWithoutDecodingIt)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SUCCEED() << "unavailable under AddressSanitizer, whose allocator reserves the heap bound up front";
    return;
#else
    const qsizetype size = 24 * 1024 * 1024;
    QByteArray text = "form f\ncontrol a B 0 0 1 1\n  caption = text \"";
    text += QByteArray(size, 'x');
    text += "\"\nend\n";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit bound{};
        getrlimit(RLIMIT_DATA, &bound);
        bound.rlim_cur = rlim_t(dataBytes() + 16 * 1024 * 1024);
        setrlimit(RLIMIT_DATA, &bound);
        QString error;
        const auto form = FormDefinition::parse(text, &error);
        _exit(!form && error.startsWith(QStringLiteral("line 3: a text of more than")) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the parse read the text or ran out of its bound";
#endif
}

// The conversion to pixels holds any number, even with a factor below one twip
// a pixel, where twips become more pixels than an int holds.
TEST(Screen, TwipsToPixelsNeverOverflows)
{
    platform::setTwipsPerPixelForTesting(0.5, 0.5);
    const int most = std::numeric_limits<int>::max();
    const int least = std::numeric_limits<int>::min();
    EXPECT_EQ(platform::pixelsFromTwipsX(most), most);
    EXPECT_EQ(platform::pixelsFromTwipsY(least), least);
    EXPECT_EQ(platform::pixelsFromTwipsX(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(platform::pixelsFromTwipsX(-std::numeric_limits<double>::infinity()), least);

    const QRect widest(QPoint(least, least), QPoint(most, most)); // its width() overflows
    for (const QRect& place : {widest, QRect(most - 10, 0, 10, 10), QRect(0, 0, most, most)}) {
        const QRect pixels = platform::pixelsFromTwips(place);
        EXPECT_GE(pixels.width(), 0);
        EXPECT_GE(int64_t(pixels.left()) + pixels.width() - 1, int64_t(pixels.left()) - 1);
        EXPECT_LE(int64_t(pixels.left()) + pixels.width() - 1, most);
    }
    platform::setTwipsPerPixelForTesting(15, 15);
    EXPECT_EQ(platform::pixelsFromTwips(QRect(15, 30, 150, 300)), QRect(1, 2, 10, 20));
    EXPECT_EQ(platform::pixelsFromTwips(QRect(22, 37, 1935, 375)), QRect(1, 2, 129, 25));
    platform::setTwipsPerPixelForTesting(0, 0);
}

} // namespace

// A window is moved, and shrunk where it must be, into the screen's free area with
// its frame: a window of 760 x 640 on a screen at scale 2 of 1280 x 900 pixels.
TEST(Screen, FitsAWindowAndItsFrameIntoTheArea)
{
    const QRect area(0, 0, 640, 450);
    const QMargins frame(5, 30, 5, 5);
    const struct {
        QRect window;
        QRect fitted;
    } cases[] = {
        {QRect(100, 100, 300, 200), QRect(100, 100, 300, 200)}, // already inside
        {QRect(-60, -70, 760, 640), QRect(5, 30, 630, 415)},    // too large: shrunk to the area less the frame
        {QRect(500, 400, 300, 200), QRect(335, 245, 300, 200)}, // past the far edges: moved back
        {QRect(0, 0, 300, 200), QRect(5, 30, 300, 200)},        // its title bar stays on the screen
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::fitWithin(c.window, area, frame), c.fitted) << c.window.x() << "," << c.window.y();
    EXPECT_EQ(platform::fitWithin(QRect(1, 2, 3, 4), QRect()), QRect(1, 2, 3, 4)) << "no screen: left alone";
}
