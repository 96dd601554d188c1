// kestro-theme: lists, packs and unpacks theme files (.qdl).

#include "skin/ThemeFileWriter.h"
#include "skin/basGeneral.h"

#include "platform/forms/MessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <cstdio>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    "usage:\n"
    "  kestro-theme list FILE\n"
    "      Reads FILE as the program does and prints one line per picture:\n"
    "      index corner_height corner_width width height (pixels).\n"
    "  kestro-theme pack OUTPUT --corners HEIGHT,WIDTH IMAGE... [--corners HEIGHT,WIDTH IMAGE...]\n"
    "      Writes a theme file of the images, each with the corner sizes (pixels) of the\n"
    "      --corners (or -c) before it: height 1 to 255, width 0 to 255. Three images in a\n"
    "      row make one button style: normal, hover, pressed. Pixels that are less than\n"
    "      half opaque become the key colour magenta.\n"
    "  kestro-theme unpack FILE FOLDER\n"
    "      Writes every picture of FILE as FOLDER/NNN.png and prints\n"
    "      index corner_height corner_width file.\n";

void printLine(FILE* stream, const QString& text) { std::fprintf(stream, "%s\n", qPrintable(text)); }

// The reader's messages go to standard error, so the tool needs no display.
class PrintingMessageBox : public platform::MessageBox {
public:
    void show(QWidget*, const QString&, const QString& text, Icon) override
    {
        QString oneLine = text;
        oneLine.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        printLine(stderr, QStringLiteral("kestro-theme: ") + oneLine);
        ++shown;
    }
    int shown = 0;
};

int usage()
{
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

bool loadTheme(const QString& path, QVector<platform::Picture>& pictures, PrintingMessageBox& messages)
{
    if (!QFileInfo(path).isFile()) {
        printLine(stderr, QStringLiteral("kestro-theme: %1: no such file").arg(path));
        return false;
    }
    basGeneral::LoadThemeFile(path, pictures);
    return messages.shown == 0;
}

int list(const QString& path, PrintingMessageBox& messages)
{
    QVector<platform::Picture> pictures;
    const bool clean = loadTheme(path, pictures, messages);
    for (qsizetype n = 1; n < pictures.size(); ++n) {
        if (!pictures[n].isBitmap())
            continue;
        printLine(stdout, QStringLiteral("%1 %2 %3 %4 %5")
                              .arg(n)
                              .arg(basGeneral::ThemeCornerHeights[size_t(n)])
                              .arg(basGeneral::ThemeCornerWidths[size_t(n)])
                              .arg(pictures[n].image().width())
                              .arg(pictures[n].image().height()));
    }
    return clean ? kExitOk : kExitFailed;
}

int unpack(const QString& path, const QString& folder, PrintingMessageBox& messages)
{
    QVector<platform::Picture> pictures;
    const bool clean = loadTheme(path, pictures, messages);
    if (!QDir().mkpath(folder)) {
        printLine(stderr, QStringLiteral("kestro-theme: cannot make the folder %1").arg(folder));
        return kExitFailed;
    }
    for (qsizetype n = 1; n < pictures.size(); ++n) {
        if (!pictures[n].isBitmap())
            continue;
        const QString file = QDir(folder).filePath(QStringLiteral("%1.png").arg(n, 3, 10, QLatin1Char('0')));
        if (!pictures[n].image().save(file, "PNG")) {
            printLine(stderr, QStringLiteral("kestro-theme: cannot write %1").arg(file));
            return kExitFailed;
        }
        printLine(stdout, QStringLiteral("%1 %2 %3 %4")
                              .arg(n)
                              .arg(basGeneral::ThemeCornerHeights[size_t(n)])
                              .arg(basGeneral::ThemeCornerWidths[size_t(n)])
                              .arg(file));
    }
    return clean ? kExitOk : kExitFailed;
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

int pack(const QString& output, const QStringList& arguments, PrintingMessageBox& messages)
{
    QVector<skin::ThemeRecord> records;
    bool haveCorners = false;
    int cornerHeight = 0, cornerWidth = 0;
    for (qsizetype k = 0; k < arguments.size(); ++k) {
        const QString& argument = arguments[k];
        if (argument == QLatin1String("--corners") || argument == QLatin1String("-c")) {
            if (k + 1 >= arguments.size() || !parseCorners(arguments[k + 1], cornerHeight, cornerWidth))
                return usage();
            haveCorners = true;
            ++k;
            continue;
        }
        if (!haveCorners)
            return usage();
        const QImage image(argument);
        if (image.isNull()) {
            printLine(stderr, QStringLiteral("kestro-theme: %1: not a readable image").arg(argument));
            return kExitFailed;
        }
        records.append({keyedImage(image), cornerHeight, cornerWidth});
    }
    if (records.isEmpty())
        return usage();

    QString error;
    const std::optional<QByteArray> bytes = skin::packThemeFile(records, &error);
    if (!bytes) {
        printLine(stderr, QStringLiteral("kestro-theme: %1").arg(error));
        return kExitFailed;
    }
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(*bytes) != bytes->size() || !file.commit()) {
        printLine(stderr, QStringLiteral("kestro-theme: cannot write %1: %2").arg(output, file.errorString()));
        return kExitFailed;
    }

    // Read it back as the program will.
    QVector<platform::Picture> pictures;
    if (!loadTheme(output, pictures, messages) || pictures.size() != records.size() + 1) {
        printLine(stderr, QStringLiteral("kestro-theme: %1 does not read back as written").arg(output));
        return kExitFailed;
    }
    printLine(stdout, QStringLiteral("%1: %2 pictures").arg(output).arg(records.size()));
    return kExitOk;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    PrintingMessageBox messages;
    platform::setMessageBox(&messages);

    const QStringList arguments = application.arguments().mid(1);
    const QString command = arguments.value(0);
    if (command == QLatin1String("list") && arguments.size() == 2)
        return list(arguments[1], messages);
    if (command == QLatin1String("unpack") && arguments.size() == 3)
        return unpack(arguments[1], arguments[2], messages);
    if (command == QLatin1String("pack") && arguments.size() >= 3)
        return pack(arguments[1], arguments.mid(2), messages);
    return usage();
}
