#pragma once

#include "platform/forms/Picture.h"

#include <QByteArrayView>
#include <QImage>
#include <QString>
#include <QVector>
#include <array>
#include <cstdint>
#include <optional>

namespace platform {
class DrawingContext;
}

// Skin imaging and theme files: the busy flags shared by all skin work, the
// nine-slice renderer of skin pictures and the reader of .qdl theme files.
namespace basGeneral {

// Work in progress: a button drawing or rebuilding its faces (SubBusy), a theme
// file being read (GeneralBusy). Plain flags on the user-interface thread.
extern bool SubBusy;
extern bool GeneralBusy;

// Processes pending events while the chosen flag (GeneralBusy when general is
// true, SubBusy otherwise) is set, for at most the given number of seconds.
// Events are processed at least once, even when the flag is clear.
void WaitWhileBusy(int seconds, bool general);

// Renders a skin picture nine-slice onto target (an RGB32 image) at its origin,
// clipped to it. cornerWidth, cornerHeight, width and height are in twips; the
// defaults and corner limits applied are written back into them. Smooth mode
// scales bilinearly (through SmoothStretch, which leaves SubBusy set); direct mode
// copies pieces skipping key-coloured pixels. bkColor (0x00BBGGRR or a system
// colour reference) bounds the work surface's fill. A null picture draws nothing
// and changes nothing. The target's device pixel ratio is its density: at ratio 2
// the result has twice the pixels each way, drawn from the picture's drawing at
// twice the density where it has one (Picture::imageAt2x).
void DrawSkin(const platform::Picture* picture, QImage& target, int& cornerWidth, int& cornerHeight, int& width,
              int& height, bool smooth, uint32_t bkColor);

// Lets go of what DrawSkin keeps between calls to draw the next call of the same
// size faster (plans, tables, rows): a program that draws no skins for a while,
// hidden, holds none of it.
void ReleaseSkinWork();

// The key colour (0x00BBGGRR) of the bitmap selected into source: its top-left
// pixel when that is one of the known key colours, magenta otherwise.
uint32_t GetMaskColor(const platform::DrawingContext* source);

// Draws one piece (pixels) in the chosen mode.
void DrawSkinPiece(platform::DrawingContext& destination, int xD, int yD, int wD, int hD,
                   const platform::DrawingContext* source, int xS, int yS, int wS, int hS, uint32_t keyColor,
                   bool smooth);

// Bilinear scaling of the source rectangle onto the destination rectangle: every
// source pixel becomes a block of destination pixels interpolated towards its
// right, lower and lower-right neighbours; neighbours outside the source picture
// repeat its edge. Sets SubBusy and leaves it set: the skin work that called it
// (a button rebuilding its faces) clears it when done.
void SmoothStretch(const platform::DrawingContext* source, int16_t xS, int16_t yS, int16_t wS, int16_t hS, int16_t wD,
                   int16_t hD, int16_t xD, int16_t yD, platform::DrawingContext& destination);

// Border sizes (pixels) of the pictures read from theme files, by picture index.
// Kept across files; only the indexes read are overwritten.
extern std::array<int32_t, 1001> ThemeCornerWidths;
extern std::array<int32_t, 1001> ThemeCornerHeights;

// Bounds on what a theme file may cost in memory. Button faces are drawn at a
// button's size, never larger than a screen, so a picture beyond 4096 x 4096
// pixels is not a face; a theme of 1000 ordinary faces stays far below the
// theme's total. Pictures are kept at 4 bytes a pixel, so the pictures of one
// theme take at most 128 MB, and the whole file, read at once, another 128 MB.
constexpr int64_t kMostPicturePixels = int64_t(4096) * 4096;
constexpr int64_t kMostThemePixels = int64_t(32) * 1024 * 1024;
constexpr int64_t kLargestThemeFile = int64_t(128) * 1024 * 1024;

// A theme file may follow a picture's bitmap with the same picture drawn at
// twice the density (twice the width and height) for screens at scale 2: these
// eight bytes, then that bitmap. To a reader that does not know them they are the
// tail of the picture's bitmap, which the decoder ignores, and the scan passes
// over them and the second bitmap as over any bytes that are not a record, so such
// a file reads there as it would without them.
inline constexpr char kTwiceDensityTag[] = "Kestro2x";
constexpr qsizetype kTwiceDensityTagSize = 8;

// The picture loader of theme files: the bytes of a bitmap file (trailing bytes
// ignored) as a bitmap picture; nothing, with the reason in problem, when they
// are not a whole uncompressed bitmap the decoder accepts or the picture has more
// than kMostPicturePixels. The size is read from the header before decoding.
std::optional<platform::Picture> LoadBitmapPicture(QByteArrayView bytes, QString* problem = nullptr);

// Why reading a theme file stopped: what was wrong, and the byte offset in the
// file where it was found (the record or bitmap at fault; 0 for the file itself).
struct ThemeFileError {
    QString reason;
    int64_t offset = 0;

    // The reason with its offset, as one line.
    QString description() const;
};

// The message the windows show for a theme file that could not be read whole:
// "Error Loading this Theme File! ", a line break and the error's description.
QString ThemeFileErrorMessage(const ThemeFileError& error);

// Reads a theme file: pictures is reset to one empty element 0 and picture k of
// the file goes to index k, with its drawing at twice the density where the file
// has one that loads and is twice the picture's size (one that is not is left
// out, as a reader that does not know them leaves them all out). A missing file, one shorter than 100 bytes or one
// without records gives element 0 alone and no error. Only a regular file of at
// most kLargestThemeFile bytes is read: anything else at path (a device, a FIFO, a
// folder) is an error at once, without blocking. An error stops the read
// and is returned; what was read before it stays in pictures (the failing
// record's element may follow, empty) and in the border tables.
std::optional<ThemeFileError> LoadThemeFile(const QString& path, QVector<platform::Picture>& pictures);

// The same reading of a theme file's whole contents, already in memory (a
// theme about to be written is checked this way), without the busy flags.
std::optional<ThemeFileError> ReadThemeContents(QByteArrayView contents, QVector<platform::Picture>& pictures);

} // namespace basGeneral
