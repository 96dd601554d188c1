#pragma once

#include "core/watching/ClosedApplications.h"
#include "core/watching/LowMemoryWatch.h"

#include <QtGlobal>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// What the low-memory warning says, in the two interface languages. Each English
// text is the source its translation is looked up by, in the context "WatchTexts" of
// translations/kestro_<language>.ts.
class WatchTexts {
public:
    // source marked with QT_TRANSLATE_NOOP("WatchTexts", ...), in the language.
    static QString text(const char* source);

    // An application's name is cut to 64 characters (platform::shortenedName) here and
    // in the body.
    // "Low memory: Firefox grew by 2.1 GB in 10 minutes", or where none grew
    // "Low memory: 180 MB available": the notification's title.
    static QString headline(const LowMemoryWarning& warning);
    // "Memory pressure 23 %, 180 MB available of 7.7 GB. Largest: Firefox (3.2 GB)."
    static QString body(const LowMemoryWarning& warning);
    // The tray tooltip's line while memory stays low.
    static QString tooltipLine(const WatchSample& sample);
    // kestro --watch: the time, the headline and the body on one line, escaped for a
    // terminal.
    static QString line(const LowMemoryWarning& warning, const QDateTime& time);
    // kestro --watch, at its start: the figures now (nothing where they cannot be
    // read) and what sets a warning off.
    static QString opening(const std::optional<WatchSample>& sample);
    // kestro --watch --json: {"time", "text", "pressure_some_avg10" (or null), "available",
    // "total", "grew_most": {"id", "name", "growth", "seconds"} or null,
    // "largest": {"id", "name", "memory"} or null}.
    static QJsonObject json(const LowMemoryWarning& warning, const QDateTime& time);
    // That object as printed: compact, on one line, escaped for a terminal.
    static QString jsonLine(const LowMemoryWarning& warning, const QDateTime& time);

    // "Firefox was closed: memory ran out": the notification's title when the system
    // closed an application (its name cut as above).
    static QString closedHeadline(const ApplicationClosed& closed);
    // Who closed it: "The kernel's out-of-memory killer ended it." and the like.
    static QString closedReason(const ApplicationClosed& closed);
    // kestro --watch: the time, the headline and the reason on one line, escaped.
    static QString closedLine(const ApplicationClosed& closed);
    // kestro --watch --json: {"event": "closed", "app", "name", "reason" (its key), "time"}.
    static QJsonObject closedJson(const ApplicationClosed& closed);
    static QString closedJsonLine(const ApplicationClosed& closed);

    // The notification's actions.
    static QString detailsAction() { return text(QT_TRANSLATE_NOOP("WatchTexts", "Details")); }
    static QString optimiseAction() { return text(QT_TRANSLATE_NOOP("WatchTexts", "Optimize")); }
    // The details window's button for one application.
    static QString freeButton() { return text(QT_TRANSLATE_NOOP("WatchTexts", "Free memory")); }
    // The settings window's check box.
    static QString settingText() { return text(QT_TRANSLATE_NOOP("WatchTexts", "Warn when memory runs low")); }
};
