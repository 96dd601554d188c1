// The peer of Kestro's CPU measurement: a minimal Qt window whose 10 ms timer reads
// /proc/meminfo once per tick and does nothing else.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Peer"));
    window.resize(501, 300);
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
    timer.start(10);
    return app.exec();
}
