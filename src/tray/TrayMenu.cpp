/*
 * Fills the notification-area icon's menu with four actions that start without text and carry
 * fixed object names; the owning window sets their texts later.
 */
#include "TrayMenu.h"

#include <QAction>

namespace {
QAction* namedAction(QMenu* menu, const char* name)
{
    QAction* action = menu->addAction(QString());
    action->setObjectName(QString::fromLatin1(name));
    return action;
}
} // namespace

// Members initialise in declaration order, so the menu reads show, details, optimise, a separator,
// then quit.
TrayMenu::TrayMenu(QWidget* parent)
    : QMenu(parent)
    , showAction(namedAction(this, "show"))
    , detailsAction(namedAction(this, "details"))
    , optimiseAction(namedAction(this, "optimise"))
    , quitAction((addSeparator(), namedAction(this, "quit")))
{
    setObjectName(QStringLiteral("TrayMenu"));
}

void TrayMenu::setTexts(const QString& show, const QString& optimise, const QString& quit)
{
    showAction->setText(show);
    optimiseAction->setText(optimise);
    quitAction->setText(quit);
}
