#pragma once

#include <QIcon>
#include <QString>

// What the settings window asks of the main window: switching the language of both
// windows and running the optimisation. The settings window knows the main window
// only through this, so either builds and runs without the other.
class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;
    virtual void idioma(const QString& key) = 0;
    virtual void opmitiza() = 0;
    // The optimisation started by the program itself (the minute count, the usage
    // threshold): it tells the user only what is worth telling (ReclaimNotices).
    virtual void optimiseAutomatically() = 0;
    // The program's icon, of which the settings window shows the 16-pixel drawing.
    virtual QIcon programIcon() = 0;
};
