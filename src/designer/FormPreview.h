#pragma once

#include "platform/forms/FormDefinition.h"

#include <QList>
#include <QPointer>
#include <QVector>
#include <QWidget>

class ctlButton;

// A stored form as the designer shows it: its skinned buttons as real ctlButton
// instances made from their stored properties, every other control as a grey
// box with its name. The buttons do not react to the mouse here: a click selects
// the button under it, a Ctrl+click adds it to the selection or takes it out,
// and a click beside the buttons clears the selection. Selected buttons carry a
// frame drawn over everything.
class FormPreview : public QWidget {
    Q_OBJECT
public:
    explicit FormPreview(QWidget* parent = nullptr);
    ~FormPreview() override;

    // Replaces what is shown by the controls of form; nothing is selected.
    void showForm(const platform::FormDefinition& form);

    // The buttons in the form's order, and the selected ones in the order they
    // were selected.
    QList<ctlButton*> buttons() const;
    QList<ctlButton*> selectedButtons() const;
    ctlButton* button(const QString& name) const;

    // Selection by a click at a point of the preview, in pixels.
    void clickAt(const QPoint& point, Qt::KeyboardModifiers modifiers);
    void select(const QList<ctlButton*>& buttons);
    void selectAll();

    // Writes every button's properties into its control in form. The button
    // rewrites its own keys; every other entry, and an entry of its own that it
    // could not read and has no value for, stays as it was.
    void writeInto(platform::FormDefinition& form) const;

    // The placeholder boxes of the controls that are not buttons, by name.
    QWidget* placeholder(const QString& name) const;

signals:
    void selectionChanged();
    // A button's stored property changed (a new skin, for one).
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class SelectionLayer;
    ctlButton* buttonAt(const QPoint& point) const;
    void setSelection(const QList<QPointer<ctlButton>>& selection);
    void removeControls();

    SelectionLayer* layer_ = nullptr;
    QVector<ctlButton*> buttons_;
    QVector<QWidget*> placeholders_;
    QList<QPointer<ctlButton>> selected_;
};
