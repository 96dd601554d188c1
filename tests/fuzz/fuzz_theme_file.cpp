// Feeds arbitrary bytes to the theme file reader (through a real file, as the
// style page does) and to its picture loader on its own, and renders whatever
// pictures come out in both modes.

#include "platform/forms/Screen.h"
#include "skin/basGeneral.h"

#include <QFile>
#include <QImage>
#include <optional>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

void renderAll(const QVector<platform::Picture>& pictures)
{
    for (qsizetype n = 1; n < pictures.size() && n <= 6; ++n) {
        for (bool smooth : {true, false}) {
            QImage target(40, 20, QImage::Format_RGB32);
            target.fill(0xFF123456u);
            int cornerWidth = basGeneral::ThemeCornerWidths[size_t(n)] * 15;
            int cornerHeight = basGeneral::ThemeCornerHeights[size_t(n)] * 15;
            int width = 600, height = 300;
            basGeneral::DrawSkin(&pictures[n], target, cornerWidth, cornerHeight, width, height, smooth, 0x8000000Fu);
            // The smooth stretch marks the skin work busy; its caller clears the mark.
            basGeneral::SubBusy = false;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    static const bool once = [] {
        // The decoder's warnings about broken bitmaps are expected here.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        platform::setTwipsPerPixelForTesting(15, 15);
        return true;
    }();
    (void)once;

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = folder.filePath(QStringLiteral("fuzz.qdl"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(bytes);
    }
    QVector<platform::Picture> pictures;
    // An error leaves what was read before it, which is drawn like the rest.
    (void)basGeneral::LoadThemeFile(path, pictures);
    renderAll(pictures);

    // The picture loader alone, on the data from its start.
    if (std::optional<platform::Picture> picture = basGeneral::LoadBitmapPicture(bytes))
        renderAll({platform::Picture(), *picture});
    return 0;
}
