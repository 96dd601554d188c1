#pragma once

#include <QString>

class QWidget;

namespace platform {

// The message boxes the program shows. The program uses QMessageBox; tests
// install a recorder.
class MessageBox {
public:
    enum class Icon { Information, Warning, Critical };
    virtual ~MessageBox() = default;
    virtual void show(QWidget* parent, const QString& title, const QString& text, Icon icon) = 0;
};

MessageBox& messageBox();
// Installs a message box and returns the previous one; nullptr restores QMessageBox.
MessageBox* setMessageBox(MessageBox* box);

} // namespace platform
