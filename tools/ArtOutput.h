#pragma once

// What the art programs here share: their one argument, the folder to draw into
// (made if it is missing), and writing a PNG that names the file it could not write.
#include "platform/forms/PngFile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <cstdio>
#include <optional>

namespace art {

// The folder the command line names, made if missing. Without it, says why and
// sets exitStatus: 2 for a wrong command line, 1 for a folder that cannot be made.
inline std::optional<QDir> outputFolder(int argc, char** argv, const char* usage, int& exitStatus)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s\n", usage);
        exitStatus = 2;
        return std::nullopt;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        exitStatus = 1;
        return std::nullopt;
    }
    return folder;
}

// Written as the program writes pictures: Qt's PNG writer, RGB or RGBA.
inline bool savePng(const QImage& image, const QString& path)
{
    QFile file(path);
    const QByteArray png = platform::writePng(image);
    if (!png.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(png) == png.size() && file.flush())
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace art
