#pragma once

#include "platform/forms/PropertyBag.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

namespace platform {

// A stored form definition: the user controls of one window, each with its class,
// its place in twips and its persisted property bag. One text file per form:
//
//   form frmindex
//   control cmd_optimizar ctlButton 5400 3960 1935 375
//     theme_file_no = int 19
//     skin_cords = text "1935,375,60,60,60,60,60,60"
//     picstate1 = picture bitmap iVBORw0KGgo...
//   end
//
// Values: int N | bool true/false | text "..." (with \" \\ \n \r \t escapes) |
// font "Family" size [bold] [italic] [underline] [strikeout] |
// picture none | picture bitmap|icon BASE64-PNG [@2x BASE64-PNG], the second
// picture (twice the first's size each way) being the same drawn for screens of
// twice the pixel density.
class FormDefinition {
public:
    // The bounds of a form are what one of Kestro's windows can show, so that a form
    // at every bound reads, lays out and paints its first frame at once, in tens of
    // megabytes. A form past one is refused whole, naming the line; the file is
    // left as it is.
    //
    // The numbers a control line may give, in twips. A control is at most 15360
    // twips (1024 pixels at 96 dpi, twice the width of Kestro's main window) in
    // each direction, and its place lies within that distance of the form's corner
    // on either side.
    static constexpr int kLargestSizeTwips = 15360;
    static constexpr int kFarthestPlaceTwips = 15360;
    // Stored pictures are faces at a control's size (and their drawing at twice the
    // density) or small button pictures: one of more than 2048 x 2048 pixels, twice
    // the largest control each way, is refused, and so is a form whose pictures
    // pass 8 M pixels (32 MB decoded) in all. Sizes are read from the picture's
    // header before it is decoded.
    static constexpr qint64 kMostPicturePixels = qint64(2048) * 2048;
    static constexpr qint64 kMostFormPixels = qint64(8) * 1024 * 1024;
    // A window shows tens of controls: a form of more than kMostControls is
    // refused, and so is a control of more than kMostProperties properties (a
    // button stores about twenty).
    static constexpr int kMostControls = 100;
    static constexpr int kMostProperties = 64;
    // Each button keeps three faces at its own size (and at twice it on a screen
    // at scale 2): the controls of a form may cover at most one control of the
    // largest size, 1024 x 1024 pixels at 96 dpi, in all, so a form's faces take
    // at most 12 MB (48 MB at scale 2) however many buttons it has.
    static constexpr qint64 kMostControlAreaPixels = qint64(1024) * 1024;
    // A text (a caption, a tooltip) is a line or two a button shows: at most 512
    // characters. Other values but pictures (a number, a font) are shorter still.
    static constexpr qsizetype kLongestText = 512;
    // Form and control lines are short; only a value (a text, a picture) is long.
    static constexpr qsizetype kLongestControlLine = 4096;
    // A file within all of the bounds above, its pictures compressed as faces
    // are, is a few hundred kilobytes; a larger file is not read.
    static constexpr qsizetype kLargestFileBytes = 8 * 1024 * 1024;

    struct Control {
        QString name;
        QString className;
        QRect placeTwips;
        PropertyBag properties;
    };

    // What a parse keeps of each stored picture besides its PNG data: every
    // picture is decoded once to check it, and a form about to be shown keeps
    // those pixels, since it draws them next; any other form drops them, so a
    // window not shown holds none. A drawing at twice the density is checked by
    // its header alone and kept as PNG data either way, and so are the pictures
    // of the keys a parse is given as decoded when drawn (a button's hover and
    // pressed faces, which no first frame shows).
    enum class DecodedPixels { Drop, Keep };

    QString formName;
    QVector<Control> controls;

    const Control* control(const QString& name) const;
    Control* control(const QString& name);

    // Parses a form file, line by line in place: besides the text, a parse
    // holds what it keeps (the pictures' PNG data, the texts) and one value at a
    // time, so a large form costs at most about three times its size. A structural fault (a line that fits nowhere, a
    // missing "end") or a value past a bound (a text too long, a picture too large) fails the whole parse with a
    // message naming the line ("line 12: ..."); a value that cannot be decoded is kept as an
    // unreadable entry and the parse goes on (a picture checked by its header alone, a drawing at twice the density or
    // one of the keys in decodedWhenDrawn, whose header reads but whose data does not decode is found out when drawn,
    // and left out then). Keys are compared without regard to case.
    static std::optional<FormDefinition> parse(const QByteArray& text, QString* error,
                                               DecodedPixels keeping = DecodedPixels::Drop,
                                               const QStringList& decodedWhenDrawn = {});
    QByteArray serialize() const;

    // Loads from a file or a resource path (":/forms/frmindex.kfm"): a regular file
    // of at most kLargestFileBytes (a device or a FIFO is refused at once). The
    // error does not name the file, which the caller names: "line 12: ...", "not a
    // regular file", "No such file or directory".
    static std::optional<FormDefinition> load(const QString& path, QString* error,
                                              DecodedPixels keeping = DecodedPixels::Drop,
                                              const QStringList& decodedWhenDrawn = {});
    // Writes through a temporary file and a rename, so a failed save leaves the
    // old file whole.
    bool save(const QString& path, QString* error) const;
};

} // namespace platform
