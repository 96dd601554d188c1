// The designer: a stored form shown for selection, styles given through the page,
// and the form saved back with everything else kept.
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <core/language/Language.h>
#include "DesignerTestSupport.h"

#include <designer/DesignerWindow.h>
#include <designer/FormPreview.h>

#include <QCloseEvent>
#include <QCoreApplication>

namespace {

// A file that cannot be opened reads as an empty array, so a later comparison against a missing
// file compares against empty bytes instead of stopping the test.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper only leaves the helper: a failed open marks the test failed, but
// the caller keeps running with nothing written.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class DesignerTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // The program's themes folder gets a 12-picture theme so that the designer's first tick
        // has a file to load. At three pictures per style, this gives styles 0 to 3, which covers
        // every index pressStyle is given in this file.
        writeTheme(QDir(programFolder()).filePath(QStringLiteral("themes")), QStringLiteral("a.qdl"), 12);
    }

    // A copy of one of the program's stored forms in the temporary folder.
    QString copyOfForm(const QString& name)
    {
        // The form is copied out of the source tree into the temporary folder, so saves and
        // modifications only ever touch the copy.
        const QString path = temp.filePath(name + QStringLiteral(".kfm"));
        writeFile(path, contentsOf(QStringLiteral(KESTRO_SOURCE_DIR "/forms/") + name + QStringLiteral(".kfm")));
        return path;
    }

    std::unique_ptr<DesignerWindow> openDesigner(const QString& path)
    {
        // The window is built on the fixture's program folder, so it finds the theme written in
        // SetUp.
        auto window = std::make_unique<DesignerWindow>(programFolder());
        EXPECT_TRUE(window->openForm(path));
        // The timer's handler is called directly instead of waiting for the event loop, so the
        // style previews exist before any pressStyle.
        window->stylePage()->Timer1_Timer(); // the page loads the first theme file
        return window;
    }

    // Gives style k of the loaded theme to the selected buttons, as a left press does.
    static void pressStyle(DesignerWindow& window, int k)
    {
        // Only the left button applies a style. The matching release then brings the box's normal
        // face back, so each call leaves the page as it found it.
        window.stylePage()->State_MouseDown(1, k, ctlButton::kLeftButton);
        window.stylePage()->State_MouseUp(1, k);
    }

    static QPoint middleOf(const ctlButton* button) { return button->geometry().center(); }
};

TEST_F(DesignerTest, ShowsTheFormsButtonsAsTheyAreStoredAndTheOtherControlsAsBoxes)
{
    auto window = openDesigner(copyOfForm(QStringLiteral("frmindex")));
    FormPreview* preview = window->preview();

    ASSERT_EQ(preview->buttons().size(), 3);
    const ctlButton* optimise = preview->button(QStringLiteral("cmd_optimizar"));
    ASSERT_NE(optimise, nullptr);
    // Geometry is in pixels on the preview, while the stored form keeps twips (see placeTwips in
    // the save test).
    EXPECT_EQ(optimise->geometry(), QRect(360, 264, 129, 25));
    EXPECT_TRUE(optimise->Loaded());
    // These theme numbers are the ones stored in frmindex. A press later replaces them with the
    // loaded file's row and the pressed style.
    EXPECT_EQ(optimise->theme_file_no(), 3);
    EXPECT_EQ(optimise->theme_no(), 1);
    EXPECT_EQ(optimise->PicState1().image().size(), QSize(129, 25));
    // Controls other than ctlButton are shown as placeholder widgets, looked up by their stored
    // name.
    const QWidget* gauge = preview->placeholder(QStringLiteral("ProgressBar_usada"));
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->geometry(), QRect(24, 152, 449, 15));
    EXPECT_TRUE(preview->selectedButtons().isEmpty());
    EXPECT_FALSE(window->isWindowModified());
    // "[*]" is Qt's marker for windowModified: it is hidden while the form is unchanged and shown
    // once a style is pressed.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("frmindex.kfm[*] - Kestro Designer"));
}

// The designer speaks the language in use, and a change of language renames its
// menus, its selection line and its style page at once; the style page's English
// captions stay as they have always read.
TEST_F(DesignerTest, MenusAndThePageSpeakTheLanguageInUseAndFollowAChange)
{
    // The language is set before the window is built, so the first check covers the captions given
    // at construction. The later switch checks that the open window follows a change.
    Language::use(Language::kSpanishKey);
    auto window = openDesigner(copyOfForm(QStringLiteral("frmindex")));
    // Both lambdas read the widgets afresh on each call, so they see texts renamed after a
    // language change.
    const auto menuTitles = [&] {
        QStringList titles;
        for (QAction* action : window->menuBar()->actions())
            titles << action->text();
        return titles;
    };
    const auto captions = [&] {
        QStringList texts;
        for (const QLabel* label : window->stylePage()->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    };
    // Titles keep their & mnemonic markers, so the comparison is against the raw action text.
    EXPECT_EQ(menuTitles(), (QStringList{QStringLiteral("&Archivo"), QStringLiteral("&Edición")}));
    EXPECT_TRUE(captions().contains(QStringLiteral("Ruta de estilos : (Carga estilos *.Qdl)")));

    Language::use(Language::kEnglishKey);
    EXPECT_EQ(menuTitles(), (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit")}));
    EXPECT_TRUE(captions().contains(QStringLiteral("Styles Path : (Loads *.Qdl Styles)")));
    EXPECT_TRUE(captions().contains(QStringLiteral("Select Theme Type :")));
    EXPECT_EQ(window->stylePage()->windowTitle(), QStringLiteral("Kestro - Select Button Style!"));
    QStringList fileActions;
    // The first menu bar action is the File menu. Separators are skipped so only named entries are
    // compared.
    for (QAction* action : window->menuBar()->actions().first()->menu()->actions())
        if (!action->isSeparator())
            fileActions << action->text();
    EXPECT_EQ(fileActions, (QStringList{QStringLiteral("&Open Form..."), QStringLiteral("&Save"),
                                        QStringLiteral("Save &As..."), QStringLiteral("&Quit")}));
}

TEST_F(DesignerTest, ClicksSelectButtonsAndCtrlClicksAddOrRemoveThem)
{
    auto window = openDesigner(copyOfForm(QStringLiteral("frmindex")));
    FormPreview* preview = window->preview();
    ctlButton* optimise = preview->button(QStringLiteral("cmd_optimizar"));
    ctlButton* settingsButton = preview->button(QStringLiteral("cmd_configuracion"));
    ctlButton* web = preview->button(QStringLiteral("cmd_acercade"));
    // (5,5) is taken as a point on no control of frmindex, so a click there hits neither a button
    // nor a placeholder.
    const QPoint beside(5, 5);
    // A click on a placeholder must clear the selection the same way an empty spot does, which is
    // why the gauge's centre is one of the steps.
    const QPoint onGauge = preview->placeholder(QStringLiteral("ProgressBar_usada"))->geometry().center();

    // Each step clicks one point and gives the full selection expected afterwards, in the order
    // the buttons were added.
    struct Step {
        QPoint at;
        Qt::KeyboardModifiers modifiers;
        QList<ctlButton*> selected;
    };
    // Trace: a plain click on optimise selects it alone. Ctrl adds web, then settings, giving
    // {optimise, web, settings}. Ctrl on optimise again removes it and keeps the rest in order,
    // {web, settings}. Ctrl on an empty spot keeps the selection. A plain click replaces it, and a
    // plain click on the gauge or an empty spot empties it.
    const Step steps[] = {
        {middleOf(optimise), Qt::NoModifier, {optimise}},
        {middleOf(web), Qt::ControlModifier, {optimise, web}},
        {middleOf(settingsButton), Qt::ControlModifier, {optimise, web, settingsButton}},
        {middleOf(optimise), Qt::ControlModifier, {web, settingsButton}},
        {beside, Qt::ControlModifier, {web, settingsButton}},
        {middleOf(optimise), Qt::NoModifier, {optimise}},
        {onGauge, Qt::NoModifier, {}},
        {middleOf(web), Qt::NoModifier, {web}},
        {beside, Qt::NoModifier, {}},
    };
    // The steps run in order on one preview, so each expectation depends on the selection left by
    // the step before.
    for (const Step& step : steps) {
        preview->clickAt(step.at, step.modifiers);
        EXPECT_EQ(preview->selectedButtons(), step.selected);
    }
    // Each change of selection lets the page follow it on its next tick.
    EXPECT_TRUE(window->stylePage()->Timer1.isActive());
}

TEST_F(DesignerTest, APressedStyleReachesTheSelectedButtonsAndIsSavedWithEverythingElseKept)
{
    const QString path = copyOfForm(QStringLiteral("frmindex"));
    // The form is read before the designer opens it, so the saved file can be compared against the
    // stored original.
    const auto original = platform::FormDefinition::load(path, nullptr);
    ASSERT_TRUE(original.has_value());
    auto window = openDesigner(path);
    FormPreview* preview = window->preview();
    ctlButton* optimise = preview->button(QStringLiteral("cmd_optimizar"));
    ctlButton* web = preview->button(QStringLiteral("cmd_acercade"));
    preview->select({optimise, web});

    // Style 2 is built from pictures 3·2+1 to 3·2+3, that is 7, 8 and 9. So the normal face must
    // show picture 7 and the pressed face picture 9.
    pressStyle(*window, 2);

    EXPECT_TRUE(window->isWindowModified());
    EXPECT_EQ(middleColor(optimise->PicState1().image()), pictureColor(7));
    // A successful save must clear the modified flag.
    ASSERT_TRUE(window->save());
    EXPECT_FALSE(window->isWindowModified());

    const auto saved = platform::FormDefinition::load(path, nullptr);
    ASSERT_TRUE(saved.has_value());
    // The controls are compared index by index, so the save must keep their count and their order
    // as well as their contents.
    ASSERT_EQ(saved->controls.size(), original->controls.size());
    for (int i = 0; i < saved->controls.size(); ++i) {
        const auto& before = original->controls[i];
        const auto& after = saved->controls[i];
        SCOPED_TRACE(after.name.toStdString());
        EXPECT_EQ(after.name, before.name);
        EXPECT_EQ(after.className, before.className);
        EXPECT_EQ(after.placeTwips, before.placeTwips);
        // Only the two selected buttons may change. Their theme file number becomes 0 because the
        // page loaded the first, and only, file in the program's themes folder.
        if (after.name == QLatin1String("cmd_optimizar") || after.name == QLatin1String("cmd_acercade")) {
            // Read back as the windows read it: the new faces and numbers.
            ctlButton loaded;
            // The saved properties are read through ctlButton itself, so the check covers what a
            // window showing the form would get, not just the stored text.
            loaded.ReadProperties(after.properties);
            EXPECT_EQ(loaded.theme_file_no(), 0);
            EXPECT_EQ(loaded.theme_no(), 2);
            EXPECT_EQ(middleColor(loaded.PicState1().image()), pictureColor(7));
            EXPECT_EQ(middleColor(loaded.PicState3().image()), pictureColor(9));
            // A press changes faces and theme numbers, but the text colour must be written back
            // unchanged.
            EXPECT_EQ(after.properties.rawValue("forecolor"), before.properties.rawValue("forecolor"));
        } else {
            // For every other control, the key set must match and each value must compare equal
            // under valuesEqual rather than by raw identity.
            EXPECT_EQ(after.properties.keys(), before.properties.keys());
            for (const QString& key : before.properties.keys())
                EXPECT_TRUE(
                    platform::PropertyBag::valuesEqual(after.properties.rawValue(key), before.properties.rawValue(key)))
                    << key.toStdString();
        }
    }
}

TEST_F(DesignerTest, SavingAnUnchangedFormWritesItBackByteForByte)
{
    // Selecting every button changes nothing by itself, so a save right after must reproduce both
    // stored forms exactly.
    for (const QString& name : {QStringLiteral("frmindex"), QStringLiteral("frmconfig")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = copyOfForm(name);
        const QByteArray before = contentsOf(path);
        auto window = openDesigner(path);
        window->preview()->selectAll();
        ASSERT_TRUE(window->save());
        EXPECT_EQ(contentsOf(path), before);
    }
}

TEST_F(DesignerTest, EntriesTheButtonDoesNotKnowOrCannotReadAreKept)
{
    const QString path = temp.filePath(QStringLiteral("odd.kfm"));
    // A hand-written form with one unreadable picture entry, one key ctlButton has no use for, and
    // a control of another class.
    writeFile(path, "form odd\n"
                    "control cmd_one ctlButton 120 120 1500 375\n"
                    "  picstate2 = picture bitmap !!not-a-picture!!\n"
                    "  tooltip = text \"kept\"\n"
                    "end\n"
                    "control lbl_note Label 120 600 1500 255\n"
                    "  caption = text \"a label\"\n"
                    "end\n");
    auto window = openDesigner(path);
    window->preview()->selectAll();
    // selectAll picks up only the button, since the label is shown as a placeholder. Style 0 then
    // gives it new faces from pictures 1 to 3.
    pressStyle(*window, 0);
    ASSERT_TRUE(window->save());

    const auto saved = platform::FormDefinition::load(path, nullptr);
    ASSERT_TRUE(saved.has_value());
    const auto& bag = saved->control(QStringLiteral("cmd_one"))->properties;
    // The unknown entry survives the button's rewrite of its properties.
    EXPECT_EQ(bag.readText("tooltip", QString()), QStringLiteral("kept"));
    EXPECT_TRUE(bag.readPicture("picstate1").has_value());
    // The button got a new hover face, so the unreadable one is replaced.
    EXPECT_TRUE(bag.readPicture("picstate2").has_value());
    EXPECT_EQ(saved->control(QStringLiteral("lbl_note"))->properties.readText("caption", QString()),
              QStringLiteral("a label"));

    // Untouched, an unreadable entry stays as it was written.
    writeFile(path, "form odd\n"
                    "control cmd_one ctlButton 120 120 1500 375\n"
                    "  picstate2 = picture bitmap !!not-a-picture!!\n"
                    "end\n");
    // This form is only opened and saved, with no press. The unreadable entry must come back as
    // the same text line.
    auto untouched = openDesigner(path);
    ASSERT_TRUE(untouched->save());
    EXPECT_TRUE(contentsOf(path).contains("picstate2 = picture bitmap !!not-a-picture!!"));
}

TEST_F(DesignerTest, AFormThatCannotBeReadIsReportedAndTheOpenFormStays)
{
    const QString good = copyOfForm(QStringLiteral("frmindex"));
    const QString garbage = temp.filePath(QStringLiteral("garbage.kfm"));
    // Text, then bytes 1 and 2, with no form structure. Neither this nor the zero-filled file has
    // an exact error line to check.
    writeFile(garbage, "this is not a form\n\x01\x02");
    const QString binary = temp.filePath(QStringLiteral("binary.kfm"));
    writeFile(binary, QByteArray(4096, '\0'));
    // A device that never ends, and a caption longer than a window shows.
    const QString zero = temp.filePath(QStringLiteral("zero.kfm"));
    // The link makes a file name whose reads never reach an end. It must be refused before
    // reading, with the same message as a directory.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString longCaption = temp.filePath(QStringLiteral("caption.kfm"));
    writeFile(longCaption,
              "form f\ncontrol a ctlButton 0 0 1575 375\n  caption = text \"" + QByteArray(100000, 'x') + "\"\nend\n");
    auto window = openDesigner(good);

    // The table pairs each path that must fail with the message line to check. An empty error
    // means only the shared first line is checked.
    const struct {
        QString path;
        QString error; // the second line of the message, when it matters here
    } cases[] = {
        {temp.filePath(QStringLiteral("missing.kfm")), QStringLiteral("No such file or directory")},
        {garbage, {}},
        {binary, {}},
        {temp.path(), QStringLiteral("not a regular file")},
        {zero, QStringLiteral("not a regular file")},
        {longCaption,
         QStringLiteral("line 3: a text of more than %1 characters").arg(platform::FormDefinition::kLongestText)},
    };
    for (const auto& c : cases) {
        const QString& path = c.path;
        SCOPED_TRACE(path.toStdString());
        // Messages are cleared for each case, so the one message expected belongs to this path
        // alone.
        messages.texts.clear();
        EXPECT_FALSE(window->openForm(path));
        ASSERT_EQ(messages.texts.size(), 1);
        EXPECT_TRUE(messages.texts.first().startsWith(QStringLiteral("The form \"%1\" cannot be opened.").arg(path)));
        // The path must appear exactly once, so a message that repeats it in its detail line also
        // fails.
        EXPECT_EQ(messages.texts.first().count(path), 1) << messages.texts.first().toStdString();
        if (!c.error.isEmpty()) {
            EXPECT_EQ(messages.texts.first().section(u'\n', 1), c.error);
        }
        // A failed open keeps the form already shown: the same path and the same three buttons.
        EXPECT_EQ(window->formPath(), good);
        EXPECT_EQ(window->preview()->buttons().size(), 3);
    }
}

TEST_F(DesignerTest, AFailedSaveIsReportedAndTheChangesStayUnsaved)
{
    QDir().mkpath(folder("forms"));
    // The form lives inside a folder the test can later replace with a plain file.
    const QString path = QDir(folder("forms")).filePath(QStringLiteral("frmindex.kfm"));
    writeFile(path, contentsOf(copyOfForm(QStringLiteral("frmindex"))));
    auto window = openDesigner(path);
    window->preview()->selectAll();
    pressStyle(*window, 1);
    // The folder is gone and a file stands in its place.
    ASSERT_TRUE(QDir(folder("forms")).removeRecursively());
    // A file now stands where the folder was, so creating forms/frmindex.kfm must fail.
    writeFile(folder("forms"), "in the way");

    EXPECT_FALSE(window->save());

    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts.first().contains(QStringLiteral("cannot be saved")));
    // After the failure the window stays modified and shows one message. The file that blocked the
    // path is left with its bytes as written.
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_EQ(contentsOf(folder("forms")), QByteArray("in the way"));
}

// One answer to the save question, with whether the close event is accepted and whether the form's
// bytes end up changed.
struct CloseCase {
    platform::MessageBox::SaveAnswer answer;
    bool closes;
    bool saved;
};

// gtest prints parameters through this overload, so a failing case is named by its answer's
// number.
void PrintTo(const CloseCase& c, std::ostream* out)
{
    *out << "answer " << int(c.answer);
}

class CloseTest : public DesignerTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, UnsavedChangesAreSettledBeforeTheWindowCloses)
{
    const CloseCase c = GetParam();
    const QString path = copyOfForm(QStringLiteral("frmindex"));
    const QByteArray before = contentsOf(path);
    auto window = openDesigner(path);
    window->preview()->selectAll();
    // Style 3 is the last of the four styles in the program's theme, so the form is modified
    // before the close.
    pressStyle(*window, 3);
    messages.saveAnswer = c.answer;

    QCloseEvent close;
    // A QCloseEvent starts out accepted, so the window must ignore it for the Cancel answer to
    // keep the window open.
    QCoreApplication::sendEvent(window.get(), &close);

    // Exactly one question is asked whatever the answer. Save writes the file, while Discard and
    // Cancel leave its bytes as they were.
    EXPECT_EQ(messages.saveQuestions.size(), 1);
    EXPECT_EQ(close.isAccepted(), c.closes);
    EXPECT_EQ(contentsOf(path) != before, c.saved);
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseTest,
                         ::testing::Values(CloseCase{platform::MessageBox::SaveAnswer::Save, true, true},
                                           CloseCase{platform::MessageBox::SaveAnswer::Discard, true, false},
                                           CloseCase{platform::MessageBox::SaveAnswer::Cancel, false, false}));

TEST_F(DesignerTest, NothingUnsavedClosesAndOpensWithoutAQuestion)
{
    auto window = openDesigner(copyOfForm(QStringLiteral("frmindex")));
    QCloseEvent close;
    QCoreApplication::sendEvent(window.get(), &close);
    EXPECT_TRUE(close.isAccepted());
    // With nothing changed, opening another form also goes ahead without asking.
    EXPECT_TRUE(window->openForm(copyOfForm(QStringLiteral("frmconfig"))));
    EXPECT_TRUE(messages.saveQuestions.isEmpty());
}

TEST_F(DesignerTest, OpeningAnotherFormAfterChangesAsksFirst)
{
    const QString first = copyOfForm(QStringLiteral("frmindex"));
    auto window = openDesigner(first);
    window->preview()->selectAll();
    pressStyle(*window, 0);

    messages.saveAnswer = platform::MessageBox::SaveAnswer::Cancel;
    // Cancel refuses the open and keeps the first form's path.
    EXPECT_FALSE(window->openForm(copyOfForm(QStringLiteral("frmconfig"))));
    EXPECT_EQ(window->formPath(), first);

    messages.saveAnswer = platform::MessageBox::SaveAnswer::Discard;
    // Discard opens frmconfig, which holds a single button. Both opens asked once, making two
    // questions in all.
    EXPECT_TRUE(window->openForm(copyOfForm(QStringLiteral("frmconfig"))));
    EXPECT_EQ(window->preview()->buttons().size(), 1);
    EXPECT_EQ(messages.saveQuestions.size(), 2);
}

} // namespace

// The open dialog starts in the installed forms (share/kestro/forms beside the
// program's folder), else, for a program in a build folder, the source tree's
// forms; the user's own forms folder, which Kestro reads, is where a form is
// saved as a new file, and the window carries the designer's icon.
TEST_F(DesignerTest, OffersTheInstalledFormsAndSavesIntoTheUsersFormsFolder)
{
    // With no installed forms and no build marker beside the program, no folder is offered.
    EXPECT_EQ(DesignerWindow::formsFolder(programFolder()), QString());
    // The empty CMakeCache.txt marks the program as running from a build folder, so the source
    // tree's forms are offered.
    writeFile(temp.filePath(QStringLiteral("CMakeCache.txt")), "");
    EXPECT_EQ(DesignerWindow::formsFolder(programFolder()), QStringLiteral(KESTRO_SOURCE_DIR "/forms"));
    // The installed folder is found relative to the program folder. cleanPath resolves the ".."
    // parts so that equal paths compare equal.
    const QString installed =
        QDir::cleanPath(QDir(programFolder()).filePath(QStringLiteral(KESTRO_DATA_FROM_BIN "/forms")));
    ASSERT_TRUE(QDir().mkpath(installed));
    writeFile(QDir(installed).filePath(QStringLiteral("frmindex.kfm")),
              contentsOf(QStringLiteral(KESTRO_SOURCE_DIR "/forms/frmindex.kfm")));
    // Once the installed folder holds a form, it is preferred over the source tree.
    EXPECT_EQ(DesignerWindow::formsFolder(programFolder()), installed);

    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // The configuration home is pointed into the temporary folder, so userFormsFolder lands under
    // it.
    qputenv("XDG_CONFIG_HOME", folder("config").toLocal8Bit());
    EXPECT_EQ(DesignerWindow::userFormsFolder(), folder("config") + QStringLiteral("/Kestro/forms"));
    auto window = openDesigner(QDir(installed).filePath(QStringLiteral("frmindex.kfm")));
    EXPECT_FALSE(window->windowIcon().isNull());
    window->preview()->selectAll();
    pressStyle(*window, 1);
    const QString mine = QDir(DesignerWindow::userFormsFolder()).filePath(QStringLiteral("frmindex.kfm"));
    // The user's forms folder is created before saving into it.
    ASSERT_TRUE(QDir().mkpath(DesignerWindow::userFormsFolder()));
    // saveAs switches the window to the new path and clears the modified flag. It writes the
    // restyled form, so the installed copy stays different.
    EXPECT_TRUE(window->saveAs(mine));
    EXPECT_EQ(window->formPath(), mine);
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_NE(contentsOf(mine), contentsOf(QDir(installed).filePath(QStringLiteral("frmindex.kfm"))));
    qputenv("XDG_CONFIG_HOME", oldConfig);
}
