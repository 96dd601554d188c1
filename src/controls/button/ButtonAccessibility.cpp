/*
 * Exposes ctlButton to assistive technology: install registers a factory that gives each ctlButton
 * an accessible Button whose name falls back to its caption and whose press action queues the
 * button's Click, and announceName tells listening tools the name changed.
 */
#include "controls/button/ButtonAccessibility.h"

#include "controls/button/ctlButton.h"

#include "platform/forms/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMetaObject>

namespace {

class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(ctlButton* button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text which) const override
    {
        // An accessible name set on the widget wins; only when it is empty does the caption serve
        // as the name.
        if (which == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->Caption();
        return QAccessibleWidget::text(which);
    }

    QStringList actionNames() const override
    {
        return {pressAction(), setFocusAction()};
    }

    // As a click: the button's Click, for the window's handler. It runs once the
    // accessibility call has returned, as a click's handler runs after the click.
    void doAction(const QString& name) override
    {
        if (name == pressAction()) {
            // A disabled button ignores the press, as it would ignore a click.
            if (widget()->isEnabled())
                QMetaObject::invokeMethod(button(), &ctlButton::Click, Qt::QueuedConnection);
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    ctlButton* button() const { return static_cast<ctlButton*>(object()); }
};

QAccessibleInterface* makeButtonAccessible(const QString& className, QObject* object)
{
    // Null for any other class leaves that object to other factories or the default interface.
    if (className == QLatin1String("ctlButton") && object && object->isWidgetType())
        return new ButtonAccessible(static_cast<ctlButton*>(object));
    return nullptr;
}

} // namespace

namespace ButtonAccessibility {

void install()
{
    platform::installAccessibleFactory(makeButtonAccessible);
}

void announceName(ctlButton* button)
{
    // With no assistive client active, no event is built or sent.
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(button, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

} // namespace ButtonAccessibility
