/*
 * Shows a stored form at screen scale. Controls of class ctlButton become real buttons built from
 * their stored properties, and every other control becomes a grey Placeholder. A transparent
 * SelectionLayer raised above them takes the mouse presses and paints the selection frames.
 * showForm rebuilds everything and sizes the widget to cover all controls plus a margin. The
 * selection is held as guarded pointers, so a deleted button drops out of it, and writeInto merges
 * each button's properties back into the matching control by name.
 */
#include "FormPreview.h"

#include "platform/forms/Screen.h"
#include "controls/button/ctlButton.h"

#include <QMouseEvent>
#include <QPainter>

using platform::pixelsFromTwips;

namespace {

// Margin in twips added to the right and below each control when the form is sized.
constexpr int kMarginTwips = 240;
constexpr int kGridTwips = 120;
// The form is never smaller than this, even when it has no controls.
const QSize kSmallestFormTwips(3000, 1500);
const QColor kFormColor(0xFC, 0xFC, 0xFD); // the windows are white, as in Kestro
const QColor kGridColor(0xD5, 0xD9, 0xDE);
const QColor kSelectionColor(0x3D, 0xA5, 0xFF);
// An exact, case-sensitive match of the stored class name decides which controls become live
// buttons.
const QString kButtonClass = QStringLiteral("ctlButton");

// A control that is not a skinned button: a grey box with its name and class.
class Placeholder : public QWidget {
public:
    Placeholder(const platform::FormDefinition::Control& control, QWidget* parent)
        : QWidget(parent)
        , text_(QStringLiteral("%1 (%2)").arg(control.name, control.className))
    {
        // The object name lets placeholder() find the box by the control's name.
        setObjectName(control.name);
        setToolTip(text_);
        setGeometry(pixelsFromTwips(control.placeTwips));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xB4, 0xB8, 0xBE));
        painter.setPen(QColor(0x70, 0x76, 0x80));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        QFont font = painter.font();
        // The font is the box height less 4 pixels, kept between 7 and 11: a 12-pixel box gets 8,
        // a 30-pixel box gets 11.
        font.setPixelSize(std::clamp(height() - 4, 7, 11));
        painter.setFont(font);
        painter.setPen(QColor(0x25, 0x28, 0x2D));
        // A 4-pixel inset on each side; longer text is cut with an ellipsis.
        const QRect inside = rect().adjusted(4, 0, -4, 0);
        painter.drawText(inside, Qt::AlignCenter,
                         painter.fontMetrics().elidedText(text_, Qt::ElideRight, inside.width()));
    }

private:
    QString text_;
};

} // namespace

// The transparent layer over all controls: it takes the mouse, so the buttons
// below never see it, and draws the selection frames.
class FormPreview::SelectionLayer : public QWidget {
public:
    explicit SelectionLayer(FormPreview* preview)
        : QWidget(preview)
        , preview_(preview)
    {
        // No background is filled, so the controls below show through and only the frames are
        // drawn.
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        setCursor(Qt::ArrowCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Only the left button changes the selection.
        if (event->button() == Qt::LeftButton)
            preview_->clickAt(event->position().toPoint(), event->modifiers());
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Reads the preview's private selection; a button deleted since it was selected leaves a
        // null guard and is skipped.
        for (const QPointer<ctlButton>& button : preview_->selected_) {
            if (!button)
                continue;
            const QRect frame = button->geometry().adjusted(-3, -3, 2, 2);
            painter.setPen(QPen(Qt::white, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(frame);
            // The dashed blue line drawn over a solid white one leaves white in its gaps.
            painter.setPen(QPen(kSelectionColor, 1, Qt::DashLine));
            painter.drawRect(frame);
            // Small handles at the corners, as designers draw them.
            painter.setPen(QPen(Qt::white, 1));
            painter.setBrush(kSelectionColor);
            for (const QPoint& corner : {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()})
                painter.drawRect(QRect(corner - QPoint(2, 2), QSize(5, 5)));
        }
    }

private:
    FormPreview* preview_;
};

FormPreview::FormPreview(QWidget* parent)
    : QWidget(parent)
{
    layer_ = new SelectionLayer(this);
    // Starts at the smallest form size, so the preview has an area before any form is shown.
    resize(pixelsFromTwips(QRect(QPoint(), kSmallestFormTwips)).size());
}

FormPreview::~FormPreview() = default;

void FormPreview::removeControls()
{
    // The selection is emptied without emitting selectionChanged; showForm emits it after
    // rebuilding.
    selected_.clear();
    for (ctlButton* button : std::as_const(buttons_))
        delete button;
    for (QWidget* box : std::as_const(placeholders_))
        delete box;
    buttons_.clear();
    placeholders_.clear();
}

void FormPreview::showForm(const platform::FormDefinition& form)
{
    removeControls();
    // bounds grows to hold every control plus the margin, and starting from the smallest size
    // keeps that as a floor.
    QRect bounds(QPoint(), kSmallestFormTwips);
    for (const platform::FormDefinition::Control& control : form.controls) {
        // Example: a control at 1000,500 sized 2000x400 reaches right 3239 and bottom 1139 with
        // the margin; united with 3000x1500, the bounds end at 3239,1499.
        bounds |= control.placeTwips.adjusted(0, 0, kMarginTwips, kMarginTwips);
        if (control.className != kButtonClass) {
            auto* box = new Placeholder(control, this);
            box->show();
            placeholders_.append(box);
            continue;
        }
        // As the windows make their buttons: the stored properties first, then
        // the place, whose resize renders the faces at the button's size.
        auto* button = new ctlButton(this);
        button->setObjectName(control.name);
        button->ReadProperties(control.properties);
        button->setGeometry(pixelsFromTwips(control.placeTwips));
        button->show();
        // Every property change of a button is relayed as changed, which the window takes as an
        // edit.
        connect(button, &ctlButton::propertyChanged, this, &FormPreview::changed);
        buttons_.append(button);
    }
    // bottomRight is inclusive, so one is added to make a size: 3240x1500 twips in the example
    // above. A fixed size keeps the scroll area from stretching the preview.
    setFixedSize(pixelsFromTwips(QRect(QPoint(), bounds.bottomRight() + QPoint(1, 1))).size());
    // The new controls were created above the layer, so it is raised again to stay on top.
    layer_->raise();
    // Emitted even if the old selection was already empty, so listeners always refresh for a new
    // form.
    emit selectionChanged();
    update();
}

QList<ctlButton*> FormPreview::buttons() const
{
    return buttons_;
}

QList<ctlButton*> FormPreview::selectedButtons() const
{
    QList<ctlButton*> selection;
    for (const QPointer<ctlButton>& button : selected_)
        if (button)
            selection << button.data();
    return selection;
}

ctlButton* FormPreview::button(const QString& name) const
{
    // The first button with that object name wins.
    for (ctlButton* button : buttons_)
        if (button->objectName() == name)
            return button;
    return nullptr;
}

QWidget* FormPreview::placeholder(const QString& name) const
{
    for (QWidget* box : placeholders_)
        if (box->objectName() == name)
            return box;
    return nullptr;
}

ctlButton* FormPreview::buttonAt(const QPoint& point) const
{
    // The one drawn last is on top.
    for (auto it = buttons_.crbegin(); it != buttons_.crend(); ++it)
        if ((*it)->geometry().contains(point))
            return *it;
    return nullptr;
}

void FormPreview::clickAt(const QPoint& point, Qt::KeyboardModifiers modifiers)
{
    ctlButton* hit = buttonAt(point);
    // A copy is edited so setSelection can compare it with the old selection.
    QList<QPointer<ctlButton>> selection = selected_;
    if (modifiers & Qt::ControlModifier) {
        // A Ctrl+click on empty space leaves the selection as it was.
        if (!hit)
            return;
        if (selection.contains(hit))
            selection.removeAll(hit);
        else
            selection.append(hit);
    } else {
        selection.clear();
        if (hit)
            selection.append(hit);
    }
    setSelection(selection);
}

void FormPreview::select(const QList<ctlButton*>& buttons)
{
    QList<QPointer<ctlButton>> selection;
    for (ctlButton* button : buttons)
        if (buttons_.contains(button) && !selection.contains(button))
            selection.append(button);
    setSelection(selection);
}

void FormPreview::selectAll()
{
    select(buttons());
}

void FormPreview::setSelection(const QList<QPointer<ctlButton>>& selection)
{
    // An equal selection in the same order emits nothing.
    if (selection == selected_)
        return;
    selected_ = selection;
    layer_->update();
    emit selectionChanged();
}

void FormPreview::writeInto(platform::FormDefinition& form) const
{
    for (ctlButton* button : buttons_) {
        // Controls are matched by the button's object name; a button without a matching control is
        // skipped.
        platform::FormDefinition::Control* control = form.control(button->objectName());
        if (!control)
            continue;
        const platform::PropertyBag stored = control->properties;
        platform::PropertyBag written = stored;
        button->WriteProperties(written);
        // Any stored key holding an Unreadable marker that the button did not write again is put
        // back, so it survives the save.
        for (const QString& key : stored.keys()) {
            const QVariant value = stored.rawValue(key);
            if (!written.contains(key) && value.metaType() == QMetaType::fromType<platform::PropertyBag::Unreadable>())
                written.put(key, value);
        }
        control->properties = written;
    }
}

void FormPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kFormColor);
    // The grid step is 120 twips in pixels, but at least 4 pixels, so the dots stay apart on
    // coarse scales.
    const int stepX = std::max(4, platform::pixelsFromTwipsX(kGridTwips));
    const int stepY = std::max(4, platform::pixelsFromTwipsY(kGridTwips));
    painter.setPen(kGridColor);
    // The dots start one step in, so none lie on the top or left edge.
    for (int y = stepY; y < height(); y += stepY)
        for (int x = stepX; x < width(); x += stepX)
            painter.drawPoint(x, y);
}

void FormPreview::resizeEvent(QResizeEvent*)
{
    // The layer always covers the whole preview, including after showForm's setFixedSize.
    layer_->setGeometry(rect());
}
