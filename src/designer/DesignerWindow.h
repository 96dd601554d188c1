#pragma once

#include "platform/forms/FormDefinition.h"

#include <QMainWindow>
#include <QString>
#include <optional>

class FormPreview;
class QAction;
class QMenu;
class QLabel;
class QScrollArea;
class shtStyles;

// The designer: a stored form definition (forms/*.kfm) shown with its buttons as
// they will look, the button style page docked beside it for the selected
// buttons, and saving the restyled form back.
class DesignerWindow : public QMainWindow {
    Q_OBJECT
public:
    static const QString kTitle;

    // programFolder is where the style page looks for a themes folder; empty
    // means the running program's folder.
    explicit DesignerWindow(const QString& programFolder = QString(), QWidget* parent = nullptr);
    ~DesignerWindow() override;

    // Opens a form definition, after asking about unsaved changes. A form that
    // cannot be read is reported and the one shown stays. Gives true when the
    // form was opened.
    bool openForm(const QString& path);
    // Asks for a form file to open, starting in the forms folder.
    void chooseForm();
    // Writes the buttons' properties into the form and saves it atomically. A
    // failure is reported and the changes stay unsaved. A form opened from a
    // folder this user cannot write (the installed forms) is saved as a new
    // file instead, in the user's forms folder.
    bool save();
    // Saves the form as the file at path, which it is from then on.
    bool saveAs(const QString& path);
    // Asks where to save the form, offering the user's forms folder.
    void chooseSavePlace();

    // Where the open dialog starts: the installed forms (share/kestro/forms,
    // found from programFolder as the themes are), or in a build folder the
    // source tree's forms; empty when neither holds a form.
    static QString formsFolder(const QString& programFolder);
    // The user's own forms, which Kestro reads in place of its built-in ones:
    // $XDG_CONFIG_HOME/Kestro/forms.
    static QString userFormsFolder();

    bool hasForm() const { return form_.has_value(); }
    QString formPath() const { return formPath_; }
    FormPreview* preview() const { return preview_; }
    shtStyles* stylePage() const { return stylePage_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // A change of language names the menus, the selection and the title anew.
    void changeEvent(QEvent* event) override;

private:
    void createMenus();
    void nameMenus();
    // Writes the form to formPath_; a failure is reported.
    bool writeForm();
    // Asks whether to save unsaved changes; true when the caller may go on.
    bool settleUnsavedChanges();
    void fitToForm();
    void markChanged();
    void showSelection();
    void updateTitle();

    FormPreview* preview_ = nullptr;
    QScrollArea* formArea_ = nullptr;
    shtStyles* stylePage_ = nullptr;
    QLabel* selectionLabel_ = nullptr;
    std::optional<platform::FormDefinition> form_;
    QString formPath_;
    QString programFolder_;
    struct Menus {
        QMenu* file = nullptr;
        QAction* open = nullptr;
        QAction* save = nullptr;
        QAction* saveAs = nullptr;
        QAction* quit = nullptr;
        QMenu* edit = nullptr;
        QAction* selectAll = nullptr;
        QAction* selectNone = nullptr;
    } menus_;
};
