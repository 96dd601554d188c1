#pragma once

#include <support/Recorders.h>
#include "controls/button/ctlButton.h"
#include "platform/forms/MessageBox.h"
#include "platform/desktop/PointerProbe.h"
#include "platform/forms/Screen.h"
#include "skin/basGeneral.h"

#include <QPainter>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// Every button test runs at 15 twips per pixel with the busy flags clear.
class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setTwipsPerPixelForTesting(15, 15);
        basGeneral::SubBusy = false;
        basGeneral::GeneralBusy = false;
    }
    void TearDown() override { platform::setTwipsPerPixelForTesting(0, 0); }

    // A button named like the program's, sized in pixels, with its announcements recorded.
    std::unique_ptr<ctlButton> makeButton(int widthPixels = 129, int heightPixels = 25,
                                          const QString& name = QStringLiteral("cmd_optimizar"))
    {
        auto button = std::make_unique<ctlButton>();
        button->setObjectName(name);
        button->resize(widthPixels, heightPixels);
        QObject::connect(button.get(), &ctlButton::propertyChanged, [this](const QString& key) { announced << key; });
        QObject::connect(button.get(), &ctlButton::Click, [this] { ++clicks; });
        return button;
    }

    QStringList announced;
    int clicks = 0;
};

using MessageRecorder = RecordingMessageBox;

// Says which widget lies under the pointer, for its lifetime.
class FakePointer : public platform::PointerProbe {
public:
    FakePointer() { previous_ = platform::setPointerProbe(this); }
    ~FakePointer() override { platform::setPointerProbe(previous_); }
    QPoint position() override { return {}; }
    QWidget* widgetAt(const QPoint&) override { return under; }
    QWidget* under = nullptr;

private:
    platform::PointerProbe* previous_;
};

inline QImage solidImage(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A skin state picture: a key-coloured (magenta) corner pixel, a border of
// borderColor and a fill of fillColor.
inline platform::Picture skinPicture(QColor borderColor, QColor fillColor, int size = 20)
{
    QImage image = solidImage(size, size, borderColor);
    QPainter painter(&image);
    painter.fillRect(4, 4, size - 8, size - 8, fillColor);
    painter.end();
    image.setPixel(0, 0, qRgb(255, 0, 255));
    return platform::Picture::fromImage(image);
}

// 0x00BBGGRR value of an image pixel.
inline uint32_t colorAt(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return uint32_t(qRed(p)) | uint32_t(qGreen(p)) << 8 | uint32_t(qBlue(p)) << 16;
}
