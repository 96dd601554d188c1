// The page's start: the theme folder chosen by priority, and the single tick
// that loads the selected button's theme file and scrolls to its style.
#include "DesignerTestSupport.h"

#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

namespace {

// One row of the priority table: which places hold a theme file or a setting before the page is
// made, and which folder the page should show. The flags run from the highest priority to the
// lowest, and each case below takes away the winner of the case before it.
struct FolderCase {
    const char* what;
    bool storedPath;       // "Varnel Buttons" path stored
    bool storedPathExists; // and that folder is there
    bool themesSubfolder;  // theme files in the program's themes folder
    bool installedThemes;  // theme files in the installed data folder, ../share/kestro/themes
    bool programFiles;     // theme files in the program's folder
    bool programThemePath; // the program's own "ThemePath" stored
    const char* expected;  // stored, themes, installed, program, themepath or nothing
};

// Lets gtest name a failing case by its description instead of printing the struct's bytes.
void PrintTo(const FolderCase& c, std::ostream* out)
{
    *out << c.what;
}

// PageTest supplies the folders, the in-memory settings and makePage; the parameter supplies the
// case.
class StartFolderTest : public PageTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(StartFolderTest, ChoosesTheFolderByPriority)
{
    const FolderCase c = GetParam();
    const QString stored = folder("stored");
    const QString themes = QDir(programFolder()).filePath(QStringLiteral("themes"));
    const QString themePath = folder("themepath");
    if (c.storedPathExists)
        writeTheme(stored, QStringLiteral("s.qdl"), 3);
    if (c.storedPath)
        settings.values[MemorySettingsStore::name(QStringLiteral("Varnel Buttons"), QStringLiteral("Button Themes"),
                                                  QStringLiteral("Path"))] = stored;
    QDir().mkpath(themes); // a themes folder without theme files does not count
    if (c.themesSubfolder)
        writeTheme(themes, QStringLiteral("t.qdl"), 3);
    const QString installed = folder("share/kestro/themes"); // the program folder is a sibling of share
    if (c.installedThemes)
        writeTheme(installed, QStringLiteral("i.qdl"), 3);
    if (c.programFiles)
        writeTheme(programFolder(), QStringLiteral("p.qdl"), 3);
    // The ThemePath folder always gets a theme file, so the last two cases differ only in the
    // setting. In "nothing at all" the files are there but not pointed at, and nothing is chosen.
    writeTheme(themePath, QStringLiteral("a.qdl"), 3);
    if (c.programThemePath)
        settings.values[MemorySettingsStore::name(QStringLiteral("Kestro"), QStringLiteral("Settings"),
                                                  QStringLiteral("ThemePath"))] = themePath;

    // The page is made only after every file and setting is in place, because it chooses its
    // folder when it starts.
    auto page = makePage();

    // Turns the case's tag into the folder this run actually made; "nothing" maps to an empty
    // folder.
    const QMap<QString, QString> folders{{"stored", stored},       {"themes", themes},
                                         {"installed", installed}, {"program", programFolder()},
                                         {"themepath", themePath}, {"nothing", QString()}};
    const QString expected = folders.value(QString::fromLatin1(c.expected));
    EXPECT_EQ(page->Text1->text(), expected);
    EXPECT_EQ(page->file1Folder(), expected);
    // Each chosen place holds exactly one theme file, so a chosen folder lists one file and no
    // folder lists none.
    EXPECT_EQ(page->File1->count(), expected.isEmpty() ? 0 : 1);
    EXPECT_EQ(page->windowTitle(), QStringLiteral("Kestro - Select Button Style!"));
    // Starting the page arms the 100 ms tick without running it, and reads settings without
    // writing any.
    EXPECT_TRUE(page->Timer1.isActive());
    EXPECT_EQ(page->Timer1.interval(), 100);
    EXPECT_EQ(settings.writes, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Priority, StartFolderTest,
    ::testing::Values(FolderCase{"everything", true, true, true, true, true, true, "stored"},
                      FolderCase{"stored folder gone", true, false, true, true, true, true, "themes"},
                      FolderCase{"installed, no themes subfolder", false, false, false, true, true, true, "installed"},
                      FolderCase{"no themes subfolder", false, false, false, false, true, true, "program"},
                      FolderCase{"only the program's setting", false, false, false, false, false, true, "themepath"},
                      FolderCase{"nothing at all", false, false, false, false, false, false, "nothing"}),
    [](const auto& testCase) {
        // Test names may hold only letters, digits and '_', so "stored folder gone" becomes
        // "stored_folder_gone".
        std::string name = testCase.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST_F(PageTest, WithoutSelectionOrThemeFilesTheTickOnlySwitchesItselfOff)
{
    auto page = makePage();
    page->Timer1_Timer();
    EXPECT_FALSE(page->Timer1.isActive());
    EXPECT_TRUE(page->ThemePictures.isEmpty());
    // Even with nothing loaded the page keeps one style entry, hidden.
    EXPECT_EQ(page->State1().size(), 1);
    EXPECT_TRUE(page->State1()[0]->isHidden());
    EXPECT_EQ(page->windowTitle(), QStringLiteral("Kestro - Select Button Style!"));
}

TEST_F(PageTest, WithoutSelectionTheTickLoadsTheFirstFile)
{
    // b.qdl is written before a.qdl, yet a.qdl is the one loaded: the first file in the list's
    // order, not the first one written. Nine pictures give 3 styles, just as 132 give 44.
    writeTheme(programFolder(), QStringLiteral("b.qdl"), 6);
    writeTheme(programFolder(), QStringLiteral("a.qdl"), 9);
    auto page = makePage();
    page->Timer1_Timer();
    EXPECT_FALSE(page->Timer1.isActive());
    EXPECT_EQ(page->selectedFileName(), QStringLiteral("a.qdl"));
    EXPECT_EQ(page->State1().size(), 3);
}

class ScrollToStyleTest : public PageTest {
protected:
    // File number 1 selects b.qdl, the second file, so the numbers count from zero. b.qdl has
    // enough styles to need scrolling.
    void SetUp() override
    {
        PageTest::SetUp();
        writeTheme(programFolder(), QStringLiteral("a.qdl"), 3);
        writeTheme(programFolder(), QStringLiteral("b.qdl"), 132); // 44 styles
    }

    // Runs the tick for a button of the second file and that style, recording
    // the scroll value each time the page lets other events in.
    std::unique_ptr<shtStyles> tickFor(int16_t fileNo, int16_t styleNo, std::vector<int>* values)
    {
        ctlButton* button = addSelectedButton(QStringLiteral("cmd_one"));
        button->SetSkin(platform::Picture::fromImage(QImage(8, 8, QImage::Format_RGB32)), {}, {},
                        QStringLiteral("0,0,0,0,0,0,0,0"), fileNo, styleNo, true);
        auto page = makePage();
        // A raw pointer is captured because the unique_ptr is moved out on return. The pump
        // records a value only when it differs from the last one, and it lives only while the tick
        // runs.
        const shtStyles* seen = page.get();
        ScopedEventPump pump([seen, values] {
            if (values->empty() || values->back() != seen->VScroll1->value())
                values->push_back(seen->VScroll1->value());
        });
        page->Timer1_Timer();
        return page;
    }
};

TEST_F(ScrollToStyleTest, AStyleInViewNeedsNoScrolling)
{
    std::vector<int> values;
    auto page = tickFor(1, 12, &values);
    EXPECT_FALSE(page->Timer1.isActive());
    EXPECT_EQ(page->selectedFileName(), QStringLiteral("b.qdl"));
    EXPECT_EQ(page->windowTitle(), QStringLiteral("Kestro - Theme File Selected : b.qdl , Style Selected : 12"));
    // Style 12's box ends at 1470 twips, inside the view, so the only value ever seen is the
    // starting 0.
    EXPECT_EQ(page->State1()[12]->placeTwips().bottom() + 1, 1470);
    EXPECT_EQ(values, std::vector<int>{0});
}

TEST_F(ScrollToStyleTest, AStyleBelowTheViewportIsScrolledIntoViewInSteps)
{
    std::vector<int> values;
    auto page = tickFor(1, 40, &values);
    EXPECT_EQ(page->VScroll1->maximum(), 985);
    // The scroll moves in steps of 100 with events let in after each one, stopping at 800 of the
    // 985 maximum. Style 40's bottom then sits at 3120 twips once the canvas offset is added.
    EXPECT_EQ(values, (std::vector<int>{0, 100, 200, 300, 400, 500, 600, 700, 800}));
    const QRect box = page->State1()[40]->placeTwips();
    EXPECT_EQ(box.y() + box.height() + page->canvasPlaceTwips().y(), 3120);
    // The picture moves up by the scroll value at 15 twips per pixel; integer division gives -53.
    EXPECT_EQ(page->Picture2->y(), -800 / 15);
}

TEST_F(ScrollToStyleTest, ANewSelectionWhoseStyleIsAboveTheViewportScrollsBackUp)
{
    std::vector<int> values;
    auto page = tickFor(1, 40, &values);
    // The next step needs the view already scrolled down, so a failure here stops the test.
    ASSERT_EQ(page->VScroll1->value(), 800);
    // The same button is re-skinned with style 2, which lies above the current viewport.
    selection.first()->SetSkin(selection.first()->PicState1(), {}, {}, QStringLiteral("0,0,0,0,0,0,0,0"), 1, 2, true);

    page->selectionChanged();
    page->Timer1_Timer();

    // Going back up is not stepped: the view and the canvas both return straight to 0.
    EXPECT_EQ(page->VScroll1->value(), 0);
    EXPECT_EQ(page->canvasPlaceTwips().y(), 0);
}

TEST_F(ScrollToStyleTest, AFileOrStyleThatIsNotThereLoadsOrScrollsNothing)
{
    std::vector<int> values;
    // There is no file number 20: nothing is loaded and the title shows an empty file name beside
    // the style number.
    auto page = tickFor(20, 3, &values);
    EXPECT_TRUE(page->ThemePictures.isEmpty());
    EXPECT_EQ(page->windowTitle(), QStringLiteral("Kestro - Theme File Selected :  , Style Selected : 3"));

    // The selection is cleared so that the second button is the only one selected.
    selection.clear();
    values.clear();
    // Style 300 is past the 44 styles: the file still loads all 44, but nothing scrolls.
    auto other = tickFor(1, 300, &values);
    EXPECT_EQ(other->State1().size(), 44);
    EXPECT_EQ(other->VScroll1->value(), 0);
}

} // namespace
