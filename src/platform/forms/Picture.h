#pragma once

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

    Kind kind() const { return kind_; }
    bool isBitmap() const { return kind_ == Kind::Bitmap && !image_.isNull(); }
    bool isEmpty() const { return kind_ == Kind::None || image_.isNull(); }
    const QImage& image() const { return image_; }

    // The same picture drawn for a screen of twice the pixel density: twice the
    // image's width and height, in the image's format, with a device pixel ratio
    // of 2. Null when the picture has none; its size in hundredths of a
    // millimetre is the picture's, whichever image is drawn.
    const QImage& imageAt2x() const { return imageAt2x_; }
    bool hasImageAt2x() const { return !imageAt2x_.isNull(); }
    // This picture with image as its drawing at twice the density. An image that
    // is not exactly twice the picture's size (or a picture without pixels) gives
    // the picture back unchanged.
    Picture withImageAt2x(const QImage& image) const;
    // The image to draw on a device of the given pixel ratio: the one at twice the
    // density above a ratio of 1 where the picture has it, the picture's own otherwise.
    const QImage& imageForRatio(double deviceRatio) const;

    int widthHimetric() const { return widthHimetric_; }
    int heightHimetric() const { return heightHimetric_; }

    // Twips = floor(himetric * 567 / 1000), the products formed as 32-bit integers.
    int widthTwips() const;
    int heightTwips() const;

    static int himetricFromPixels(int pixels);
    static int twipsFromHimetric(int himetric);

    bool operator==(const Picture& other) const;

private:
    Kind kind_ = Kind::None;
    QImage image_;
    QImage imageAt2x_;
    int widthHimetric_ = 0;
    int heightHimetric_ = 0;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::Picture)
