#include <core/applications/UnitName.h>

#include <gtest/gtest.h>

TEST(UnitName, FindsTheAppIdOfEveryFormOfTheDesktopConvention)
{
    const struct {
        const char* unit;
        const char* appId;
    } cases[] = {
        {"app-gnome-firefox-1234.scope", "firefox"}, // launcher and random part
        {"app-firefox-1234.scope", "firefox"},       // random part, no launcher
        {"app-flatpak-org.mozilla.firefox-4096.scope", "org.mozilla.firefox"},
        {"app-kde-org.kde.dolphin-5ef2b4e7b14c4e43.scope", "org.kde.dolphin"}, // hex random part
        {R"(app-gnome-org.gnome.Evolution\x2dalarm\x2dnotify-2101.scope)", "org.gnome.Evolution-alarm-notify"},
        {R"(app-org.gnome.Terminal\x2dpreferences@8ab1.service)", "org.gnome.Terminal-preferences"},
        {"app-gnome-org.gnome.Calculator@12345.service", "org.gnome.Calculator"},
        {"app-org.gnome.Calendar.service", "org.gnome.Calendar"}, // no random part
        {"app-gnome-org.gnome.Calendar.service", "org.gnome.Calendar"},
        {"app-kestro.scope", "kestro"},            // a scope without a random part
        {"app-gnome-kestro.scope", "kestro"},      // its last part is no random part
        {"app-gnome-my-tool-77.scope", "my-tool"}, // dashes left unescaped stay in the id
        {"dbus.service", "dbus"},                  // outside the convention
        {R"(gnome\x2dterminal\x2dserver.service)", "gnome-terminal-server"},
        {"noextension", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnitName::appId(QString::fromUtf8(c.unit)), QString::fromUtf8(c.appId)) << c.unit;
}

TEST(UnitName, UndoesEscapesAndLeavesBrokenOnesAlone)
{
    EXPECT_EQ(UnitName::unescape(QStringLiteral("a\\x2db\\x2ec")), QStringLiteral("a-b.c"));
    EXPECT_EQ(UnitName::unescape(QStringLiteral("caf\\xc3\\xa9")), QStringLiteral("café"));
    EXPECT_EQ(UnitName::unescape(QStringLiteral("end\\x2")), QStringLiteral("end\\x2"));
    EXPECT_EQ(UnitName::unescape(QStringLiteral("bad\\xzz")), QStringLiteral("bad\\xzz"));
}
