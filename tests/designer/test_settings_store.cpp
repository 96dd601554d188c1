// The per-user settings store: one INI file per application in the user's
// configuration folder, and the style page's folder kept there across runs.
#include "DesignerTestSupport.h"

#include <QLineEdit>
#include <QSettings>

namespace {

// Each test gets a configuration home in its temporary folder and the INI store, selected by
// passing nullptr. TearDown puts back the previous store and environment in reverse order.
class SettingsStoreTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        oldConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", folder("config").toLocal8Bit());
        previous_ = platform::setSettingsStore(nullptr); // the INI store
    }
    void TearDown() override
    {
        platform::setSettingsStore(previous_);
        qputenv("XDG_CONFIG_HOME", oldConfig_);
        PageTest::TearDown();
    }

private:
    QByteArray oldConfig_;
    platform::SettingsStore* previous_ = nullptr;
};

TEST_F(SettingsStoreTest, KeepsTextsByApplicationSectionAndKey)
{
    platform::SettingsStore& store = platform::settingsStore();
    // Reading a key that was never written returns the given default.
    EXPECT_EQ(store.read("Varnel Buttons", "Button Themes", "Path", "none"), QStringLiteral("none"));

    // The comma must survive the INI format, which the direct QSettings read below checks.
    store.write("Varnel Buttons", "Button Themes", "Path", "/opt/themes, with a comma");
    store.write("Kestro", "Settings", "ThemePath", "/srv/kestro");

    EXPECT_EQ(store.read("Varnel Buttons", "Button Themes", "Path", "none"),
              QStringLiteral("/opt/themes, with a comma"));
    // Values are kept apart by application and section: the key written under "Kestro" "Settings"
    // is not visible under "Varnel Buttons".
    EXPECT_EQ(store.read("Varnel Buttons", "Settings", "ThemePath", "none"), QStringLiteral("none"));
    // Each application's file sits in a Kestro folder under the configuration home, named after
    // the application.
    const QString file = folder("config") + QStringLiteral("/Kestro/Varnel Buttons.ini");
    EXPECT_EQ(platform::settingsFilePath("Varnel Buttons"), file);
    QSettings ini(file, QSettings::IniFormat);
    EXPECT_EQ(ini.value("Button Themes/Path").toString(), QStringLiteral("/opt/themes, with a comma"));
    EXPECT_TRUE(QFileInfo::exists(folder("config") + QStringLiteral("/Kestro/Kestro.ini")));
    EXPECT_FALSE(QFileInfo::exists(folder("config") + QStringLiteral("/Varnel Buttons.ini")));
}

// A settings file kept straight in the configuration folder, where it was
// before, is read once into Kestro's folder, which is used from then on; the old
// file is left as it was.
TEST_F(SettingsStoreTest, AFileFromTheOldPlaceIsTakenOverOnce)
{
    const QString old = folder("config") + QStringLiteral("/Varnel Buttons.ini");
    {
        // The QSettings object is scoped so it writes its file when destroyed, before the store
        // reads.
        QSettings ini(old, QSettings::IniFormat);
        ini.setValue("Button Themes/Path", "/old/themes");
    }
    platform::SettingsStore& store = platform::settingsStore();
    // The first read takes the value over from the old place.
    EXPECT_EQ(store.read("Varnel Buttons", "Button Themes", "Path", "none"), QStringLiteral("/old/themes"));
    store.write("Varnel Buttons", "Button Themes", "Path", "/new/themes");
    {
        QSettings ini(old, QSettings::IniFormat);
        // Changes made in the old file after the takeover are not seen, because the copy in
        // Kestro's folder is used from then on.
        ini.setValue("Button Themes/Path", "/changed/in/the/old/place");
    }
    EXPECT_EQ(store.read("Varnel Buttons", "Button Themes", "Path", "none"), QStringLiteral("/new/themes"));
    EXPECT_TRUE(QFileInfo::exists(old));
}

TEST_F(SettingsStoreTest, AnApplicationNameStaysInsideTheFolder)
{
    // A name with ".." must not create a file outside the configuration folder, yet it still reads
    // back what was written.
    platform::settingsStore().write("../escape", "S", "K", "v");
    EXPECT_FALSE(QFileInfo::exists(temp.filePath("escape.ini")));
    EXPECT_EQ(platform::settingsStore().read("../escape", "S", "K", "none"), QStringLiteral("v"));
    EXPECT_TRUE(platform::settingsFilePath("../escape").startsWith(folder("config") + u'/'));
}

TEST_F(SettingsStoreTest, TheRememberedFolderIsTheNextPagesFolder)
{
    writeTheme(folder("mine"), QStringLiteral("a.qdl"), 3);
    // The program's themes folder also holds a theme, so the next page has a default of its own.
    // The remembered folder must win over it.
    writeTheme(QDir(programFolder()).filePath(QStringLiteral("themes")), QStringLiteral("t.qdl"), 3);
    {
        // The first page is destroyed at the end of this block, so the next page can only learn
        // the folder from the store.
        auto page = makePage();
        page->Text1->setText(folder("mine"));
        page->Text1_KeyUp();
    }
    auto next = makePage();
    EXPECT_EQ(next->Text1->text(), folder("mine"));
}

} // namespace
