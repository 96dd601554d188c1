#pragma once

#include <QByteArray>
#include <QImage>
#include <QMetaType>

namespace platform {

// A picture object as the controls see it: a kind, the pixels, and a size in
// hundredths of a millimetre (HIMETRIC), which is what the twips arithmetic of the
// controls starts from. Bitmaps are held as QImage::Format_RGB32.
class Picture {
public:
    enum class Kind { None, Bitmap, Icon };

    Picture() = default;

    // A bitmap picture of the image's pixels, sized as a 96-dpi bitmap.
    static Picture fromImage(const QImage& image, Kind kind = Kind::Bitmap);

    // A picture of the PNG data png, whose decoding is image, that keeps both:
    // packed, it keeps the data alone and decodes it again when its pixels are
    // next asked for.
    static Picture fromPng(const QByteArray& png, const QImage& image, Kind kind = Kind::Bitmap);
    // A packed picture of PNG data whose header gives size, not decoded yet: its
    // pixels are decoded when first asked for, and data that does not decode
    // gives a null image then. No picture for empty data or an empty size.
    static Picture fromPngData(const QByteArray& png, QSize size, Kind kind = Kind::Bitmap);

    Kind kind() const { return kind_; }
    bool isBitmap() const { return kind_ == Kind::Bitmap && hasPixels(); }
    bool isEmpty() const { return kind_ == Kind::None || !hasPixels(); }
    // The pixels; a packed picture decodes them here and keeps them from then on.
    const QImage& image() const;

    // The same picture with its pixels kept compressed (as the PNG data it came
    // as, if it did), a small part of their room, until they are next asked for:
    // what a window nobody sees holds of the faces it will show again.
    Picture packed() const;
    bool isPacked() const { return image_.isNull() && (!png_.isEmpty() || !packedPixels_.isEmpty()); }
    // The size of the pixels, read without decoding packed ones.
    QSize sizePixels() const;
    // The pixels as PNG data: the data the picture came as, or its pixels encoded now.
    QByteArray png() const;

    // The same picture drawn for a screen of twice the pixel density: twice the
    // image's width and height, in the image's format, with a device pixel ratio
    // of 2. Null when the picture has none; its size in hundredths of a
    // millimetre is the picture's, whichever image is drawn. A drawing kept
    // compressed is decoded again on every call: whoever draws with it holds on to
    // the image while drawing. Kept PNG data that does not decode (only its header
    // was checked) gives a null image too: that drawing is left out.
    QImage imageAt2x() const;
    bool hasImageAt2x() const { return !imageAt2x_.isNull() || !pngAt2x_.isEmpty(); }
    // This picture with image as its drawing at twice the density. An image that
    // is not exactly twice the picture's size (or a picture without pixels) gives
    // the picture back unchanged. With png, the PNG data that image was decoded
    // from, the picture keeps the data instead of the pixels: a screen at scale 1
    // never draws it, and its pixels take about a hundred times the room.
    Picture withImageAt2x(const QImage& image, const QByteArray& png = {}) const;
    // The same with the PNG data of a drawing that another picture kept (see
    // pngAt2x), checked against the size its header gives without decoding it.
    Picture withPngAt2x(const QByteArray& png) const;
    // This picture without its drawing at twice the density.
    Picture withoutImageAt2x() const;
    // True while the drawing at twice the density is kept as PNG data.
    bool keepsImageAt2xCompressed() const { return !pngAt2x_.isEmpty(); }
    // The drawing at twice the density as PNG data: the data it was given, or its
    // pixels encoded now. Empty when the picture has none.
    QByteArray pngAt2x() const;
    // The image to draw on a device of the given pixel ratio: the one at twice the
    // density above a ratio of 1 where the picture has one that decodes, the
    // picture's own otherwise.
    QImage imageForRatio(double deviceRatio) const;

    int widthHimetric() const { return widthHimetric_; }
    int heightHimetric() const { return heightHimetric_; }

    // Twips = floor(himetric * 567 / 1000), the products formed as 32-bit integers.
    int widthTwips() const;
    int heightTwips() const;

    static int himetricFromPixels(int pixels);
    static int twipsFromHimetric(int himetric);

    bool operator==(const Picture& other) const;

private:
    bool hasPixels() const { return !image_.isNull() || isPacked(); }

    Kind kind_ = Kind::None;
    // The pixels, or (while packed) their PNG data or the pixels compressed;
    // decoded on demand, so mutable.
    mutable QImage image_;
    QByteArray png_;
    QByteArray packedPixels_;
    QSize packedSize_; // the pixels' size while packed, kept so it needs no decoding
    // The drawing at twice the density: its pixels, or its PNG data (never both).
    QImage imageAt2x_;
    QByteArray pngAt2x_;
    int widthHimetric_ = 0;
    int heightHimetric_ = 0;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::Picture)
