/*
 * Tests how the tray module fills its shared record modSystray::TrayIconData and what requests it
 * sends to a RecordingTrayHost. It covers decoding a float mouse value into event names, filling
 * the record on add and reusing it for modify and delete, cutting tips to the field length, and a
 * change made before any add. The fixture empties the static record before each test and calls
 * setTwipsPerPixelForTesting(0, 0) afterwards, so no test sees state or a factor left by another.
 */
#include <tray/modSystray.h>

#include "platform/forms/Screen.h"
#include <support/RecordingTrayHost.h>

#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class TrayTest : public ::testing::Test {
protected:
    // TrayIconData is static and outlives each test; clearing it here is what lets the
    // change-before-add test see an empty record.
    TrayTest() { modSystray::TrayIconData = {}; }
    ~TrayTest() override { platform::setTwipsPerPixelForTesting(0, 0); }

    // Each call builds a new icon, so its cacheKey identifies it among the records the host
    // received.
    static QIcon icon(Qt::GlobalColor colour)
    {
        QPixmap pixmap(16, 16);
        pixmap.fill(colour);
        return QIcon(pixmap);
    }

    // The tests read its requests list and iconShown to see what the module sent.
    RecordingTrayHost host;
    QWidget window;
};

TEST_F(TrayTest, MouseMessagesDecodeAtNormalAndDoubleResolution)
{
    // Indexed by message - 512, so both 512 and 519 must decode to an empty string.
    const char* expected[] = {"", "LEFTDOWN", "LEFTUP", "LEFTDOUBLE", "RIGHTDOWN", "RIGHTUP", "RIGHTDOUBLE", ""};
    for (double factor : {15.0, 7.5}) {
        platform::setTwipsPerPixelForTesting(factor, factor);
        for (int message = 512; message <= 519; ++message) {
            // The value arrives as the message number times twips-per-pixel; for example 513 at
            // 7.5 gives 3847.5, which must decode to LEFTDOWN.
            const float x = static_cast<float>(message * factor);
            EXPECT_EQ(modSystray::TrayMouseEvent(x).toStdString(), expected[message - 512])
                << message << " at " << factor;
        }
        // One twip past a multiple, for example 7696 at factor 15, matches no message and decodes
        // to nothing.
        EXPECT_EQ(modSystray::TrayMouseEvent(static_cast<float>(513 * factor + 1)), QString());
        EXPECT_EQ(modSystray::TrayMouseEvent(0), QString());
    }
}

TEST_F(TrayTest, AddFillsTheRecordAndChangeAndRemoveReuseIt)
{
    modSystray::AddTrayIcon(&window, icon(Qt::green), QStringLiteral("Kestro"));
    const platform::NotifyIconData& r = modSystray::TrayIconData;
    EXPECT_EQ(r.cbSize, 488u);
    EXPECT_EQ(r.hWnd, &window);
    EXPECT_EQ(r.uID, 1u);
    EXPECT_EQ(r.uFlags, 0x17u);
    EXPECT_EQ(r.uCallbackMessage, 0x200u);
    // The tip field is always 128 characters: the text, one NUL, then spaces (6 + 1 + 121).
    EXPECT_EQ(r.szTip.size(), 128);
    EXPECT_EQ(r.szTip.left(7), QStringLiteral("Kestro") + QChar(0));
    EXPECT_EQ(r.szTip.mid(7), QString(121, QLatin1Char(' ')));
    ASSERT_EQ(host.requests.size(), 1);
    EXPECT_EQ(host.requests[0].action, modSystray::NIM_ADD);

    const QIcon working = icon(Qt::yellow);
    modSystray::ChangeTrayIcon(working);
    ASSERT_EQ(host.requests.size(), 2);
    EXPECT_EQ(host.requests[1].action, modSystray::NIM_MODIFY);
    EXPECT_EQ(host.requests[1].data.hIcon.cacheKey(), working.cacheKey());
    // Modify sends the whole record with only the icon replaced; the tip and window stay as the
    // add left them.
    EXPECT_EQ(host.requests[1].data.szTip, r.szTip);
    EXPECT_EQ(host.requests[1].data.hWnd, &window);

    // Delete leaves the record in place, still holding the icon from the last change.
    modSystray::RemoveTrayIcon();
    EXPECT_EQ(host.requests[2].action, modSystray::NIM_DELETE);
    EXPECT_FALSE(host.iconShown);
    EXPECT_EQ(modSystray::TrayIconData.cbSize, 488u); // the record keeps its values
    EXPECT_EQ(modSystray::TrayIconData.hIcon.cacheKey(), working.cacheKey());
}

TEST_F(TrayTest, TipsAreCutAtTheFieldLength)
{
    // 200 characters are cut to 128 with no room for a NUL; 127 characters leave room for exactly
    // one.
    modSystray::AddTrayIcon(&window, icon(Qt::green), QString(200, QLatin1Char('x')));
    EXPECT_EQ(modSystray::TrayIconData.szTip, QString(128, QLatin1Char('x')));
    modSystray::AddTrayIcon(&window, icon(Qt::green), QString(127, QLatin1Char('y')));
    EXPECT_EQ(modSystray::TrayIconData.szTip, QString(127, QLatin1Char('y')) + QChar(0));
}

TEST_F(TrayTest, ChangeBeforeAnyAddSendsAnEmptyRecordAndShowsNothing)
{
    // With no add, the request carries the cleared record (cbSize 0, no window), and the host
    // shows nothing.
    modSystray::ChangeTrayIcon(icon(Qt::red));
    ASSERT_EQ(host.requests.size(), 1);
    EXPECT_EQ(host.requests[0].data.cbSize, 0u);
    EXPECT_EQ(host.requests[0].data.hWnd, nullptr);
    EXPECT_FALSE(host.iconShown);
}

} // namespace
