/*
 * Main window of the designer. It loads a form definition file into an optional held copy and
 * shows it through a FormPreview centred in a scroll area, with the style page docked on the
 * right. On save it writes the preview's button properties back into that copy and to disk. The
 * preview's changed signal sets the window-modified flag, which the title's [*] marker shows and
 * which settleUnsavedChanges checks before another form is opened or the window closes. formPath_
 * only means something while form_ holds a value. The style page reads the live selection through
 * a callback into the preview.
 */
#include "DesignerWindow.h"

#include "FormPreview.h"
#include "controls/button/ctlButton.h"
#include "platform/forms/MessageBox.h"
#include "platform/os/SettingsStore.h"
#include "shtStyles.h"

#include <QAction>
#include <QDir>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QScreen>
#include <QStatusBar>

const QString DesignerWindow::kTitle = QStringLiteral("Kestro Designer");

namespace {
constexpr int kFormMargin = 16;

// The designer's own icon: the installed theme's, else the drawings built in.
QIcon designerIcon()
{
    QIcon icon;
    // Each size is registered with its own QSize, so Qt can pick the nearest picture for each use.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/assets/desktop/org.kestro.Designer-%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QStringLiteral("org.kestro.Designer"), icon);
}

bool holdsForms(const QString& folder)
{
    // The empty name is refused first, because a QDir of an empty path is the current directory;
    // only regular files matching *.kfm count.
    return !folder.isEmpty() && !QDir(folder).entryList({QStringLiteral("*.kfm")}, QDir::Files).isEmpty();
}

QString formFilter()
{
    // Translated each time it is called, so a dialog opened after a language change shows the new
    // text.
    return DesignerWindow::tr("Kestro forms (*.kfm);;All files (*)");
}
} // namespace

QString DesignerWindow::formsFolder(const QString& programFolder)
{
    // The macro's relative path is joined to the program folder, and cleanPath collapses any ".."
    // steps in it.
    const QString installed =
        QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral(KESTRO_DATA_FROM_BIN "/forms")));
    if (holdsForms(installed))
        return installed;
    const QString source = QStringLiteral(KESTRO_SOURCE_FORMS);
    // Only a program run from its build folder finds the source tree's forms.
    if (QFileInfo::exists(QDir(programFolder).filePath(QStringLiteral("../CMakeCache.txt"))) && holdsForms(source))
        return source;
    // Empty makes chooseForm fall back to the current directory.
    return {};
}

QString DesignerWindow::userFormsFolder()
{
    return platform::configFolder() + QStringLiteral("/Kestro/forms");
}

DesignerWindow::DesignerWindow(const QString& programFolder, QWidget* parent)
    : QMainWindow(parent)
    , programFolder_(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder)
{
    setWindowIcon(designerIcon());
    // Made without a parent; setWidget hands it to the scroll area, which owns it from then on.
    preview_ = new FormPreview;
    formArea_ = new QScrollArea(this);
    formArea_->setWidget(preview_);
    formArea_->setAlignment(Qt::AlignCenter);
    formArea_->setBackgroundRole(QPalette::Dark);
    setCentralWidget(formArea_);

    // The lambda captures this, so the page asks the preview for the current selection each time;
    // preview_ must already exist here.
    stylePage_ = new shtStyles([this] { return preview_->selectedButtons(); }, programFolder);
    auto* dock = new QDockWidget(stylePage_->windowTitle(), this);
    dock->setObjectName(QStringLiteral("stylePageDock"));
    // Closable is left out of the features, so the dock has no close button.
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    dock->setWidget(stylePage_);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    // The style page retitles itself with the chosen file and style, and the dock's title follows
    // it.
    connect(stylePage_, &QWidget::windowTitleChanged, dock, &QWidget::setWindowTitle);

    selectionLabel_ = new QLabel(this);
    // A stretch of 1 lets the label take the free width of the status bar.
    statusBar()->addWidget(selectionLabel_, 1);
    connect(preview_, &FormPreview::selectionChanged, this, &DesignerWindow::showSelection);
    connect(preview_, &FormPreview::changed, this, &DesignerWindow::markChanged);

    // Menus are made before the title and selection texts are set; showSelection also restarts the
    // style page's timer.
    createMenus();
    updateTitle();
    showSelection();
}

DesignerWindow::~DesignerWindow() = default;

void DesignerWindow::createMenus()
{
    // Titles and texts start empty; nameMenus fills them, so the same code also serves a language
    // change.
    menus_.file = menuBar()->addMenu(QString());
    menus_.open = menus_.file->addAction(QString(), this, &DesignerWindow::chooseForm);
    menus_.open->setShortcut(QKeySequence::Open);
    menus_.save = menus_.file->addAction(QString(), this, [this] { save(); });
    menus_.save->setShortcut(QKeySequence::Save);
    menus_.saveAs = menus_.file->addAction(QString(), this, &DesignerWindow::chooseSavePlace);
    menus_.saveAs->setShortcut(QKeySequence::SaveAs);
    menus_.file->addSeparator();
    // Quit goes through close, so closeEvent still asks about unsaved changes.
    menus_.quit = menus_.file->addAction(QString(), this, &QWidget::close);
    menus_.quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    menus_.edit = menuBar()->addMenu(QString());
    menus_.selectAll = menus_.edit->addAction(QString(), preview_, &FormPreview::selectAll);
    menus_.selectAll->setShortcut(QKeySequence::SelectAll);
    // An empty list clears the selection through select, which emits selectionChanged only if
    // something was selected.
    menus_.selectNone = menus_.edit->addAction(QString(), this, [this] { preview_->select({}); });
    nameMenus();
}

void DesignerWindow::nameMenus()
{
    menus_.file->setTitle(tr("&File"));
    menus_.open->setText(tr("&Open Form..."));
    menus_.save->setText(tr("&Save"));
    menus_.saveAs->setText(tr("Save &As..."));
    menus_.quit->setText(tr("&Quit"));
    menus_.edit->setTitle(tr("&Edit"));
    menus_.selectAll->setText(tr("Select &All Buttons"));
    menus_.selectNone->setText(tr("Select &None"));
}

void DesignerWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    nameMenus();
    showSelection();
    updateTitle();
}

bool DesignerWindow::openForm(const QString& path)
{
    // Settled first, so choosing Discard and then meeting an unreadable file keeps the old form
    // shown and still marked modified.
    if (!settleUnsavedChanges())
        return false;
    QString error;
    std::optional<platform::FormDefinition> form = platform::FormDefinition::load(path, &error);
    if (!form) {
        platform::messageBox().show(this, kTitle, tr("The form \"%1\" cannot be opened.\n%2").arg(path, error),
                                    platform::MessageBox::Icon::Warning);
        return false;
    }
    // form_ and formPath_ are replaced only after a successful load.
    form_ = std::move(form);
    // Kept absolute, so the later folder checks and the save dialog do not depend on the current
    // directory.
    formPath_ = QFileInfo(path).absoluteFilePath();
    preview_->showForm(*form_);
    // Runs after showForm, which is where the preview gets its fixed size.
    fitToForm();
    setWindowModified(false);
    updateTitle();
    // The message stays for 4000 ms.
    statusBar()->showMessage(tr("Opened %1").arg(QDir::toNativeSeparators(formPath_)), 4000);
    return true;
}

void DesignerWindow::chooseForm()
{
    // The open form's folder comes first, then the forms folder, then the current directory.
    QString start = formPath_.isEmpty() ? formsFolder(programFolder_) : QFileInfo(formPath_).absolutePath();
    if (start.isEmpty())
        start = QDir::currentPath();
    const QString path = QFileDialog::getOpenFileName(this, tr("Open Form"), start, formFilter());
    if (!path.isEmpty())
        openForm(path);
}

void DesignerWindow::chooseSavePlace()
{
    if (!form_)
        return;
    QDir().mkpath(userFormsFolder());
    // The dialog offers the open form's file name inside the user's folder.
    const QString offered = QDir(userFormsFolder()).filePath(QFileInfo(formPath_).fileName());
    const QString path = QFileDialog::getSaveFileName(this, tr("Save Form As"), offered, formFilter());
    if (!path.isEmpty())
        saveAs(path);
}

bool DesignerWindow::saveAs(const QString& path)
{
    if (!form_)
        return false;
    // formPath_ is switched before writing because writeForm saves to it; on failure the old path
    // is restored, so the title and the next save still point at the previous file.
    const QString previous = formPath_;
    formPath_ = QFileInfo(path).absoluteFilePath();
    if (writeForm()) {
        // Only the title is left to update; writeForm has already cleared the modified flag.
        updateTitle();
        return true;
    }
    formPath_ = previous;
    return false;
}

bool DesignerWindow::save()
{
    if (!form_)
        return false;
    // A folder that does not exist fails isDir and falls through to writeForm.
    const QFileInfo folder(QFileInfo(formPath_).absolutePath());
    if (folder.isDir() && !folder.isWritable()) {
        chooseSavePlace();
        // chooseSavePlace returns nothing, so the modified flag decides the result: a cancelled
        // dialog or a failed write leaves it set, and this returns false.
        return !isWindowModified();
    }
    return writeForm();
}

bool DesignerWindow::writeForm()
{
    // The buttons are merged into form_ before the disk write, so form_ holds the edits even when
    // the save fails.
    preview_->writeInto(*form_);
    QString error;
    if (!form_->save(formPath_, &error)) {
        platform::messageBox().show(
            this, kTitle,
            tr("The form \"%1\" cannot be saved.\n%2\nThe file on disk is as it was; your changes are "
               "still here.")
                .arg(QDir::toNativeSeparators(formPath_), error),
            platform::MessageBox::Icon::Warning);
        return false;
    }
    setWindowModified(false);
    statusBar()->showMessage(tr("Saved %1").arg(QDir::toNativeSeparators(formPath_)), 4000);
    return true;
}

bool DesignerWindow::settleUnsavedChanges()
{
    // Nothing can be lost when no form is open or nothing has changed.
    if (!form_ || !isWindowModified())
        return true;
    const auto answer = platform::messageBox().askToSave(
        this, kTitle,
        tr("The form \"%1\" has unsaved changes.\nSave them first?").arg(QFileInfo(formPath_).fileName()));
    switch (answer) {
    // Save may open a dialog itself; a cancelled or failed save returns false and the caller
    // stops.
    case platform::MessageBox::SaveAnswer::Save: return save();
    case platform::MessageBox::SaveAnswer::Discard: return true;
    case platform::MessageBox::SaveAnswer::Cancel: break;
    }
    // Cancel, or any answer not listed, stops the caller.
    return false;
}

void DesignerWindow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open.
    if (settleUnsavedChanges())
        event->accept();
    else
        event->ignore();
}

// Grows the window so the whole form shows beside the style page, as far as the
// screen allows.
void DesignerWindow::fitToForm()
{
    if (isMaximized() || isFullScreen())
        return;
    // The viewport is what the scroll area shows now; the form needs its fixed size plus
    // kFormMargin on each side.
    const QSize room = formArea_->viewport()->size();
    const QSize wanted = preview_->size() + QSize(kFormMargin, kFormMargin) * 2;
    // Only the shortfall is added, and expandedTo turns negative parts into zero, so the window
    // never shrinks. Example: a 500x400 viewport and a 600x300 preview want 632x332, a difference
    // of 132x-68, so the window grows by 132x0.
    QSize target = size() + (wanted - room).expandedTo(QSize(0, 0));
    if (const QScreen* where = screen())
        target = target.boundedTo(where->availableGeometry().size() - (frameGeometry().size() - size()));
    resize(target);
}

void DesignerWindow::markChanged()
{
    setWindowModified(true);
}

void DesignerWindow::showSelection()
{
    const QList<ctlButton*> selection = preview_->selectedButtons();
    QString text;
    // The cases are tested in order: no form, a form without buttons, no selection, one button,
    // several.
    if (!form_)
        text = tr("Open a form with File > Open Form...");
    else if (preview_->buttons().isEmpty())
        text = tr("This form has no skinned buttons.");
    else if (selection.isEmpty())
        text = tr("Click a button to select it; Ctrl+click selects more.");
    else if (selection.size() == 1)
        text = tr("%1 selected. Press a style to give it to the button.").arg(selection.first()->objectName());
    else
        text = tr("%n button(s) selected. Press a style to give it to all of them.", nullptr, int(selection.size()));
    selectionLabel_->setText(text);
    // Lets the style page resync with the new selection.
    stylePage_->selectionChanged();
}

void DesignerWindow::updateTitle()
{
    // [*] marks where Qt shows the modified marker set by setWindowModified.
    if (form_)
        setWindowTitle(tr("%1[*] - %2").arg(QFileInfo(formPath_).fileName(), kTitle));
    else
        setWindowTitle(kTitle);
}
