#include "platform/desktop/WebOpener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

void DesktopWebOpener::open(const QUrl& address, std::function<void()> failed)
{
    if (!address.isValid()
        || (address.scheme() != QLatin1String("https") && address.scheme() != QLatin1String("http"))) {
        failed();
        return;
    }
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(address))
            failed();
        return;
    }
    // The process object lives until xdg-open ends, which may be when the browser
    // it started ends; it is not tied to any window, so closing Kestro leaves the
    // browser running.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({address.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int exitCode, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || exitCode != 0)
                             failed();
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // a crash or a timeout ends in finished() as well
        failed();
        process->deleteLater();
    });
    process->start();
}

} // namespace platform
