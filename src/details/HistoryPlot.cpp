/*
 * Draws the last hour or the last day of a MemoryHistory as lines of memory in use, cache, swap
 * and pressure, with dotted marks where applications closed. It describes the point under the
 * pointer in a tooltip and through accessibility. The time axis always ends at the newest second
 * of the hour ring, whichever span is shown. startTime clips the axis to the span and to the
 * oldest sample. plotArea is recomputed from the font and the memory labels on every call, so
 * drawing, pointer lookup and the marks use the same geometry. setSpan and setClosedApplications
 * only store their values and schedule a repaint.
 */
#include "details/HistoryPlot.h"
#include "core/language/DetailsTexts.h"
#include "core/language/Language.h"
#include "core/language/WatchTexts.h"

#include "platform/os/EscapedText.h"

#include <QAccessible>
#include <QDateTime>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <type_traits>
#include <cmath>

// Fixed colours, independent of the palette, shared by the legend and the lines so each matches
// its swatch.
const QColor HistoryPlot::kInUse(0x1c, 0x5f, 0xc8);
const QColor HistoryPlot::kCache(0x2e, 0x9e, 0x4f);
const QColor HistoryPlot::kSwap(0xc8, 0x3a, 0x3a);
const QColor HistoryPlot::kPressure(0xe0, 0x8c, 0x00);

HistoryPlot::HistoryPlot(const MemoryHistory& history, QWidget* parent)
    : QWidget(parent)
    , history_(history)
{
    // Without mouse tracking, move events would arrive only while a button is held, and the
    // tooltip would not follow the pointer.
    setMouseTracking(true);
    // paintEvent fills the whole rectangle with the base colour, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void HistoryPlot::setSpan(Span span)
{
    span_ = span;
    update();
}

void HistoryPlot::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        update(); // the axis and the legend are drawn in the language in use
}

uint32_t HistoryPlot::gapSeconds() const
{
    // Two neighbouring samples further apart than this are treated as separated by unrecorded
    // time. The hour ring counts in seconds and the day ring in minutes, so each has its own
    // threshold.
    return span_ == Span::Hour ? MemoryHistory::kHourGapSeconds : MemoryHistory::kDayGapSeconds;
}

uint32_t HistoryPlot::endTime() const
{
    const auto& hour = history_.lastHour();
    // Both spans end at the hour ring's newest sample; 0 when no second is recorded yet.
    return hour.empty() ? 0 : hour.newest().time;
}

template <typename Ring> uint32_t HistoryPlot::startTime(const Ring& ring) const
{
    const uint32_t end = endTime();
    const uint32_t span = span_ == Span::Hour ? 3600 : 86400;
    // Starts one span before the end, no earlier than the oldest sample, and at least 60 s before
    // the end. For example, with end 10000 and an hour ring starting at 9990, max gives 9990 and
    // min gives 9940, so the axis still covers a minute.
    uint32_t start = end > span ? end - span : 0;
    if (!ring.empty())
        start = std::max(start, ring.at(0).time);
    return std::min(start, end > 60 ? end - 60 : 0);
}

namespace {
constexpr int kGridLines = 4;

// "45 s", "12 min", "3 h 05 min".
QString durationText(uint32_t seconds)
{
    // For example, 3725 s gives "1 h 02 min": 3725 / 3600 = 1, and the remaining 125 s give 2
    // whole minutes, padded to two digits.
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min").arg(seconds / 60);
    return QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'));
}
} // namespace

QRectF HistoryPlot::plotArea() const
{
    const QFontMetrics metrics = fontMetrics();
    // A row for the legend on top; the left margin fits the widest memory label, but never less
    // than "0 MB".
    const int legend = metrics.height() + 8;
    // Room for the widest memory figure on the left, one line of times below.
    int scale = metrics.horizontalAdvance(QStringLiteral("0 MB"));
    for (const QString& label : memoryScale())
        scale = std::max(scale, metrics.horizontalAdvance(label));
    const int left = scale + 8;
    const int bottom = metrics.height() + 6;
    // Width and height never fall below 1, so the divisions by the area's size in timeAt and
    // elsewhere never divide by zero.
    return QRectF(left, legend, std::max(width() - left - 8, 1), std::max(height() - legend - bottom, 1));
}

template <typename Ring> uint64_t HistoryPlot::topKiB(const Ring& ring) const
{
    // Starting at 1 keeps yOf from dividing by zero on a ring whose figures are all zero. The top
    // is the largest total or swap figure in the ring.
    uint64_t top = 1;
    for (std::size_t i = 0; i < ring.size(); ++i)
        top = std::max({top, ring.at(i).totalKiB, ring.at(i).swapUsedKiB});
    return top;
}

template <typename Ring> QStringList HistoryPlot::memoryScaleOf(const Ring& ring) const
{
    QStringList labels;
    if (ring.empty())
        return labels;
    const uint64_t top = topKiB(ring);
    for (int i = 0; i <= kGridLines; ++i)
        labels << DetailsTexts::size(top * 1024 * uint64_t(i) / kGridLines);
    return labels;
}

template <typename Ring> QStringList HistoryPlot::timeScaleOf(const Ring& ring) const
{
    QStringList labels;
    if (ring.empty())
        return labels;
    const uint32_t end = endTime();
    const uint32_t start = startTime(ring);
    const QLocale locale = Language::locale();
    // Seconds too while the span is a few minutes, or the times would repeat.
    const QString format = end - start < 600 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
    for (int i = 0; i <= kGridLines; ++i) {
        // The step is computed in 64 bits and floors, so the last label falls exactly on the end.
        const uint32_t time = start + uint32_t(uint64_t(end - start) * uint64_t(i) / kGridLines);
        labels << locale.toString(QDateTime::fromSecsSinceEpoch(time), format);
    }
    return labels;
}

QStringList HistoryPlot::memoryScale() const
{
    return span_ == Span::Hour ? memoryScaleOf(history_.lastHour()) : memoryScaleOf(history_.lastDay());
}

QStringList HistoryPlot::timeScale() const
{
    return span_ == Span::Hour ? timeScaleOf(history_.lastHour()) : timeScaleOf(history_.lastDay());
}

QString HistoryPlot::gatheredNote() const
{
    const auto say = [this](const char* source) { return DetailsTexts::text(source); };
    const auto gathered = [&](const auto& ring) {
        // Counted from the oldest sample to the hour ring's newest second; a ring with fewer than
        // two samples counts as 0 s.
        const uint32_t seconds = ring.size() < 2 ? 0 : endTime() - ring.at(0).time;
        return say(QT_TRANSLATE_NOOP("DetailsTexts", "Gathered so far: %1")).arg(durationText(seconds));
    };
    if (span_ == Span::Hour) {
        if (history_.lastHour().empty())
            return say(QT_TRANSLATE_NOOP("DetailsTexts", "Gathering: no second recorded yet"));
        return gathered(history_.lastHour());
    }
    if (history_.lastDay().empty())
        return say(QT_TRANSLATE_NOOP("DetailsTexts", "Gathering: the first minute is not complete yet"));
    return gathered(history_.lastDay());
}

void HistoryPlot::drawScales(QPainter& painter) const
{
    const QRectF area = plotArea();
    const QFontMetrics metrics = fontMetrics();
    painter.setPen(palette().text().color());
    const QStringList memory = memoryScale();
    // A short plot has room for its bottom and top figures alone.
    const bool roomForAll = area.height() >= kGridLines * (metrics.height() + 2);
    for (int i = 0; i < memory.size(); ++i) {
        if (!roomForAll && i != 0 && i != kGridLines)
            continue;
        const qreal y = area.bottom() - area.height() * i / kGridLines;
        const QRectF box(0, y - metrics.height() / 2.0, area.left() - 4, metrics.height());
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, memory[i]);
    }
    const QStringList times = timeScale();
    for (int i = 0; i < times.size(); ++i) {
        const qreal x = area.left() + area.width() * i / kGridLines;
        const qreal half = metrics.horizontalAdvance(times[i]) / 2.0 + 2;
        // The first and last stay inside the widget.
        const qreal left = std::clamp(x - half, 0.0, std::max(0.0, width() - 2 * half));
        painter.drawText(QRectF(left, area.bottom() + 3, 2 * half, metrics.height()), Qt::AlignCenter, times[i]);
    }
    // The note over what is drawn in its corner.
    if (const std::optional<QRectF> box = noteBox()) {
        // The note is painted last, over any line beneath it, on a box of the base colour.
        painter.fillRect(*box, palette().base());
        painter.drawText(*box, Qt::AlignCenter, gatheredNote());
    }
}

std::optional<QRectF> HistoryPlot::noteBox() const
{
    const QRectF area = plotArea();
    const QFontMetrics metrics = fontMetrics();
    const int noteWidth = metrics.horizontalAdvance(gatheredNote()) + 8;
    const QRectF box(area.right() - noteWidth - 1, area.top() + 1, noteWidth, metrics.height() + 2);
    // When the plot is too short or too narrow for the note, it is left out entirely.
    if (box.bottom() >= area.bottom() || box.left() <= area.left())
        return std::nullopt;
    return box;
}

void HistoryPlot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QRectF area = plotArea();
    painter.setPen(QPen(palette().mid().color(), 1));
    painter.drawRect(area);
    // Only the inner three lines in each direction; the frame drawn above supplies the outer ones.
    for (int i = 1; i < kGridLines; ++i) {
        const qreal y = area.top() + area.height() * i / kGridLines;
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        const qreal x = area.left() + area.width() * i / kGridLines;
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }

    // The legend along the top.
    qreal x = area.left() + 2;
    // Each swatch is half a line tall and twice as wide, followed by its label; the entries are
    // laid out left to right.
    const int swatch = fontMetrics().height() / 2;
    const auto say = [this](const char* source) { return DetailsTexts::text(source); };
    for (const auto& [colour, label] : {std::pair{kInUse, say(QT_TRANSLATE_NOOP("DetailsTexts", "In use"))},
                                        std::pair{kCache, say(QT_TRANSLATE_NOOP("DetailsTexts", "Cache"))},
                                        std::pair{kSwap, say(QT_TRANSLATE_NOOP("DetailsTexts", "Swap"))},
                                        std::pair{kPressure, say(QT_TRANSLATE_NOOP("DetailsTexts", "Pressure"))}}) {
        const qreal middle = 4 + fontMetrics().height() / 2.0;
        painter.fillRect(QRectF(x, middle - swatch / 2.0, swatch * 2, swatch), colour);
        x += swatch * 2 + 4;
        painter.setPen(palette().text().color());
        painter.drawText(QPointF(x, 4 + fontMetrics().ascent()), label);
        x += fontMetrics().horizontalAdvance(label) + 12;
    }
    painter.save();
    // Antialiasing is limited to the series by the save and restore, so the marks, scales and note
    // keep the painter's earlier hints.
    painter.setRenderHint(QPainter::Antialiasing);
    if (span_ == Span::Hour)
        drawSeries(painter, history_.lastHour());
    else
        drawSeries(painter, history_.lastDay());
    painter.restore();
    // Closing marks and scales come after the series, so they are drawn on top of the lines.
    drawClosedMarks(painter);
    drawScales(painter);
}

template <typename Ring> void HistoryPlot::drawSeries(QPainter& painter, const Ring& ring) const
{
    if (ring.empty())
        return;
    const QRectF area = plotArea();
    const uint32_t end = endTime();
    const uint32_t start = startTime(ring);
    const qreal seconds = std::max<uint32_t>(end - start, 1);
    const uint64_t top = topKiB(ring);
    const auto xOf = [&](uint32_t time) {
        return area.left() + area.width() * (qreal(time > start ? time - start : 0) / seconds);
    };
    const auto yOf = [&](uint64_t kib) { return area.bottom() - area.height() * (qreal(kib) / top); };
    // Pressure has its own scale: 10000 hundredths, that is 100 %, reaches the top of the area,
    // whatever the memory top is.
    const auto yOfPressure = [&](int16_t hundredths) { return area.bottom() - area.height() * (hundredths / 10000.0); };

    QPainterPath used, cache, swap, pressure;
    bool pressureStarted = false;
    uint32_t previous = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const MemorySample& s = ring.at(i);
        // Samples older than the axis start are skipped, and they leave the previous time
        // untouched.
        if (s.time < start)
            continue;
        const qreal x = xOf(s.time);
        const QPointF pointUsed(x, yOf(s.usedKiB)), pointCache(x, yOf(s.cachedKiB)), pointSwap(x, yOf(s.swapUsedKiB));
        // After a time nothing was recorded, the lines start again.
        const bool afterGap = used.elementCount() > 0 && s.time - previous > gapSeconds();
        previous = s.time;
        if (used.elementCount() == 0 || afterGap) {
            used.moveTo(pointUsed);
            cache.moveTo(pointCache);
            swap.moveTo(pointSwap);
            pressureStarted = false;
        }
        used.lineTo(pointUsed);
        cache.lineTo(pointCache);
        swap.lineTo(pointSwap);
        // A sample without pressure adds no point, so the pressure line runs on to the next known
        // sample unless a gap came between.
        if (s.pressureKnown()) {
            const QPointF point(x, yOfPressure(s.pressureSome));
            if (!pressureStarted)
                pressure.moveTo(point);
            pressure.lineTo(point);
            pressureStarted = true;
        }
    }
    // Cache and swap are drawn first, and in use is drawn over them; pressure is dashed and
    // thinner, and is drawn last.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kCache, 2));
    painter.drawPath(cache);
    painter.setPen(QPen(kSwap, 2));
    painter.drawPath(swap);
    painter.setPen(QPen(kInUse, 2));
    painter.drawPath(used);
    painter.setPen(QPen(kPressure, 1.5, Qt::DashLine));
    painter.drawPath(pressure);
}

template <typename Ring> uint32_t HistoryPlot::timeAt(const Ring& ring, int x) const
{
    const QRectF area = plotArea();
    const uint32_t start = startTime(ring);
    // A pointer in the margins clamps to the start or the end of the axis.
    const qreal fraction = std::clamp((x - area.left()) / area.width(), 0.0, 1.0);
    return start + static_cast<uint32_t>(fraction * (endTime() - start));
}

template <typename Ring> int HistoryPlot::nearestIndex(const Ring& ring, int x) const
{
    if (ring.empty())
        return -1;
    const uint32_t start = startTime(ring);
    const uint32_t time = timeAt(ring, x);
    int best = -1;
    uint32_t bestDistance = UINT32_MAX;
    // A linear scan over the shown samples. On equal distance the earlier sample is kept, because
    // the comparison is strict. It returns -1 when no sample lies on the axis.
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const uint32_t t = ring.at(i).time;
        if (t < start)
            continue;
        const uint32_t distance = t > time ? t - time : time - t;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

template <typename Ring> QString HistoryPlot::describe(const Ring& ring, int index) const
{
    const MemorySample& s = ring.at(static_cast<std::size_t>(index));
    const QLocale locale = Language::locale();
    const auto say = [this](const char* source) { return DetailsTexts::text(source); };
    const auto size = [this](uint64_t kib) { return DetailsTexts::size(kib * 1024); };
    QString text = locale.toString(QDateTime::fromSecsSinceEpoch(s.time), QStringLiteral("HH:mm:ss"));
    text +=
        QLatin1Char('\n') + say(QT_TRANSLATE_NOOP("DetailsTexts", "In use")) + QStringLiteral(": ") + size(s.usedKiB);
    text +=
        QLatin1Char('\n') + say(QT_TRANSLATE_NOOP("DetailsTexts", "Cache")) + QStringLiteral(": ") + size(s.cachedKiB);
    text +=
        QLatin1Char('\n') + say(QT_TRANSLATE_NOOP("DetailsTexts", "Swap")) + QStringLiteral(": ") + size(s.swapUsedKiB);
    text += QLatin1Char('\n') + say(QT_TRANSLATE_NOOP("DetailsTexts", "Pressure")) + QStringLiteral(": ");
    text += s.pressureKnown() ? locale.toString(s.pressureSome / 100.0, 'f', 2) + QStringLiteral(" %")
                              : say(QT_TRANSLATE_NOOP("DetailsTexts", "No pressure information"));
    // Only the day ring keeps the largest applications, one set per minute at the same index. Ids
    // are shortened before being escaped.
    if constexpr (std::is_same_v<Ring, MemoryHistory::DayRing>) {
        const std::vector<ApplicationFigure> largest = history_.applicationsOfDay(std::size_t(index));
        if (!largest.empty())
            text += QLatin1Char('\n') + say(QT_TRANSLATE_NOOP("DetailsTexts", "Largest applications:"));
        for (const ApplicationFigure& app : largest) {
            text += QStringLiteral("\n  ")
                    + platform::escapedLine(DetailsTexts::shortened(app.id, DetailsTexts::kShownNameLength))
                    + QStringLiteral(": ") + size(app.kib);
        }
    }
    return text;
}

// The sample nearest to x, or where x lies between two samples with nothing recorded
// between them, that time.
template <typename Ring> QString HistoryPlot::describeNear(const Ring& ring, int x) const
{
    const int index = nearestIndex(ring, x);
    if (index < 0)
        return QString();
    const uint32_t time = timeAt(ring, x);
    const auto at = std::size_t(index);
    const uint32_t nearest = ring.at(at).time;
    std::size_t before = at, after = at;
    // Takes the neighbour on the pointer's side of the nearest sample, so the pair brackets the
    // pointer when one exists.
    if (time < nearest && at > 0)
        before = at - 1;
    else if (time > nearest && at + 1 < ring.size())
        after = at + 1;
    if (before != after && ring.at(after).time - ring.at(before).time > gapSeconds()) {
        const QLocale locale = Language::locale();
        const QString format = span_ == Span::Hour ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
        const auto clock = [&locale, &format](uint32_t t) {
            return locale.toString(QDateTime::fromSecsSinceEpoch(t), format);
        };
        const uint32_t step = span_ == Span::Hour ? 1 : 60;
        // For example, with hour samples at 100 and 160 and a threshold under 60, a pointer at
        // time 130 finds the gap from 101 to 160 and reports it instead of a sample.
        const uint32_t from = ring.at(before).time + step, to = ring.at(after).time;
        if (time >= from && time < to)
            return DetailsTexts::text(
                       QT_TRANSLATE_NOOP("DetailsTexts", "Nothing recorded from %1 to %2 (Kestro was not running)"))
                .arg(clock(from), clock(to));
    }
    return describe(ring, index);
}

QString HistoryPlot::describeAt(int x) const
{
    QString text =
        span_ == Span::Hour ? describeNear(history_.lastHour(), x) : describeNear(history_.lastDay(), x);
    // Closings within a few pixels of the pointer are added under the sample or gap text.
    if (const QString closed = closedNear(x); !closed.isEmpty())
        text += QLatin1Char('\n') + closed;
    return text;
}

QString HistoryPlot::description() const
{
    // pointedX_ is -1 while the pointer is outside the widget, so the description falls back to
    // the newest sample.
    return pointedX_ >= 0 ? describeAt(pointedX_) : describeNewest();
}

QString HistoryPlot::describeNewest() const
{
    QString text;
    if (span_ == Span::Hour)
        text = history_.lastHour().empty() ? QString() : describe(history_.lastHour(), int(history_.lastHour().size()) - 1);
    else
        text = history_.lastDay().empty() ? QString() : describe(history_.lastDay(), int(history_.lastDay().size()) - 1);
    // Without a pointer, every closing inside the shown span is listed, in the order closed_ holds
    // them.
    for (const ApplicationClosed& closed : closed_)
        if (xOfClosing(closed.time))
            text += QLatin1Char('\n') + closedLine(closed);
    return text;
}

void HistoryPlot::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Forgets the pointer, so description() returns to the newest sample, and announces the
    // change.
    pointedX_ = -1;
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

void HistoryPlot::mouseMoveEvent(QMouseEvent* event)
{
    pointedX_ = qRound(event->position().x());
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
    const QString text = describeAt(pointedX_);
    // Empty when the ring is empty and no closing is near, and then any tooltip is hidden.
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), text, this);
}

void HistoryPlot::setClosedApplications(const std::deque<ApplicationClosed>& closed)
{
    // Copies the closings into the widget's own container, so later changes to the caller's deque
    // do not affect what is drawn.
    closed_.assign(closed.begin(), closed.end());
    update();
}

std::optional<qreal> HistoryPlot::xOfClosing(uint32_t time) const
{
    const uint32_t end = endTime();
    const uint32_t start = span_ == Span::Hour ? startTime(history_.lastHour()) : startTime(history_.lastDay());
    // No position while no second is recorded, or when the closing falls outside the axis, so
    // those marks are neither drawn nor described.
    if (end == 0 || time < start || time > end)
        return std::nullopt;
    const QRectF area = plotArea();
    // Uses the same proportion as xOf in drawSeries, with the divisor floored at 1 s, so a mark
    // lines up with the samples around it.
    return area.left() + area.width() * (qreal(time - start) / std::max<uint32_t>(end - start, 1));
}

void HistoryPlot::drawClosedMarks(QPainter& painter) const
{
    const QRectF area = plotArea();
    painter.save();
    painter.setPen(QPen(palette().text().color(), 1.5, Qt::DotLine));
    for (const ApplicationClosed& closed : closed_) {
        if (const std::optional<qreal> x = xOfClosing(closed.time))
            painter.drawLine(QPointF(*x, area.top()), QPointF(*x, area.bottom()));
    }
    painter.restore();
}

QString HistoryPlot::closedLine(const ApplicationClosed& closed) const
{
    return Language::locale().toString(QDateTime::fromSecsSinceEpoch(closed.time), QStringLiteral("HH:mm:ss"))
           + QLatin1Char(' ') + WatchTexts::closedHeadline(closed);
}

QString HistoryPlot::closedNear(int x) const
{
    // A closing is reported when its mark lies within this many pixels of the pointer; several
    // near one another are listed one per line.
    constexpr qreal kReach = 4; // pixels either side of a mark
    QStringList lines;
    for (const ApplicationClosed& closed : closed_) {
        const std::optional<qreal> at = xOfClosing(closed.time);
        if (at && std::abs(*at - x) <= kReach)
            lines << closedLine(closed);
    }
    return lines.join(QLatin1Char('\n'));
}
