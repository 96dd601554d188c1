// Draws the button art of Kestro's own themes, pixel by pixel with no font or
// painter involved, so the same program always gives the same pictures.
//
//   kestro-make-theme-art FOLDER
//
// writes FOLDER/<theme>/<NN>-<style>-<state>.png for every style (states 1 normal,
// 2 hover, 3 pressed), the same drawn at twice the density as
// <NN>-<style>-<state>@2x.png beside it, and FOLDER/<theme>.list with one line per picture:
// "corner_height corner_width <theme>/<file>", in the order they go into the
// theme file. tools/make_themes.sh packs them into themes/<theme>.qdl.

#include "ArtOutput.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

struct Colour {
    double red, green, blue;
};

Colour hex(unsigned value)
{
    return {double((value >> 16) & 0xFF), double((value >> 8) & 0xFF), double(value & 0xFF)};
}

Colour mix(const Colour& a, const Colour& b, double t)
{
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t};
}

const Colour kWhite = hex(0xFFFFFF);
const Colour kBlack = hex(0x000000);
constexpr QRgb kKey = 0xFFFF00FFu; // magenta: transparent in a skin

// One button style: a vertical gradient inside a 1-pixel border with rounded
// corners, optionally glossy (a lighter upper half).
struct Style {
    const char* name;
    unsigned top, bottom, border;
    double gloss;     // 0 flat .. 1 strong
    double highlight; // lightening of the first row inside the border
    unsigned matte;   // the background the rounded corners are smoothed against
};

enum class State { Normal = 1, Hover = 2, Pressed = 3 };

struct Theme {
    const char* name;
    std::vector<Style> styles;
};

constexpr int kWidth = 64;
constexpr int kHeight = 25;
constexpr int kRadius = 4;
constexpr int kCorner = 5;  // the fixed border handed to the renderer, pixels
constexpr int kSamples = 4; // per axis, for the smoothed corners

// Inside a rounded rectangle [left, right] x [top, bottom] with corner radius r.
bool insideRounded(double x, double y, double left, double top, double right, double bottom, double r)
{
    if (x < left || x > right || y < top || y > bottom)
        return false;
    const double cx = std::clamp(x, left + r, right - r);
    const double cy = std::clamp(y, top + r, bottom - r);
    const double dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= r * r;
}

// The face colour of the row at y (0 at the top edge) inside the border.
Colour faceColour(const Style& style, State state, double y)
{
    const double inner = kHeight - 2.0;
    const double t = std::clamp((y - 1.0) / inner, 0.0, 1.0);
    Colour top = hex(style.top), bottom = hex(style.bottom);
    if (state == State::Hover) {
        top = mix(top, kWhite, 0.12);
        bottom = mix(bottom, kWhite, 0.10);
    } else if (state == State::Pressed) {
        // Darker, and lit from below: the gradient turns over.
        const Colour darkTop = mix(bottom, kBlack, 0.10);
        const Colour darkBottom = mix(top, kBlack, 0.06);
        top = darkTop;
        bottom = darkBottom;
    }
    Colour colour = mix(top, bottom, t);
    const double gloss = state == State::Pressed ? style.gloss * 0.4 : style.gloss;
    if (gloss > 0) {
        if (t < 0.5)
            colour = mix(colour, kWhite, gloss * (0.38 - 0.22 * (t / 0.5)));
        else
            colour = mix(colour, kWhite, gloss * 0.10 * ((t - 0.5) / 0.5));
    }
    const double row = y - 1.0;
    if (state == State::Pressed) {
        if (row < 1)
            colour = mix(colour, kBlack, 0.22);
        else if (row < 2)
            colour = mix(colour, kBlack, 0.10);
    } else if (row < 1) {
        colour = mix(colour, kWhite, style.highlight);
    }
    return colour;
}

Colour borderColour(const Style& style, State state)
{
    const Colour border = hex(style.border);
    if (state == State::Hover)
        return mix(border, kWhite, 0.08);
    if (state == State::Pressed)
        return mix(border, kBlack, 0.12);
    return border;
}

QRgb toPixel(const Colour& c)
{
    auto channel = [](double v) { return int(std::lround(std::clamp(v, 0.0, 255.0))); };
    QRgb pixel = qRgb(channel(c.red), channel(c.green), channel(c.blue));
    if (pixel == kKey) // never the key colour by accident
        pixel = qRgb(254, 0, 255);
    return pixel;
}

// The button at scale pixels per unit of its geometry (1, or 2 for screens at
// scale 2): the same shapes and colours, each pixel sampled where it lies.
QImage drawButton(const Style& style, State state, int scale)
{
    QImage image(kWidth * scale, kHeight * scale, QImage::Format_RGB32);
    const Colour matte = hex(style.matte);
    const Colour border = borderColour(style, state);
    for (int y = 0; y < image.height(); ++y) {
        const Colour face = faceColour(style, state, (y + 0.5) / scale);
        for (int x = 0; x < image.width(); ++x) {
            int covered = 0;
            Colour sum{0, 0, 0};
            for (int j = 0; j < kSamples; ++j)
                for (int i = 0; i < kSamples; ++i) {
                    const double sx = (x + (i + 0.5) / kSamples) / scale, sy = (y + (j + 0.5) / kSamples) / scale;
                    Colour sample = matte;
                    if (insideRounded(sx, sy, 0, 0, kWidth, kHeight, kRadius)) {
                        ++covered;
                        sample = insideRounded(sx, sy, 1, 1, kWidth - 1, kHeight - 1, kRadius - 1) ? face : border;
                    }
                    sum = {sum.red + sample.red, sum.green + sample.green, sum.blue + sample.blue};
                }
            const double n = kSamples * kSamples;
            image.setPixel(x, y, covered == 0 ? kKey : toPixel({sum.red / n, sum.green / n, sum.blue / n}));
        }
    }
    return image;
}

std::vector<Theme> themes()
{
    constexpr unsigned light = 0xF4F4F4; // the window backgrounds these sit on
    constexpr unsigned dark = 0x2B2D31;
    return {
        {"kestro",
         {
             {"green-glossy", 0x3FBF7F, 0x17935A, 0x127247, 0.9, 0.35, light},
             {"light-grey", 0xFBFBFB, 0xE3E5E8, 0xB4B8BE, 0.3, 0.6, light},
             {"teal-glossy", 0x35B8B0, 0x14857F, 0x0F6761, 0.9, 0.35, light},
             {"green-flat", 0x2DAA6E, 0x27A066, 0x1E8254, 0.0, 0.15, light},
         }},
        {"flat",
         {
             {"blue", 0x3D8BEF, 0x3582E6, 0x2A6CC4, 0.0, 0.12, light},
             {"grey", 0xEEEFF1, 0xE7E8EB, 0xC3C6CB, 0.0, 0.4, light},
             {"green", 0x34B27A, 0x2EA870, 0x24895B, 0.0, 0.12, light},
             {"red", 0xE5534B, 0xDC4A42, 0xB93932, 0.0, 0.12, light},
             {"white-outline", 0xFFFFFF, 0xFFFFFF, 0x9AA0A8, 0.0, 0.0, light},
         }},
        {"glossy",
         {
             {"ocean", 0x4AA3F0, 0x1B6FC7, 0x15569B, 1.0, 0.4, light},
             {"amber", 0xFFB547, 0xE8860E, 0xB8680A, 1.0, 0.4, light},
             {"violet", 0x9A7BE8, 0x6A45C9, 0x52359E, 1.0, 0.4, light},
             {"silver", 0xF2F3F5, 0xC9CDD3, 0x9197A0, 1.0, 0.5, light},
         }},
        {"dark",
         {
             {"graphite", 0x4A4D53, 0x35373C, 0x1E1F22, 0.35, 0.12, dark},
             {"midnight", 0x2F4F7A, 0x1F3556, 0x14233A, 0.5, 0.15, dark},
             {"carbon-green", 0x2E6B4C, 0x1F4D36, 0x143324, 0.5, 0.15, dark},
             {"ember", 0x8A3A2E, 0x652519, 0x43170F, 0.5, 0.15, dark},
         }},
    };
}

bool writeTheme(const QDir& folder, const Theme& theme)
{
    if (!folder.mkpath(QString::fromLatin1(theme.name)))
        return false;
    QFile list(folder.filePath(QString::fromLatin1(theme.name) + QStringLiteral(".list")));
    if (!list.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&list);
    int number = 1;
    for (const Style& style : theme.styles) {
        for (State state : {State::Normal, State::Hover, State::Pressed}) {
            const QString name = QStringLiteral("%1/%2-%3-%4")
                                     .arg(QString::fromLatin1(theme.name))
                                     .arg(number, 2, 10, QLatin1Char('0'))
                                     .arg(QString::fromLatin1(style.name))
                                     .arg(int(state));
            const QString file = name + QStringLiteral(".png");
            if (!art::savePng(drawButton(style, state, 1), folder.filePath(file))
                || !art::savePng(drawButton(style, state, 2), folder.filePath(name + QStringLiteral("@2x.png"))))
                return false;
            out << kCorner << ' ' << kCorner << ' ' << file << '\n';
        }
        ++number;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int exitStatus = 0;
    const std::optional<QDir> output = art::outputFolder(argc, argv, "kestro-make-theme-art FOLDER", exitStatus);
    if (!output)
        return exitStatus;
    const QDir& folder = *output;
    for (const Theme& theme : themes()) {
        if (!writeTheme(folder, theme)) {
            std::fprintf(stderr, "kestro-make-theme-art: cannot write the %s theme\n", theme.name);
            return 1;
        }
    }
    return 0;
}
