#pragma once

#include <QMenu>

class QAction;

// The menu on the notification-area icon: show the window, the memory details,
// optimise, quit. The
// window that owns it connects the actions and sets their texts in its language.
class TrayMenu : public QMenu {
    Q_OBJECT
public:
    explicit TrayMenu(QWidget* parent = nullptr);
    void setTexts(const QString& show, const QString& optimise, const QString& quit);
    void setDetailsText(const QString& details) { detailsAction->setText(details); }

    QAction* const showAction;
    QAction* const detailsAction;
    QAction* const optimiseAction;
    QAction* const quitAction;
};
