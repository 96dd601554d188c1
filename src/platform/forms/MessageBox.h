#pragma once

#include <QString>

class QWidget;

namespace platform {

// The message boxes the program shows. The program uses QMessageBox; tests
// install a recorder.
class MessageBox {
public:
    enum class Icon { Information, Warning, Critical };
    enum class SaveAnswer { Save, Discard, Cancel };
    virtual ~MessageBox() = default;
    virtual void show(QWidget* parent, const QString& title, const QString& text, Icon icon) = 0;
    // Asks whether unsaved changes are to be saved before they would be lost:
    // Save, Discard or Cancel. A box that cannot ask answers Cancel, which loses nothing.
    virtual SaveAnswer askToSave(QWidget* parent, const QString& title, const QString& text)
    {
        (void)parent;
        (void)title;
        (void)text;
        return SaveAnswer::Cancel;
    }
};

MessageBox& messageBox();
// Installs a message box and returns the previous one; nullptr restores QMessageBox.
MessageBox* setMessageBox(MessageBox* box);

} // namespace platform
