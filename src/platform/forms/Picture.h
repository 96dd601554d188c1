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
    int widthHimetric_ = 0;
    int heightHimetric_ = 0;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::Picture)
