#pragma once

#include <support/Recorders.h>
#include "platform/forms/Colors.h"
#include "platform/os/Clock.h"
#include "platform/forms/EventPump.h"
#include "platform/forms/Picture.h"
#include "platform/forms/Screen.h"
#include <skin/basGeneral.h>

#include <QImage>
#include <QPoint>
#include <functional>
#include <gtest/gtest.h>
#include <QStringList>
#include <initializer_list>
#include <vector>

// The border fill the work surface stands for: from (x, y), every 4-connected pixel
// not of the boundary colour (0x00BBGGRR) turns white; false when (x, y) is outside
// or on the boundary. The renderer makes its surface in the filled state at once;
// this plain fill is the oracle that shows the two agree.
inline bool borderFill(QImage& image, int x, int y, uint32_t boundaryColor)
{
    const uint32_t boundary = platform::toPixel(boundaryColor) & 0x00FFFFFFu;
    std::vector<bool> seen(size_t(image.width()) * size_t(image.height()));
    auto open = [&](int px, int py) {
        if (px < 0 || py < 0 || px >= image.width() || py >= image.height())
            return false;
        const size_t at = size_t(py) * size_t(image.width()) + size_t(px);
        if (seen[at] || (image.pixel(px, py) & 0x00FFFFFFu) == boundary)
            return false;
        seen[at] = true;
        return true;
    };
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height() || (image.pixel(x, y) & 0x00FFFFFFu) == boundary)
        return false;
    std::vector<QPoint> todo{{x, y}};
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        if (!open(p.x(), p.y()))
            continue;
        image.setPixel(p, 0xFFFFFFFFu);
        todo.insert(todo.end(), {{p.x() + 1, p.y()}, {p.x() - 1, p.y()}, {p.x(), p.y() + 1}, {p.x(), p.y() - 1}});
    }
    return true;
}

// Message boxes recorded instead of shown, noting whether a theme file was still
// being read when the last one came.
class MessageRecorder : public RecordingMessageBox {
public:
    void show(QWidget* parent, const QString& title, const QString& text, Icon icon) override
    {
        RecordingMessageBox::show(parent, title, text, icon);
        generalBusyWhenShown = basGeneral::GeneralBusy;
    }
    bool generalBusyWhenShown = false;
};

// A millisecond clock that moves only when told, and an event pump that runs a
// chosen handler; both replace the real ones for the fixture's lifetime.
class ManualTime {
public:
    explicit ManualTime(int32_t start = 1000)
        : now(start)
    {
        previousClock_ = platform::setClock([this] { return now; });
    }
    ~ManualTime() { platform::setClock(std::move(previousClock_)); }
    int32_t now;
    int pumps = 0;
    std::function<void()> onPump;

private:
    platform::Clock previousClock_;
    ScopedEventPump pump_{[this] {
        ++pumps;
        if (onPump)
            onPump();
    }};
};

// Fixed 15 twips per pixel and clear busy flags for every skin test.
class SkinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setTwipsPerPixelForTesting(15, 15);
        basGeneral::SubBusy = false;
        basGeneral::GeneralBusy = false;
    }
    void TearDown() override
    {
        platform::setTwipsPerPixelForTesting(0, 0);
        basGeneral::SubBusy = false;
        basGeneral::GeneralBusy = false;
    }
};

// RGB32 pixel of red, green, blue.
inline uint32_t rgb(int red, int green, int blue)
{
    return 0xFF000000u | (uint32_t(red) << 16) | (uint32_t(green) << 8) | uint32_t(blue);
}

// An image from rows of RGB32 pixels.
inline QImage imageOf(std::initializer_list<std::initializer_list<uint32_t>> rows)
{
    const int height = int(rows.size());
    const int width = int(rows.begin()->size());
    QImage image(width, height, QImage::Format_RGB32);
    int y = 0;
    for (const auto& row : rows) {
        int x = 0;
        for (uint32_t pixel : row)
            image.setPixel(x++, y, pixel);
        ++y;
    }
    return image;
}

inline QImage filled(int width, int height, uint32_t pixel)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(pixel);
    return image;
}

// One row of an image as RGB32 pixels (alpha forced on).
inline std::vector<uint32_t> rowOf(const QImage& image, int y)
{
    std::vector<uint32_t> row;
    for (int x = 0; x < image.width(); ++x)
        row.push_back(image.pixel(x, y) | 0xFF000000u);
    return row;
}

inline std::vector<int> redsOf(const QImage& image, int y)
{
    std::vector<int> reds;
    for (int x = 0; x < image.width(); ++x)
        reds.push_back(qRed(image.pixel(x, y)));
    return reds;
}
