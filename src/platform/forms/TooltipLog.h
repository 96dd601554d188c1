#pragma once

#include "platform/forms/MeasurementLog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QObject>

// Desktop tests: with KESTRO_TOOLTIP_LOG naming a file, every tooltip window the
// program shows appends one line there, the tooltip's text with its line breaks
// written as "\n". An X server gives a tooltip's text only as pixels; this is what
// the window showed, taken from the window itself when it is shown. Without the
// variable nothing is watched.
class TooltipLog : public QObject {
public:
    static void watch(QCoreApplication* application)
    {
        if (qEnvironmentVariableIsSet("KESTRO_TOOLTIP_LOG"))
            application->installEventFilter(new TooltipLog(application));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Every event of the application passes here: the type is tested first.
        if (event->type() == QEvent::Show && watched->isWidgetType()
            && qstrcmp(watched->metaObject()->className(), "QTipLabel") == 0) {
            if (const auto* tip = qobject_cast<const QLabel*>(watched))
                append(tip->text());
        }
        return false;
    }

private:
    explicit TooltipLog(QObject* parent)
        : QObject(parent)
    {
    }

    static void append(QString text)
    {
        platform::writeMeasurementLog("KESTRO_TOOLTIP_LOG",
                                      text.replace(QLatin1Char('\n'), QLatin1String("\\n")).toUtf8());
    }
};
