// A folder typed into the page: listed when it is there, remembered when it
// holds theme files, and never expanded.
#include "DesignerTestSupport.h"

#include <QLineEdit>
#include <QListWidget>

namespace {

// The key under which the page's folder is stored in the test's memory store.
const QString kStoredPath = MemorySettingsStore::name(QStringLiteral("Varnel Buttons"), QStringLiteral("Button Themes"),
                                                      QStringLiteral("Path"));

QStringList entries(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

TEST_F(PageTest, AFolderWithThemeFilesIsListedAndRemembered)
{
    // Listing keeps .qdl files whatever their case, and drops other extensions and a folder named
    // like a theme file. "A.QDL" sorts before "b.qdl".
    writeTheme(folder("themes"), QStringLiteral("b.qdl"), 3);
    writeTheme(folder("themes"), QStringLiteral("A.QDL"), 3);
    writeTheme(folder("themes"), QStringLiteral("notes.txt"), 3);
    QDir().mkpath(QDir(folder("themes")).filePath(QStringLiteral("folder.qdl")));
    auto page = makePage();

    page->Text1->setText(folder("themes"));
    page->Text1_KeyUp();

    EXPECT_EQ(page->file1Folder(), folder("themes"));
    EXPECT_EQ(entries(page->File1), (QStringList{"A.QDL", "b.qdl"}));
    EXPECT_EQ(settings.values.value(kStoredPath), folder("themes"));
}

TEST_F(PageTest, AFolderWithoutThemeFilesIsListedButNotRemembered)
{
    writeTheme(folder("themes"), QStringLiteral("a.qdl"), 3);
    QDir().mkpath(folder("empty"));
    auto page = makePage();
    page->Text1->setText(folder("themes"));
    page->Text1_KeyUp();
    // The store is cleared after the first folder is remembered, so the check below sees only what
    // the empty folder wrote.
    settings.values.clear();

    page->Text1->setText(folder("empty"));
    page->Text1_KeyUp();

    EXPECT_EQ(page->file1Folder(), folder("empty"));
    EXPECT_EQ(page->File1->count(), 0);
    EXPECT_TRUE(settings.values.isEmpty());
}

// Texts that are no folder as written leave the list as it was, even where a
// shell would expand them into a folder of theme files.
TEST_F(PageTest, ATextThatIsNoFolderLeavesTheListAsItWas)
{
    writeTheme(folder("themes"), QStringLiteral("a.qdl"), 3);
    writeTheme(folder("home"), QStringLiteral("h.qdl"), 3);
    const QByteArray oldHome = qgetenv("HOME");
    // HOME is pointed at a folder that holds a theme, so "~", "$HOME" or "${HOME}" would list
    // h.qdl if the page expanded them.
    qputenv("HOME", folder("home").toLocal8Bit());
    auto page = makePage();
    page->Text1->setText(folder("themes"));
    page->Text1_KeyUp();
    settings.values.clear();

    for (const QString& text :
         {folder("missing"), QStringLiteral("~"), QStringLiteral("$HOME"), QStringLiteral("${HOME}"),
          temp.path() + QStringLiteral("/th*"), QString(), QDir(folder("themes")).filePath(QStringLiteral("a.qdl"))}) {
        SCOPED_TRACE(text.toStdString());
        page->Text1->setText(text);
        page->Text1_KeyUp();
        EXPECT_EQ(page->file1Folder(), folder("themes"));
        EXPECT_EQ(entries(page->File1), QStringList{"a.qdl"});
    }
    EXPECT_TRUE(settings.values.isEmpty());
    qputenv("HOME", oldHome);
}

TEST_F(PageTest, ARelativeFolderIsRememberedAsAFullPath)
{
    writeTheme(folder("themes"), QStringLiteral("a.qdl"), 3);
    const QString oldCurrent = QDir::currentPath();
    // The relative text "themes" is resolved against the current folder, which is set to the
    // temporary folder here.
    ASSERT_TRUE(QDir::setCurrent(temp.path()));
    auto page = makePage();

    page->Text1->setText(QStringLiteral("themes"));
    page->Text1_KeyUp();

    EXPECT_EQ(page->File1->count(), 1);
    // The stored value is the absolute folder, not the relative text typed.
    EXPECT_EQ(settings.values.value(kStoredPath), folder("themes"));
    QDir::setCurrent(oldCurrent);
}

} // namespace
