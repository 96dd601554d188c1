/*
 * Gives the settings window's language labels keyboard use and a screen-reader face. Each label's
 * constructor registers a factory that wraps any LanguageLabel in an accessible list item. That
 * item's name falls back to the label's text, and its selected state mirrors chosen(). Its press
 * action, and the Enter, Return and Space keys, all end in the chosenByKey signal, which the
 * window handles. setChosen tells assistive tools only of real changes, and paintEvent adds the
 * dotted focus frame.
 */
#include "LanguageLabel.h"

#include "platform/forms/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPainter>

namespace {

class LanguageLabelAccessible : public QAccessibleWidget {
public:
    explicit LanguageLabelAccessible(LanguageLabel* label)
        : QAccessibleWidget(label, QAccessible::ListItem)
    {
    }

    QString text(QAccessible::Text which) const override
    {
        // An explicit accessible name wins; otherwise the visible text is read.
        if (which == QAccessible::Name && widget()->accessibleName().isEmpty())
            return label()->text();
        return QAccessibleWidget::text(which);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = label()->chosen();
        return state;
    }

    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }

    // As Enter on it: the window chooses the language, once the call has returned.
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            QMetaObject::invokeMethod(label(), &LanguageLabel::chosenByKey, Qt::QueuedConnection);
        else
            QAccessibleWidget::doAction(name);
    }

private:
    LanguageLabel* label() const { return static_cast<LanguageLabel*>(object()); }
};

QAccessibleInterface* makeLanguageLabelAccessible(const QString& className, QObject* object)
{
    // A null result leaves every other object to other factories or to Qt's own interfaces.
    if (className == QLatin1String("LanguageLabel") && object && object->isWidgetType())
        return new LanguageLabelAccessible(static_cast<LanguageLabel*>(object));
    return nullptr;
}

} // namespace

LanguageLabel::LanguageLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    // Each label's constructor registers the factory, so it is in place before a screen reader
    // first asks for this label's interface.
    platform::installAccessibleFactory(makeLanguageLabelAccessible);
    // Tab focus only: a click does not focus the label, and a plain QLabel could not be reached
    // with Tab at all.
    setFocusPolicy(Qt::TabFocus);
}

void LanguageLabel::setChosen(bool chosen)
{
    // An unchanged value raises no event, so screen readers hear only real changes.
    if (chosen == chosen_)
        return;
    chosen_ = chosen;
    // The event is built only while an assistive tool listens, and its state marks just the
    // selected flag as changed.
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void LanguageLabel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Accepting the key keeps it from reaching the parent, for example a dialog's default
        // button; any other key goes to QLabel.
        event->accept();
        emit chosenByKey();
        return;
    default: QLabel::keyPressEvent(event);
    }
}

void LanguageLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    // Without focus, the plain label painting is all that is drawn.
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 0, Qt::DotLine));
    // Shrinking by one keeps the right and bottom lines inside the widget, and pen width 0 draws
    // one device pixel at any scaling.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
