/*
 * Keeps a picture's pixels in one of three forms: a decoded QImage, the PNG data it came as, or
 * its raw pixels compressed with qCompress. packed() moves a decoded picture to a compressed form,
 * and image() reverses that lazily, caching the result in the mutable image_. An optional drawing
 * at twice the density is held either as pixels or as PNG data, never both. The size in hundredths
 * of a millimetre is fixed when the picture is made, from its pixel size at 96 dpi, and the twips
 * sizes are derived from it.
 */
#include "platform/forms/Picture.h"
#include "platform/forms/PngFile.h"

#include <QBuffer>
#include <cmath>
#include <cstring>
#include <cstdint>

namespace platform {

Picture Picture::fromImage(const QImage& image, Kind kind)
{
    Picture picture;
    if (image.isNull())
        return picture;
    picture.kind_ = kind;
    // Bitmaps become RGB32 and every other kind ARGB32, the same choice formatOf makes, so pixels
    // decoded again after packing come back in this format.
    picture.image_ = image.convertToFormat(kind == Kind::Bitmap ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    // For example, 100 pixels give 100 * 2540 / 96 = 2645.8, rounded to 2646.
    picture.widthHimetric_ = himetricFromPixels(image.width());
    picture.heightHimetric_ = himetricFromPixels(image.height());
    return picture;
}

Picture Picture::fromPng(const QByteArray& png, const QImage& image, Kind kind)
{
    Picture picture = fromImage(image, kind);
    // fromImage returns an empty picture for a null image, so the PNG data is kept only alongside
    // pixels.
    if (!picture.isEmpty())
        picture.png_ = png;
    return picture;
}

Picture Picture::fromPngData(const QByteArray& png, QSize size, Kind kind)
{
    Picture picture;
    if (png.isEmpty() || size.isEmpty() || kind == Kind::None)
        return picture;
    picture.kind_ = kind;
    picture.png_ = png;
    // image_ stays null while png_ is set, so the picture counts as packed and image() decodes it
    // on first use.
    picture.packedSize_ = size;
    picture.widthHimetric_ = himetricFromPixels(size.width());
    picture.heightHimetric_ = himetricFromPixels(size.height());
    return picture;
}

namespace {

QImage::Format formatOf(Picture::Kind kind)
{
    return kind == Picture::Kind::Bitmap ? QImage::Format_RGB32 : QImage::Format_ARGB32;
}

QImage decoded(const QByteArray& png, QImage::Format format)
{
    QBuffer buffer;
    buffer.setData(png);
    return readPng(&buffer).convertToFormat(format);
}

} // namespace

const QImage& Picture::image() const
{
    if (!image_.isNull() || !isPacked())
        return image_;
    // Data that does not decode leaves image_ null; the picture stays packed, and the next call
    // decodes it again.
    if (!png_.isEmpty()) {
        image_ = decoded(png_, formatOf(kind_));
        return image_;
    }
    QImage image(packedSize_, formatOf(kind_));
    const QByteArray pixels = qUncompress(packedPixels_);
    // The raw bytes are copied only when their uncompressed length exactly matches the image's
    // byte size; otherwise image_ stays null.
    if (!image.isNull() && pixels.size() == image.sizeInBytes()) {
        std::memcpy(image.bits(), pixels.constData(), size_t(pixels.size()));
        image_ = image;
    }
    return image_;
}

// Pixels that came as PNG data keep it; others are compressed as they are, which
// needs no image writer (Qt's loads every image format plugin to find PNG's).
Picture Picture::packed() const
{
    if (!hasPixels() || isPacked())
        return *this;
    Picture picture = *this;
    // Pixels decoded from png_ or packedPixels_ still have that form, which is reused as it is;
    // only pixels held in neither are compressed here.
    if (picture.png_.isEmpty() && picture.packedPixels_.isEmpty()) {
        picture.packedPixels_ = qCompress(image_.constBits(), qsizetype(image_.sizeInBytes()));
        picture.packedPixels_.squeeze(); // qCompress leaves room for the worst case
    }
    // The size is recorded before image_ is cleared, so sizePixels() never needs to decode.
    picture.packedSize_ = image_.size();
    picture.image_ = QImage();
    return picture;
}

QSize Picture::sizePixels() const
{
    return isPacked() ? packedSize_ : image_.size();
}

QByteArray Picture::png() const
{
    // For compressed raw pixels, image() decodes them first and the result is then encoded as PNG.
    return png_.isEmpty() ? writePng(image()) : png_;
}

Picture Picture::withImageAt2x(const QImage& image, const QByteArray& png) const
{
    // The size must be exactly double: a 100 x 40 picture takes only a 200 x 80 image.
    if (isEmpty() || image.isNull() || image.size() != sizePixels() * 2)
        return *this;
    // Starting from a copy without any drawing keeps imageAt2x_ and pngAt2x_ from both being set.
    Picture picture = withoutImageAt2x();
    if (!png.isEmpty()) {
        picture.pngAt2x_ = png;
        return picture;
    }
    picture.imageAt2x_ = image.convertToFormat(formatOf(kind_));
    picture.imageAt2x_.setDevicePixelRatio(2);
    return picture;
}

Picture Picture::withPngAt2x(const QByteArray& png) const
{
    QBuffer buffer;
    buffer.setData(png);
    // Only the header is read here, so data whose header has the right size but that does not
    // decode is accepted and fails later, in imageAt2x().
    if (isEmpty() || png.isEmpty() || pngSize(&buffer) != sizePixels() * 2)
        return *this;
    Picture picture = withoutImageAt2x();
    picture.pngAt2x_ = png;
    return picture;
}

Picture Picture::withoutImageAt2x() const
{
    Picture picture = *this;
    picture.imageAt2x_ = QImage();
    picture.pngAt2x_ = QByteArray();
    return picture;
}

QImage Picture::imageAt2x() const
{
    // Kept PNG data is not cached: each call decodes it again.
    if (pngAt2x_.isEmpty())
        return imageAt2x_;
    QImage image = decoded(pngAt2x_, formatOf(kind_));
    image.setDevicePixelRatio(2);
    return image;
}

QByteArray Picture::pngAt2x() const
{
    return pngAt2x_.isEmpty() ? writePng(imageAt2x_) : pngAt2x_;
}

QImage Picture::imageForRatio(double deviceRatio) const
{
    // Any ratio above 1, such as 1.5, uses the drawing at twice the density; one that decodes to a
    // null image falls back to the picture's own pixels.
    if (deviceRatio > 1 && hasImageAt2x()) {
        const QImage drawing = imageAt2x();
        if (!drawing.isNull())
            return drawing;
    }
    return image();
}

int Picture::himetricFromPixels(int pixels)
{
    // 2540 hundredths of a millimetre per inch, 96 pixels per inch, rounded.
    return static_cast<int>(std::lround(pixels * 2540.0 / 96.0));
}

int Picture::twipsFromHimetric(int himetric)
{
    // The product is a 32-bit value that wraps for sizes above 3.7 million, the
    // same in every build; unsigned, so the wrap is defined behaviour.
    const auto product = static_cast<int32_t>(static_cast<uint32_t>(himetric) * 567u);
    // For example, 2646 gives 2646 * 567 = 1500282, and 1500282 / 1000 floored is 1500 twips; that
    // is 15 twips a pixel for 100 pixels.
    return static_cast<int>(std::floor(product / 1000.0));
}

int Picture::widthTwips() const
{
    return twipsFromHimetric(widthHimetric_);
}
int Picture::heightTwips() const
{
    return twipsFromHimetric(heightHimetric_);
}

bool Picture::operator==(const Picture& other) const
{
    // Equal PNG bytes settle the pixels at once; otherwise the decoded images are compared, which
    // decodes packed pictures. Different PNG data with the same pixels therefore still compares
    // equal.
    return kind_ == other.kind_ && widthHimetric_ == other.widthHimetric_ && heightHimetric_ == other.heightHimetric_
           && ((!png_.isEmpty() && png_ == other.png_) || image() == other.image())
           && hasImageAt2x() == other.hasImageAt2x()
           && ((!pngAt2x_.isEmpty() && pngAt2x_ == other.pngAt2x_) || imageAt2x() == other.imageAt2x());
}

} // namespace platform
