#pragma once

#include <QLabel>

// A language label of the settings window: reachable with Tab, marked with a
// dotted frame while it has the focus, and chosen with Enter or Space as with a
// left click (the window handles the click). A screen reader reads it as a
// selectable item, selected while its language is the interface's, that its
// press action chooses.
class LanguageLabel : public QLabel {
    Q_OBJECT
public:
    explicit LanguageLabel(const QString& text, QWidget* parent = nullptr);

    // Whether its language is the interface's now; the window says.
    bool chosen() const { return chosen_; }
    void setChosen(bool chosen);

signals:
    void chosenByKey();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool chosen_ = false;
};
