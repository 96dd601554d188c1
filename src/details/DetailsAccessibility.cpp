/*
 * Registers a factory with Qt's accessibility. HistoryPlot widgets are reported as charts whose
 * description comes from the plot itself, and splitter handles as separators; for every other
 * class the factory returns nullptr, leaving Qt's defaults.
 */
#include "details/DetailsAccessibility.h"

#include "details/HistoryPlot.h"

#include "platform/forms/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QSplitterHandle>

namespace {

class PlotAccessible : public QAccessibleWidget {
public:
    explicit PlotAccessible(HistoryPlot* plot)
        : QAccessibleWidget(plot, QAccessible::Chart)
    {
    }

    QString text(QAccessible::Text which) const override
    {
        // Only the description is the plot's own; the name and the rest come from the widget, so
        // setAccessibleName still applies.
        if (which == QAccessible::Description)
            return static_cast<const HistoryPlot*>(object())->description();
        return QAccessibleWidget::text(which);
    }
};

QAccessibleInterface* makeDetailsAccessible(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("HistoryPlot"))
        return new PlotAccessible(static_cast<HistoryPlot*>(object));
    if (className == QLatin1String("QSplitterHandle"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Separator);
    return nullptr;
}

} // namespace

namespace DetailsAccessibility {

void install()
{
    platform::installAccessibleFactory(makeDetailsAccessible);
}

} // namespace DetailsAccessibility
