#pragma once

#include "core/watching/ClosedApplications.h"
#include "core/watching/MemoryHistory.h"

#include <QColor>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <optional>
#include <vector>

// The memory history drawn with QPainter: memory in use, page cache and swap in use
// against the total, and the pressure ("some" avg10) on a scale of its own. The times
// run along the bottom, the memory up the left side in the details' unit; a note in
// the top right corner says how much of the span has been gathered. Hovering shows
// the time and the figures of the nearest sample, on the day's plot the largest
// applications of that minute too. Where nothing was recorded (Kestro was not
// running) the lines break, and pointing there says so.
// An application the system closed for want of memory is marked by a vertical line
// at its time, named in the tooltip there and in what a screen reader is told of the plot.
class HistoryPlot : public QWidget {
    Q_OBJECT
public:
    enum class Span { Hour, Day };

    static const QColor kInUse;
    static const QColor kCache;
    static const QColor kSwap;
    static const QColor kPressure;

    HistoryPlot(const MemoryHistory& history, QWidget* parent = nullptr);

    void setSpan(Span span);
    Span span() const { return span_; }

    // The tooltip text for the sample nearest to x (in the widget), empty where none.
    QString describeAt(int x) const;
    // The same for the newest sample of the span shown: what a screen reader says of
    // the plot.
    QString describeNewest() const;
    // What a screen reader says of the plot: the moment pointed at, else the newest.
    QString description() const;
    // The scales as drawn: the memory at the bottom line, each grid line and the top;
    // the clock times under the left edge, the three quarters and the right edge.
    // Empty while there is nothing to draw.
    QStringList memoryScale() const;
    QStringList timeScale() const;
    // How much of the span is gathered ("Gathered so far: 12 min"), or that the last
    // day has no minute yet.
    QString gatheredNote() const;
    // Where the note is drawn: the plot's top right corner, inside its frame. None
    // where the plot is too short to hold it above its time scale (a small screen at
    // scale 2).
    std::optional<QRectF> noteBox() const;

    // The applications the system closed (the watching session keeps them).
    void setClosedApplications(const std::deque<ApplicationClosed>& closed);
    // The closings marked within a few pixels of x, one a line ("14:05:09 Firefox was
    // closed: memory ran out"); empty where none.
    QString closedNear(int x) const;

    QSize sizeHint() const override { return {640, 200}; }
    QSize minimumSizeHint() const override { return {240, 80}; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    template <typename Ring> void drawSeries(QPainter& painter, const Ring& ring) const;
    // The time x (in the widget) stands for.
    template <typename Ring> uint32_t timeAt(const Ring& ring, int x) const;
    template <typename Ring> int nearestIndex(const Ring& ring, int x) const;
    template <typename Ring> QString describe(const Ring& ring, int index) const;
    template <typename Ring> QString describeNear(const Ring& ring, int x) const;
    // The seconds between two samples beyond which nothing was recorded.
    uint32_t gapSeconds() const;
    QRectF plotArea() const;
    template <typename Ring> uint64_t topKiB(const Ring& ring) const;
    template <typename Ring> QStringList memoryScaleOf(const Ring& ring) const;
    template <typename Ring> QStringList timeScaleOf(const Ring& ring) const;
    void drawScales(QPainter& painter) const;
    // The time the plot's left edge stands for, and the seconds across it: the span
    // chosen, or less while the history is younger than that (at least a minute), so
    // that a young history fills the width.
    template <typename Ring> uint32_t startTime(const Ring& ring) const;
    uint32_t endTime() const;
    // Where time falls across the plot as drawn now; nothing outside the span shown.
    std::optional<qreal> xOfClosing(uint32_t time) const;
    void drawClosedMarks(QPainter& painter) const;
    QString closedLine(const ApplicationClosed& closed) const;

    const MemoryHistory& history_;
    Span span_ = Span::Hour;
    int pointedX_ = -1; // where the pointer rests; -1 while it is elsewhere
    std::vector<ApplicationClosed> closed_;
};
