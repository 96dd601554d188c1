// The peer of Kestro's desktop measurements: a minimal Qt window titled "Peer".
//   --interval MS  a timer that reads /proc/meminfo every MS milliseconds and does
//                  nothing else (default 10; 0: no timer);
//   --label        the window holds one label;
//   --minimized    the window starts minimised.
// With KESTRO_FIRST_PAINT_LOG set, it logs its first paint as Kestro does.
#include "app/MeasurementLog.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int interval = 10;
    bool label = false, minimized = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--interval") == 0 && i + 1 < argc)
            interval = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--label") == 0)
            label = true;
        else if (std::strcmp(argv[i], "--minimized") == 0)
            minimized = true;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Peer"));
    window.resize(501, 300);
    if (label)
        (new QLabel(QStringLiteral("Total memory 1028 MB"), &window))->move(24, 96);
    watchFirstPaint(&window);
    if (minimized)
        window.showMinimized();
    else
        window.show();

    char buffer[4096];
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t n = ::read(fd, buffer, sizeof buffer);
            ::close(fd);
        }
    });
    if (interval > 0)
        timer.start(interval);
    return app.exec();
}
