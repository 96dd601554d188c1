/*
 * Supplies the program's message boxes through one pointer: messageBox() returns whatever
 * setMessageBox last installed, and with none installed, the QMessageBox-backed implementation
 * kept in this file. Both box kinds are modal and block in exec() until answered.
 */
#include "platform/forms/MessageBox.h"

#include <QMessageBox>

namespace platform {

namespace {
class QtMessageBox : public MessageBox {
public:
    void show(QWidget* parent, const QString& title, const QString& text, Icon icon) override
    {
        // Information and any icon value not listed here map to QMessageBox::Information.
        const auto qtIcon = icon == Icon::Critical  ? QMessageBox::Critical
                            : icon == Icon::Warning ? QMessageBox::Warning
                                                    : QMessageBox::Information;
        QMessageBox box(qtIcon, title, text, QMessageBox::Ok, parent);
        // Paths and addresses in a message can be selected and copied.
        box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        box.exec();
    }

    SaveAnswer askToSave(QWidget* parent, const QString& title, const QString& text) override
    {
        QMessageBox box(QMessageBox::Warning, title, text,
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
        box.setDefaultButton(QMessageBox::Save);
        box.setEscapeButton(QMessageBox::Cancel);
        // Only the Save and Discard buttons give an answer of their own; Escape, closing the box
        // or any other result falls to default and answers Cancel, which loses nothing.
        switch (box.exec()) {
        case QMessageBox::Save: return SaveAnswer::Save;
        case QMessageBox::Discard: return SaveAnswer::Discard;
        default: return SaveAnswer::Cancel;
        }
    }
};

QtMessageBox qtBox;
MessageBox* chosenBox = &qtBox;
} // namespace

MessageBox& messageBox()
{
    return *chosenBox;
}

MessageBox* setMessageBox(MessageBox* box)
{
    MessageBox* previous = chosenBox;
    // Passing nullptr falls back to qtBox, so chosenBox is never null and messageBox() can
    // dereference it without a check.
    chosenBox = box ? box : &qtBox;
    return previous;
}

} // namespace platform
