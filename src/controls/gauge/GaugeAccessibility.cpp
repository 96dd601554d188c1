/*
 * Exposes a gauge to Qt's accessibility as a progress bar whose value cannot be set by the user.
 * install() registers a factory that wraps each widget of class name VistaProg in an object whose
 * value queries read the gauge's target, Min and Max on every call. announceValue() sends a
 * value-change event only while accessibility is active.
 */
#include "controls/gauge/GaugeAccessibility.h"

#include "controls/gauge/VistaProg.h"

#include "platform/forms/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class GaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit GaugeAccessible(VistaProg* gauge)
        : QAccessibleWidget(gauge, QAccessible::ProgressBar)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text which) const override
    {
        // The value read out is the target the gauge slides toward, not the figure drawn
        // mid-slide, so a listener hears the final value at once.
        if (which == QAccessible::Value)
            return QString::number(gauge()->TargetValue());
        return QAccessibleWidget::text(which);
    }

    // The figure it shows is set by its host, never by the user.
    QVariant currentValue() const override { return gauge()->TargetValue(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return gauge()->Max(); }
    QVariant minimumValue() const override { return gauge()->Min(); }
    QVariant minimumStepSize() const override { return 1; }

private:
    VistaProg* gauge() const { return static_cast<VistaProg*>(object()); }
};

QAccessibleInterface* makeGaugeAccessible(const QString& className, QObject* object)
{
    // Null for any other class or object leaves it to the other factories or to Qt's default
    // interface.
    if (className == QLatin1String("VistaProg") && object && object->isWidgetType())
        return new GaugeAccessible(static_cast<VistaProg*>(object));
    return nullptr;
}

} // namespace

namespace GaugeAccessibility {

void install()
{
    platform::installAccessibleFactory(makeGaugeAccessible);
}

void announceValue(VistaProg* gauge, int value)
{
    if (!QAccessible::isActive())
        return;
    // The event carries the new value itself; the interface's currentValue() reads the target,
    // which setValue() stores only after this call.
    QAccessibleValueChangeEvent event(gauge, value);
    QAccessible::updateAccessibility(&event);
}

} // namespace GaugeAccessibility
