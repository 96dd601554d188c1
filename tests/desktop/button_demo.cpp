// One skinned button on a white window, for the desktop test of its states. It
// prints on stdout every change of the button's state ("state N"), every Click
// ("click N") and, when the button returns to normal after the pointer left it,
// how long that took ("left after N ms").
#include "controls/button/ctlButton.h"
#include "platform/forms/Picture.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <cstdio>

namespace {

// A state face of our own: a dark border of 4 pixels around a fill.
platform::Picture face(QColor border, QColor fill)
{
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(border);
    QPainter painter(&image);
    painter.fillRect(4, 4, 16, 16, fill);
    return platform::Picture::fromImage(image);
}

void say(const char* format, long long value)
{
    std::printf(format, value);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kestro button demo"));
    window.setFixedSize(240, 90);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::white);
    window.setPalette(palette);
    window.setAutoFillBackground(true);

    auto* button = new ctlButton(&window);
    button->setObjectName(QStringLiteral("cmd_optimizar"));
    button->setGeometry(40, 30, 129, 25);
    button->InitProperties();
    button->setForeColor(0x00FFFFFF);
    button->setCaption(QStringLiteral("Optimizar"));
    button->SetSkin(face(QColor(0, 90, 0), QColor(0, 150, 0)), face(QColor(0, 110, 0), QColor(0, 190, 0)),
                    face(QColor(0, 70, 0), QColor(0, 120, 0)), QStringLiteral("1000,300,60,60,60,60,60,60"), 0, 0,
                    false);

    int clicks = 0;
    QObject::connect(button, &ctlButton::Click, [&] { say("click %lld", ++clicks); });

    // Watches the state and the pointer every few milliseconds.
    int lastState = -1;
    bool pointerInside = false;
    QElapsedTimer sinceLeft;
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const bool inside = button->rect().contains(button->mapFromGlobal(QCursor::pos()));
        if (pointerInside && !inside)
            sinceLeft.start();
        pointerInside = inside;
        const int state = button->CurState();
        if (state == lastState)
            return;
        lastState = state;
        say("state %lld", state);
        if (state == 0 && !inside && sinceLeft.isValid()) {
            say("left after %lld ms", sinceLeft.elapsed());
            sinceLeft.invalidate();
        }
    });
    watch.start();

    window.show();
    return app.exec();
}
