// kestro-theme: lists, packs and unpacks theme files (.qdl).
//
// The tool keeps a parser of its own: pack's arguments are an ordered list in
// which each --corners applies to the images after it, an order that a parser
// of named options does not keep.

#include "skin/ThemeFileWriter.h"
#include "skin/basGeneral.h"

#include "platform/forms/PngFile.h"
#include "platform/os/EscapedText.h"
#include "platform/os/SafeFile.h"

#include <QBuffer>
#include "core/language/Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char* const kUsage = QT_TRANSLATE_NOOP(
    "kestro-theme", "usage:\n"
                    "  kestro-theme list FILE\n"
                    "      Reads FILE as the program does and prints one line per picture:\n"
                    "      index corner_height corner_width width height (pixels), followed by\n"
                    "      \"@2x\" when the picture is also drawn at twice the density.\n"
                    "  kestro-theme pack OUTPUT --corners HEIGHT,WIDTH IMAGE... [--corners HEIGHT,WIDTH IMAGE...]\n"
                    "      Writes a theme file of the images, each with the corner sizes (pixels) of the\n"
                    "      --corners (or -c) before it: height 1 to 255, width 0 to 255. Three images in a\n"
                    "      row make one button style: normal, hover, pressed. Pixels that are less than\n"
                    "      half opaque become the key colour magenta. An image NAME.EXT with a file\n"
                    "      NAME@2x.EXT beside it, twice its width and height, gets that file as its\n"
                    "      drawing for screens at scale 2. The theme is read back as the\n"
                    "      program reads it before OUTPUT is replaced; a theme that would not read\n"
                    "      leaves OUTPUT as it was.\n"
                    "  kestro-theme unpack [--force] FILE FOLDER\n"
                    "      Writes every picture of FILE as FOLDER/NNN.png (and its drawing at twice\n"
                    "      the density as FOLDER/NNN@2x.png) and prints\n"
                    "      index corner_height corner_width file. Nothing is written when FILE cannot\n"
                    "      be read. An existing file in FOLDER is replaced only with --force;\n"
                    "      symbolic links there are replaced, never written through.\n"
                    "  kestro-theme --help\n"
                    "      Prints this text.\n"
                    "An argument \"--\" ends the options: what follows is a file name even when it\n"
                    "starts with \"-\".\n");

// The tool's texts go through Qt's translation system, in the language Kestro's
// settings name, else the system's.
QString say(const char* source)
{
    return QCoreApplication::translate("kestro-theme", source);
}

void printLine(FILE* stream, const QString& text)
{
    std::fprintf(stream, "%s\n", qPrintable(platform::escapedLine(text)));
}

int fail(const QString& text)
{
    printLine(stderr, QStringLiteral("kestro-theme: ") + text);
    return kExitFailed;
}

int usageError(const QString& text)
{
    printLine(stderr, QStringLiteral("kestro-theme: ") + text);
    printLine(stderr, say(QT_TRANSLATE_NOOP("kestro-theme", "Try 'kestro-theme --help' for more information.")));
    return kExitUsage;
}

// The arguments of a command: its options (those it knows) and its operands.
struct Arguments {
    QStringList operands;
    bool force = false;
    QString unknownOption;
};

bool isOption(const QString& argument)
{
    return argument.size() > 1 && argument.startsWith(QLatin1Char('-'));
}

// Whether anything (a file, a folder, a symbolic link, even a dangling one)
// stands at path.
bool somethingAt(const QString& path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// Reads a theme as the program does. The program takes a file without pictures
// (a missing one, any other file) for no theme at all; here it is an error.
int readTheme(const QString& path, QVector<platform::Picture>& pictures)
{
    if (!QFileInfo::exists(path))
        return fail(say(QT_TRANSLATE_NOOP("kestro-theme", "%1: no such file")).arg(path));
    if (const auto error = basGeneral::LoadThemeFile(path, pictures))
        return fail(QStringLiteral("%1: %2").arg(path, error->description()));
    if (pictures.size() <= 1)
        return fail(say(QT_TRANSLATE_NOOP("kestro-theme", "%1: not a theme file: it holds no pictures")).arg(path));
    return kExitOk;
}

QString pictureLine(qsizetype n)
{
    return QStringLiteral("%1 %2 %3")
        .arg(n)
        .arg(basGeneral::ThemeCornerHeights[size_t(n)])
        .arg(basGeneral::ThemeCornerWidths[size_t(n)]);
}

int list(const QString& path)
{
    QVector<platform::Picture> pictures;
    const int status = readTheme(path, pictures);
    // What was read before an error is listed too: it shows where the file breaks.
    for (qsizetype n = 1; n < pictures.size(); ++n) {
        if (!pictures[n].isBitmap())
            continue;
        printLine(stdout, QStringLiteral("%1 %2 %3%4")
                              .arg(pictureLine(n))
                              .arg(pictures[n].image().width())
                              .arg(pictures[n].image().height())
                              .arg(pictures[n].hasImageAt2x() ? QStringLiteral(" @2x") : QString()));
    }
    return status;
}

QString outputName(qsizetype n, const QString& suffix = QString())
{
    return QStringLiteral("%1%2.png").arg(n, 3, 10, QLatin1Char('0')).arg(suffix);
}

// The files unpack writes for picture n: its own, and its drawing at twice the
// density where it has one.
QStringList outputNames(const platform::Picture& picture, qsizetype n)
{
    QStringList names{outputName(n)};
    if (picture.hasImageAt2x())
        names << outputName(n, QStringLiteral("@2x"));
    return names;
}

// Writes bytes to a new file at path. O_EXCL with O_CREAT refuses any name that
// exists, a symbolic link included, so nothing outside the folder is touched.
bool writeNewFile(const QString& path, const QByteArray& bytes, QString* error)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC));
            ::close(fd);
            ::unlink(QFile::encodeName(path).constData());
            return false;
        }
        written += n;
    }
    if (::close(fd) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(QFile::encodeName(path).constData());
        return false;
    }
    return true;
}

// Replaces whatever file stands at path. A symbolic link is removed first, so
// the new file never lands where the link points; a file is replaced through
// the safe writer, so a failed write leaves it whole.
bool replaceFile(const QString& path, const QByteArray& bytes, QString* error)
{
    const QFileInfo existing(path);
    if (existing.isSymLink()) {
        if (::unlink(QFile::encodeName(path).constData()) != 0) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
    } else if (existing.isFile()) {
        const platform::SaveResult saved = platform::saveFileSafely(path, bytes);
        *error = saved.reason;
        return saved.ok;
    }
    return writeNewFile(path, bytes, error);
}

int unpack(const QString& path, const QString& folder, bool force)
{
    QVector<platform::Picture> pictures;
    if (const int status = readTheme(path, pictures); status != kExitOk)
        return status;
    const QDir target(folder);
    // Every name is checked before anything is written, so a refusal leaves the
    // folder as it was.
    for (qsizetype n = 1; n < pictures.size(); ++n) {
        for (const QString& name : outputNames(pictures[n], n)) {
            const QString file = target.filePath(name);
            if (!force && somethingAt(file))
                return fail(say(QT_TRANSLATE_NOOP("kestro-theme", "%1 exists; pass --force to replace it")).arg(file));
            if (QFileInfo(file).isDir() && !QFileInfo(file).isSymLink())
                return fail(say(QT_TRANSLATE_NOOP("kestro-theme", "%1 is a folder")).arg(file));
        }
    }
    if (!QDir().mkpath(folder))
        return fail(say(QT_TRANSLATE_NOOP("kestro-theme", "cannot make the folder %1")).arg(folder));
    for (qsizetype n = 1; n < pictures.size(); ++n) {
        const QStringList names = outputNames(pictures[n], n);
        for (const QString& name : names) {
            const QString file = target.filePath(name);
            QString error;
            const QByteArray png =
                platform::writePng(name == names.first() ? pictures[n].image() : pictures[n].imageAt2x());
            if (png.isEmpty() || !(force ? replaceFile(file, png, &error) : writeNewFile(file, png, &error)))
                return fail(say(QT_TRANSLATE_NOOP("kestro-theme", "cannot write %1: %2")).arg(file, error));
        }
        printLine(stdout, QStringLiteral("%1 %2").arg(pictureLine(n), target.filePath(names.first())));
    }
    return kExitOk;
}

// Opaque pixels as they are, the rest as the key colour.
QImage keyedImage(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            line[x] = qAlpha(line[x]) < 128 ? qRgb(255, 0, 255) : (line[x] | 0xFF000000u);
    }
    return argb.convertToFormat(QImage::Format_RGB32);
}

// The name of an image's drawing at twice the density: "@2x" before the
// extension, as Qt names it.
QString nameAt2x(const QString& path)
{
    const QFileInfo image(path);
    const QString suffix = image.suffix();
    const QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    return suffix.isEmpty() ? base + QStringLiteral("@2x") : base + QStringLiteral("@2x.") + suffix;
}

bool parseCorners(const QString& text, int& height, int& width)
{
    const QStringList parts = text.split(QLatin1Char(','));
    bool heightOk = false, widthOk = false;
    if (parts.size() == 2) {
        height = parts[0].trimmed().toInt(&heightOk);
        width = parts[1].trimmed().toInt(&widthOk);
    }
    return heightOk && widthOk;
}

// The pixels a theme's pictures may take, counted as images are read.
struct PixelBound {
    int64_t total = 0;
};

// Checks an image for a theme by its header alone: one past the bounds of a picture
// or of the whole theme is refused, and so is a PNG whose compressed rows run on past
// their end. Nothing is decoded here.
// The bytes of an image file, read whole: only a regular file, of at most the
// largest theme file (a device or a FIFO is refused at once).
std::optional<QByteArray> imageBytes(const QString& path, QString* failure)
{
    platform::ReadResult file = platform::readFileSafely(path, qsizetype(basGeneral::kLargestThemeFile));
    if (!file) {
        *failure = say(QT_TRANSLATE_NOOP("kestro-theme", "%1: cannot be read: %2")).arg(path, file.reason);
        return std::nullopt;
    }
    return std::move(file.bytes);
}

// The bytes of an image file whose header is within the bounds; nothing otherwise.
// The bytes are kept for the decoding: what is decoded is what was checked, even
// should the file change in between.
std::optional<QByteArray> checkedImage(const QString& path, PixelBound& bound, QString* failure)
{
    std::optional<QByteArray> bytes = imageBytes(path, failure);
    if (!bytes)
        return std::nullopt;
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid()) {
        *failure = say(QT_TRANSLATE_NOOP("kestro-theme", "%1: not a readable image")).arg(path);
        return std::nullopt;
    }
    const int64_t pixels = int64_t(size.width()) * size.height();
    if (pixels > basGeneral::kMostPicturePixels) {
        *failure = say(QT_TRANSLATE_NOOP("kestro-theme", "%1: %2 x %3 pixels, more than the %4 a picture may have"))
                       .arg(path)
                       .arg(size.width())
                       .arg(size.height())
                       .arg(basGeneral::kMostPicturePixels);
        return std::nullopt;
    }
    bound.total += pixels;
    if (bound.total > basGeneral::kMostThemePixels) {
        *failure =
            say(QT_TRANSLATE_NOOP("kestro-theme", "%1 takes the theme past %2 pixels in all; nothing was written"))
                .arg(path)
                .arg(basGeneral::kMostThemePixels);
        return std::nullopt;
    }
    if (reader.format() == "png") {
        if (!platform::pngStreamEndsWithRows(*bytes)) {
            *failure = say(QT_TRANSLATE_NOOP("kestro-theme",
                                             "%1: the picture's compressed rows do not end where its rows end"))
                           .arg(path);
            return std::nullopt;
        }
    }
    return bytes;
}

// Decodes the bytes of an image checkedImage passed (read from path).
bool decodeImage(const QString& path, QByteArray bytes, QImage* image, QString* failure)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.read(image) || image->isNull()) {
        *failure =
            say(QT_TRANSLATE_NOOP("kestro-theme", "%1: not a readable image (%2)")).arg(path, reader.errorString());
        return false;
    }
    return true;
}

// One image of pack's arguments: its file, its drawing at twice the density when
// there is one beside it, and the corners given before it.
struct PackedImage {
    QString path;
    QByteArray bytes;
    QString pathAt2x;
    QByteArray bytesAt2x;
    int cornerHeight = 0;
    int cornerWidth = 0;
};

// The images pack's arguments name, each read once and checked by its header; a
// usage error as its message, a refused image as failure. Every header is checked
// before any image is decoded, so a bound passed by the last image costs no decoding
// at all; what waits meanwhile is the files' compressed bytes.
std::optional<QVector<PackedImage>> packImages(const QStringList& arguments, QString* usage, QString* failure)
{
    QVector<PackedImage> images;
    PixelBound bound;
    bool haveCorners = false, operandsOnly = false;
    int cornerHeight = 0, cornerWidth = 0;
    for (qsizetype k = 0; k < arguments.size(); ++k) {
        const QString& argument = arguments[k];
        if (!operandsOnly && argument == QLatin1String("--")) {
            operandsOnly = true;
            continue;
        }
        if (!operandsOnly && (argument == QLatin1String("--corners") || argument == QLatin1String("-c"))) {
            if (k + 1 >= arguments.size() || !parseCorners(arguments[k + 1], cornerHeight, cornerWidth)) {
                *usage = say(QT_TRANSLATE_NOOP("kestro-theme", "--corners needs HEIGHT,WIDTH"));
                return std::nullopt;
            }
            haveCorners = true;
            ++k;
            continue;
        }
        if (!operandsOnly && isOption(argument)) {
            *usage = say(QT_TRANSLATE_NOOP("kestro-theme", "unknown option '%1'")).arg(argument);
            return std::nullopt;
        }
        if (!haveCorners) {
            *usage = say(QT_TRANSLATE_NOOP("kestro-theme", "--corners HEIGHT,WIDTH must come before the first image"));
            return std::nullopt;
        }
        std::optional<QByteArray> bytes = checkedImage(argument, bound, failure);
        if (!bytes)
            return std::nullopt;
        PackedImage image{argument, std::move(*bytes), {}, {}, cornerHeight, cornerWidth};
        const QString twiceName = nameAt2x(argument);
        if (QFileInfo(twiceName).isFile()) {
            std::optional<QByteArray> twice = checkedImage(twiceName, bound, failure);
            if (!twice)
                return std::nullopt;
            image.pathAt2x = twiceName;
            image.bytesAt2x = std::move(*twice);
        }
        images.append(image);
    }
    if (images.isEmpty()) {
        *usage = say(QT_TRANSLATE_NOOP("kestro-theme", "pack needs at least one image"));
        return std::nullopt;
    }
    return images;
}

// The records of pack's arguments, in order; a usage error as its message.
std::optional<QVector<skin::ThemeRecord>> packRecords(const QStringList& arguments, QString* usage, QString* failure)
{
    const std::optional<QVector<PackedImage>> images = packImages(arguments, usage, failure);
    if (!images)
        return std::nullopt;
    QVector<skin::ThemeRecord> records;
    for (const PackedImage& packed : *images) {
        QImage image;
        if (!decodeImage(packed.path, packed.bytes, &image, failure))
            return std::nullopt;
        skin::ThemeRecord record{keyedImage(image), packed.cornerHeight, packed.cornerWidth, {}};
        if (!packed.pathAt2x.isEmpty()) {
            QImage twice;
            if (!decodeImage(packed.pathAt2x, packed.bytesAt2x, &twice, failure))
                return std::nullopt;
            record.imageAt2x = keyedImage(twice);
        }
        records.append(record);
    }
    return records;
}

int pack(const QString& output, const QStringList& arguments)
{
    QString usage, failure;
    const std::optional<QVector<skin::ThemeRecord>> records = packRecords(arguments, &usage, &failure);
    if (!records)
        return usage.isEmpty() ? fail(failure) : usageError(usage);

    QString error;
    const std::optional<QByteArray> bytes = skin::packThemeFile(*records, &error);
    if (!bytes)
        return fail(error);
    // Read it back as the program will, before the old file is touched.
    QVector<platform::Picture> pictures;
    if (const auto readError = basGeneral::ReadThemeContents(*bytes, pictures))
        return fail(say(QT_TRANSLATE_NOOP("kestro-theme", "%1 would not read back: %2; it is left as it was"))
                        .arg(output, readError->description()));
    bool readsAsWritten = pictures.size() == records->size() + 1;
    for (qsizetype n = 0; readsAsWritten && n < records->size(); ++n)
        readsAsWritten = pictures[n + 1].hasImageAt2x() == !(*records)[n].imageAt2x.isNull();
    if (!readsAsWritten)
        return fail(say(QT_TRANSLATE_NOOP("kestro-theme", "%1 would not read back as written; it is left as it was"))
                        .arg(output));

    if (const platform::SaveResult saved = platform::saveFileSafely(output, *bytes); !saved)
        return fail(saved.reason);
    printLine(stdout, say(QT_TRANSLATE_NOOP("kestro-theme", "%1: %2 pictures")).arg(output).arg(records->size()));
    return kExitOk;
}

// Splits a command's arguments into operands and the one option it may know
// (--force, for unpack).
Arguments commandArguments(const QStringList& arguments, bool takesForce)
{
    Arguments result;
    bool operandsOnly = false;
    for (const QString& argument : arguments) {
        if (operandsOnly || !isOption(argument))
            result.operands << argument;
        else if (argument == QLatin1String("--"))
            operandsOnly = true;
        else if (takesForce && argument == QLatin1String("--force"))
            result.force = true;
        else if (result.unknownOption.isEmpty())
            result.unknownOption = argument;
    }
    return result;
}

bool asksForHelp(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--"))
            return false;
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return true;
    }
    return false;
}

int run(const QStringList& arguments)
{
    if (asksForHelp(arguments)) {
        std::fputs(say(kUsage).toLocal8Bit().constData(), stdout);
        return kExitOk;
    }
    const QString command = arguments.value(0);
    if (command.isEmpty())
        return usageError(say(QT_TRANSLATE_NOOP("kestro-theme", "no command given")));
    if (isOption(command))
        return usageError(say(QT_TRANSLATE_NOOP("kestro-theme", "unknown option '%1'")).arg(command));
    const QStringList rest = arguments.mid(1);
    if (command == QLatin1String("pack")) {
        if (rest.isEmpty() || isOption(rest[0]))
            return usageError(say(QT_TRANSLATE_NOOP("kestro-theme", "pack needs OUTPUT first")));
        return pack(rest[0], rest.mid(1));
    }
    if (command != QLatin1String("list") && command != QLatin1String("unpack"))
        return usageError(say(QT_TRANSLATE_NOOP("kestro-theme", "unknown command '%1'")).arg(command));
    const bool isUnpack = command == QLatin1String("unpack");
    const Arguments parsed = commandArguments(rest, isUnpack);
    if (!parsed.unknownOption.isEmpty())
        return usageError(say(QT_TRANSLATE_NOOP("kestro-theme", "unknown option '%1'")).arg(parsed.unknownOption));
    if (parsed.operands.size() != (isUnpack ? 2 : 1))
        return usageError(isUnpack ? say(QT_TRANSLATE_NOOP("kestro-theme", "unpack needs FILE and FOLDER"))
                                   : say(QT_TRANSLATE_NOOP("kestro-theme", "list needs FILE")));
    return isUnpack ? unpack(parsed.operands[0], parsed.operands[1], parsed.force) : list(parsed.operands[0]);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    Language::use(Language::chosenKey());
    return run(application.arguments().mid(1));
}
