#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

namespace platform {
class PropertyBag;
}

// The horizontal gauge: a glossy bar that grows from the left edge toward a whole
// number between Min and Max. A new value slides in, one timer tick per step; the
// bar is green below 80 per cent of Max and red from 80 per cent up. The control is
// always 225 twips high.
//
// A fresh instance holds Min = Max = Value = 0; its host starts it with
// InitProperties() (a new gauge) or ReadProperties() (a stored one), which set Max
// first, before any Value.
class VistaProg : public QWidget {
    Q_OBJECT
    // Hosts may set these by name, e.g. setProperty("Value", 42).
    Q_PROPERTY(int Value READ Value WRITE setValue)
    Q_PROPERTY(int Max READ Max WRITE setMax)
    Q_PROPERTY(int Min READ Min WRITE setMin)

public:
    // The pictures the pieces can show, named after the elements that hold them.
    enum class Source {
        BarMainTmpGr, // green bar
        BarMainRd,    // red bar
        RedProgLeft,  // red left cap
        RedProgRight, // red right cap
        lefton,       // green left cap
        leftoff,      // empty left cap
        rightoff,     // empty right cap
    };

    static constexpr int kHeightTwips = 225;
    static constexpr int kCapWidthTwips = 30;
    static constexpr int kTrackLeftTwips = 15;
    static constexpr int kEmptyBarWidthTwips = 15;

    explicit VistaProg(QWidget* parent = nullptr);

    int Value() const { return value_; }
    void setValue(int v);
    int Max() const { return max_; }
    void setMax(int v);
    int Min() const { return min_; }
    void setMin(int v);

    // Host events: a new gauge placed on a form, and the stored property set.
    void InitProperties();
    void ReadProperties(const platform::PropertyBag& bag);
    void WriteProperties(platform::PropertyBag& bag) const;

    // Timer ticks, public so that tests step the animation themselves.
    void TmrMaduAnimatePlus_Timer();
    void TmrMaduAnimateMinus_Timer();

    // Redraws the bar and the caps for the shown value.
    void UpdateBar();
    // The host changed the control's size.
    void Resize();

    // State the logic decides, for tests and for painting.
    bool RedMode() const { return redMode_; }
    int TargetValue() const { return targetValue_; }
    bool isRisingTimerEnabled() const { return tmrMaduAnimatePlus_.isActive(); }
    bool isFallingTimerEnabled() const { return tmrMaduAnimateMinus_.isActive(); }
    Source barPicture() const { return barPicture_; }
    Source leftCapPicture() const { return leftCapPicture_; }
    Source rightCapPicture() const { return rightCapPicture_; }
    int barWidthTwips() const { return barWidthTwips_; }
    double rightCapLeftTwips() const { return rightCapLeftTwips_; }
    double trackWidthTwips() const { return trackWidthTwips_; }
    double outerWidthTwips() const;
    double heightTwips() const;

    QSize sizeHint() const override;

signals:
    // "Value", "Max" or "Min": tells a designer that the form changed.
    void propertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int percentOf(int v) const;
    void stepTowardTarget(QTimer& timer, int direction);
    int fixedHeightPixels() const;
    void requestRepaint();

    int min_ = 0;
    int value_ = 0;
    int max_ = 0;
    bool redMode_ = false;
    int targetValue_ = 0;

    QTimer tmrMaduAnimateMinus_;
    QTimer tmrMaduAnimatePlus_;

    Source barPicture_ = Source::BarMainTmpGr;
    Source leftCapPicture_ = Source::leftoff;
    Source rightCapPicture_ = Source::rightoff;
    int barWidthTwips_ = kEmptyBarWidthTwips;
    double rightCapLeftTwips_ = 0;
    double trackWidthTwips_ = 0;

    // What the last repaint request was for.
    struct DrawnPieces {
        Source bar = Source::BarMainTmpGr;
        Source leftCap = Source::leftoff;
        Source rightCap = Source::rightoff;
        int barWidth = -1; // nothing requested yet
        double rightCapLeft = 0;
        double trackWidth = 0;
        bool operator==(const DrawnPieces&) const = default;
    };
    DrawnPieces requested_;
};
