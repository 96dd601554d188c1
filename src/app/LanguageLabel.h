#pragma once

#include <QLabel>

// A language label of the settings window: reachable with Tab, marked with a
// dotted frame while it has the focus, and chosen with Enter or Space as with a
// left click (the window handles the click).
class LanguageLabel : public QLabel {
    Q_OBJECT
public:
    explicit LanguageLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void chosenByKey();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
