#pragma once

class QByteArray;
class QCoreApplication;
class QWidget;

// Desktop tests and benchmarks learn what the program showed, and when, from files
// that environment variables name: KESTRO_FIRST_PAINT_LOG, KESTRO_TOOLTIP_LOG and
// KESTRO_SHOWN_TEXTS_LOG. Without the variable nothing is watched or written.

enum class LogWrite { Append, Replace };

// Writes line and a line break to the file the variable names, if it names one.
void writeMeasurementLog(const char* variable, const QByteArray& line, LogWrite how = LogWrite::Append);

// Start-up: the wall-clock time (nanoseconds since the epoch) at which the window's
// first paint is done goes to KESTRO_FIRST_PAINT_LOG, once. The paint is done when
// control is back in the event loop, so the time is taken from a zero timer posted
// by the first paint event.
void watchFirstPaint(QWidget* window);

// Every tooltip window the application shows appends one line to KESTRO_TOOLTIP_LOG:
// the tooltip's text, its line breaks written as "\n". An X server gives a tooltip's
// text only as pixels; this is what the window showed, taken from the window itself
// when it is shown.
void watchTooltips(QCoreApplication* application);
