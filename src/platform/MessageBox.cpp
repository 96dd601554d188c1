/*
 * Routes every message box through one replaceable pointer. By default it points at a
 * QMessageBox-backed instance, and setMessageBox swaps it and returns the previous one so a caller
 * can put it back.
 */
#include "MessageBox.h"

#include <QMessageBox>

namespace platform {

namespace {
class QtMessageBox : public MessageBox {
public:
    void show(QWidget* parent, const QString& title, const QString& text, Icon icon) override
    {
        // Any icon other than Critical or Warning shows as Information.
        const auto qtIcon = icon == Icon::Critical ? QMessageBox::Critical
            : icon == Icon::Warning                ? QMessageBox::Warning
                                                   : QMessageBox::Information;
        QMessageBox box(qtIcon, title, text, QMessageBox::Ok, parent);
        // Blocks in a modal loop until Ok is pressed.
        box.exec();
    }
};

QtMessageBox qtBox;
MessageBox* current = &qtBox;
} // namespace

MessageBox& messageBox() { return *current; }

MessageBox* setMessageBox(MessageBox* box)
{
    MessageBox* previous = current;
    // Because nullptr restores the default, current is never null and messageBox() can always
    // dereference it.
    current = box ? box : &qtBox;
    return previous;
}

} // namespace platform
