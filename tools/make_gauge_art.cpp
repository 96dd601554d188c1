// Draws the gauge's pictures: a glossy tube 15 logical pixels high, cut into a
// track, bars one pixel wide and end caps two pixels wide, each at scale 1
// (name.png) and scale 2 (name@2x.png). The output depends only on this code, so
// running it again reproduces the committed files byte for byte.
//
//   kestro-make-gauge-art <output folder>     (the repository keeps them in assets/gauge)

#include "ArtOutput.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double kHeight = 15.0; // logical pixels
// The grey rim around the tube: one pixel at scale 1; at scale 2 one device pixel
// and a second one half blended, which reads finer on a sharp screen.
double rimWidth(int scale)
{
    return scale == 1 ? 1.0 : 0.75;
}
constexpr double kCornerRadius = 2.0; // rounding of the tube's two ends
constexpr int kSubsamples = 4;        // per device pixel and axis

struct Rgb {
    double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb rgb(unsigned value)
{
    return {double((value >> 16) & 0xff), double((value >> 8) & 0xff), double(value & 0xff)};
}

// The inside of the tube, top to bottom: a light upper half fading toward the
// middle, then a saturated lower half that brightens a little toward the bottom,
// as light thrown back inside a glass tube would.
struct Palette {
    Rgb top;
    Rgb upperMiddle;
    Rgb lowerMiddle;
    Rgb bottom;
};

const Palette kGreen{rgb(0xe4fbdc), rgb(0xa8e69a), rgb(0x3cb42a), rgb(0x74da5c)};
const Palette kRed{rgb(0xffe3df), rgb(0xf4a198), rgb(0xd22a1d), rgb(0xef6350)};
const Palette kGrey{rgb(0xfcfcfc), rgb(0xefefef), rgb(0xdfdfdf), rgb(0xeaeaea)};
const Rgb kRim = rgb(0x999999);
const Rgb kWhite = rgb(0xffffff);

Rgb insideColour(const Palette& palette, double y)
{
    // The gradient spans the rows inside a one-pixel rim at every scale, so the
    // pictures of both scales show the same colours at the same places.
    const double t = std::clamp((y - 1.0) / (kHeight - 2.0), 0.0, 1.0);
    if (t < 0.5)
        return mix(palette.top, palette.upperMiddle, t / 0.5);
    return mix(palette.lowerMiddle, palette.bottom, (t - 0.5) / 0.5);
}

enum class End { None, Left, Right };

// Distance from a point to the tube's outline, positive inside. A piece with no
// end is an endless stretch of tube; a left or right end is rounded.
double distanceInside(End end, double x, double y, double width)
{
    if (end == End::Right)
        x = width - x;
    if (end != End::None && x < kCornerRadius) {
        const double cy = y < kCornerRadius ? kCornerRadius : y > kHeight - kCornerRadius ? kHeight - kCornerRadius : y;
        return kCornerRadius - std::hypot(x - kCornerRadius, y - cy);
    }
    const double vertical = std::min(y, kHeight - y);
    return end == End::None ? vertical : std::min(x, vertical);
}

Rgb sampleColour(const Palette& palette, End end, double x, double y, double width, int scale)
{
    const double inside = distanceInside(end, x, y, width);
    if (inside <= 0)
        return kWhite;
    if (inside < rimWidth(scale))
        return kRim;
    return insideColour(palette, y);
}

QImage drawPiece(const Palette& palette, End end, double width, int scale)
{
    const int columns = int(width * scale);
    const int rows = int(kHeight * scale);
    QImage image(columns, rows, QImage::Format_RGB32);
    for (int row = 0; row < rows; ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int column = 0; column < columns; ++column) {
            Rgb sum{0, 0, 0};
            for (int sy = 0; sy < kSubsamples; ++sy) {
                for (int sx = 0; sx < kSubsamples; ++sx) {
                    const double x = (column + (sx + 0.5) / kSubsamples) / scale;
                    const double y = (row + (sy + 0.5) / kSubsamples) / scale;
                    const Rgb c = sampleColour(palette, end, x, y, width, scale);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                }
            }
            const double n = kSubsamples * kSubsamples;
            line[column] = qRgb(int(std::lround(sum.r / n)), int(std::lround(sum.g / n)), int(std::lround(sum.b / n)));
        }
    }
    return image;
}

struct Piece {
    const char* name;
    const Palette& palette;
    End end;
    double width;
};

const std::vector<Piece> kPieces{
    {"track", kGrey, End::None, 1},
    {"bar_green", kGreen, End::None, 1},
    {"bar_red", kRed, End::None, 1},
    {"cap_left_empty", kGrey, End::Left, 2},
    {"cap_right_empty", kGrey, End::Right, 2},
    {"cap_left_green", kGreen, End::Left, 2},
    {"cap_right_green", kGreen, End::Right, 2},
    {"cap_left_red", kRed, End::Left, 2},
    {"cap_right_red", kRed, End::Right, 2},
};

} // namespace

int main(int argc, char** argv)
{
    int exitStatus = 0;
    const std::optional<QDir> output =
        art::outputFolder(argc, argv, "kestro-make-gauge-art <output folder>", exitStatus);
    if (!output)
        return exitStatus;
    const QDir& folder = *output;
    for (const Piece& piece : kPieces) {
        for (int scale : {1, 2}) {
            const QString file = folder.filePath(QString::fromLatin1(piece.name) + (scale == 2 ? "@2x.png" : ".png"));
            if (!art::savePng(drawPiece(piece.palette, piece.end, piece.width, scale), file))
                return 1;
        }
    }
    return 0;
}
