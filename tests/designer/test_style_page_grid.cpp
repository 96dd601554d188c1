// Building the preview grid from a theme file: places, canvas height, scroll
// range, what each box shows, and when a click does not rebuild.
#include "DesignerTestSupport.h"

#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

namespace {

struct GridCase {
    int pictures;
    int styles;
    int canvasHeight;
    int scrollMaximum;
    int probeStyle; // a style whose place is checked
    QPoint probePlace;
};

void PrintTo(const GridCase& c, std::ostream* out)
{
    *out << c.pictures << " pictures";
}

class GridTest : public PageTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridTest, PlacesStylesInRowsOfFourAndSizesTheCanvas)
{
    const GridCase c = GetParam();
    writeTheme(folder("themes"), QStringLiteral("grid.qdl"), c.pictures);
    auto page = pageWithFile(folder("themes"));

    ASSERT_EQ(page->State1().size(), c.styles);
    ASSERT_EQ(page->State2().size(), c.styles);
    ASSERT_EQ(page->State3().size(), c.styles);
    EXPECT_EQ(page->canvasPlaceTwips().height(), c.canvasHeight);
    EXPECT_EQ(page->VScroll1->maximum(), c.scrollMaximum);
    EXPECT_EQ(page->State1()[c.probeStyle]->placeTwips(), QRect(c.probePlace, QSize(1335, 300)));

    for (int k = 0; k < c.styles; ++k) {
        SCOPED_TRACE(k);
        const QPoint expected(120 + (k % 4) * 1385, 120 + (k / 4) * 350);
        for (const auto* array : {&page->State1(), &page->State2(), &page->State3()})
            EXPECT_EQ((*array)[k]->placeTwips().topLeft(), expected);
        EXPECT_EQ(page->State1()[k]->tag(), QString::number(3 * k + 1));
        EXPECT_EQ(faceInFront(*page, k), 1);
        // Each face shows its own picture, drawn at the first box's size.
        EXPECT_EQ(middleColor(page->State1()[k]->picture()), pictureColor(3 * k + 1));
        EXPECT_EQ(middleColor(page->State2()[k]->picture()), pictureColor(3 * k + 2));
        EXPECT_EQ(middleColor(page->State3()[k]->picture()), pictureColor(3 * k + 3));
        EXPECT_EQ(page->State3()[k]->picture().size(), QSize(89, 20));
    }
    EXPECT_FALSE(page->Picture3->isHidden());
    EXPECT_TRUE(page->File1->isEnabled());
    EXPECT_EQ(page->LastThemeFile, QDir(folder("themes")).filePath(QStringLiteral("grid.qdl")));
}

INSTANTIATE_TEST_SUITE_P(ThemeSizes, GridTest,
                         ::testing::Values(GridCase{30, 10, 3135, 0, 5, QPoint(1505, 470)},    // rows of 4, 4 and 2
                                           GridCase{96, 32, 3135, 0, 31, QPoint(4275, 2570)},  // last bottom 2870
                                           GridCase{99, 33, 3370, 285, 32, QPoint(120, 2920)}, // ninth row ends at 3220
                                           GridCase{132, 44, 4070, 985, 43, QPoint(4275, 3620)},
                                           // An incomplete last style gets no preview.
                                           GridCase{31, 10, 3135, 0, 9, QPoint(1505, 820)},
                                           GridCase{101, 33, 3370, 285, 32, QPoint(120, 2920)}),
                         [](const auto& testCase) { return std::to_string(testCase.param.pictures) + "_pictures"; });

TEST_F(PageTest, ASmallFileAfterALargeOneLeavesOneStyleAndNoScrolling)
{
    writeTheme(folder("themes"), QStringLiteral("a.qdl"), 99);
    writeTheme(folder("themes"), QStringLiteral("b.qdl"), 3);
    auto page = pageWithFile(folder("themes"), 0);
    page->VScroll1->setValue(200);

    page->File1->setCurrentRow(1);

    EXPECT_EQ(page->State1().size(), 1);
    EXPECT_EQ(page->canvasPlaceTwips(), QRect(0, 0, 6375, 3135));
    EXPECT_EQ(page->VScroll1->maximum(), 0);
    EXPECT_EQ(middleColor(page->State1()[0]->picture()), pictureColor(1));
}

TEST_F(PageTest, ClickingTheLoadedFileAgainChangesNothing)
{
    const QString path = writeTheme(folder("themes"), QStringLiteral("a.qdl"), 30);
    auto page = pageWithFile(folder("themes"));
    const PreviewBox* second = page->State1()[1];
    writeTheme(folder("themes"), QStringLiteral("a.qdl"), 6); // changed on disk meanwhile

    page->File1_Click();

    EXPECT_EQ(page->State1().size(), 10);
    EXPECT_EQ(page->State1()[1], second);
    EXPECT_EQ(page->LastThemeFile, path);
}

// Files are told apart by their full path: the same name in another folder is
// another file, and its styles are shown.
TEST_F(PageTest, AFileOfTheSameNameInAnotherFolderIsLoaded)
{
    writeTheme(folder("one"), QStringLiteral("same.qdl"), 30);
    const QString other = writeTheme(folder("two"), QStringLiteral("same.qdl"), 6);
    auto page = pageWithFile(folder("one"));

    ASSERT_TRUE(page->setFile1Folder(folder("two")));
    page->File1->setCurrentRow(0);

    EXPECT_EQ(page->State1().size(), 2);
    EXPECT_EQ(page->LastThemeFile, other);
}

// Files that give no complete style leave the previews of the file before on the
// page; pressing them then applies nothing, since their pictures are gone.
TEST_F(PageTest, AFileWithoutAStyleKeepsThePreviousPreviewsAndTheyApplyNothing)
{
    writeTheme(folder("themes"), QStringLiteral("a.qdl"), 30);
    writeTheme(folder("themes"), QStringLiteral("b.qdl"), 2);
    QFile tiny(QDir(folder("themes")).filePath(QStringLiteral("c.qdl")));
    ASSERT_TRUE(tiny.open(QIODevice::WriteOnly));
    tiny.write(QByteArray(99, 'x'));
    tiny.close();
    ctlButton* button = addSelectedButton(QStringLiteral("cmd_one"));

    for (int row : {1, 2}) {
        SCOPED_TRACE(row);
        auto page = pageWithFile(folder("themes"), 0);
        page->File1->setCurrentRow(row);

        EXPECT_EQ(page->State1().size(), 10);
        EXPECT_FALSE(page->Picture3->isHidden());
        EXPECT_TRUE(page->File1->isEnabled());
        page->State_MouseDown(1, 0, ctlButton::kLeftButton);
        EXPECT_TRUE(button->PicState1().isEmpty());
    }
    EXPECT_TRUE(messages.texts.isEmpty());
}

// A damaged file: the page shows the reader's error in its message box and the
// styles read before the damage.
TEST_F(PageTest, ADamagedFileShowsTheReadersMessageAndTheStylesBeforeIt)
{
    const QString path = writeTheme(folder("themes"), QStringLiteral("a.qdl"), 7);
    QFile file(path);
    ASSERT_TRUE(file.resize(file.size() - 10)); // the seventh bitmap loses its last row
    auto page = pageWithFile(folder("themes"));

    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.titles[0], QStringLiteral("Kestro"));
    EXPECT_TRUE(messages.texts[0].startsWith(QStringLiteral("Error Loading this Theme File! \r\npicture 7 ")))
        << qPrintable(messages.texts[0]);
    EXPECT_TRUE(messages.texts[0].endsWith(QStringLiteral("(at byte %1)").arg(12 + 6 * (8 + 54 + 480) + 8)));
    EXPECT_EQ(page->State1().size(), 2);
}

} // namespace
