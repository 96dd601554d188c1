#include <app/StoredForm.h>

#include <controls/button/ctlButton.h>
#include <controls/gauge/VistaProg.h>
#include <support/Recorders.h>

#include <gtest/gtest.h>

// A stored form that cannot be read is reported once, in plain words, and its
// controls start with their defaults.
TEST(StoredForm, AnUnreadableFormIsReportedAndControlsTakeTheirDefaults)
{
    RecordingMessageBox messages;
    const auto form = loadStoredForm(QStringLiteral("no_such_form"), nullptr);
    EXPECT_FALSE(form.has_value());
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].contains(QLatin1String("no_such_form")));

    ctlButton button;
    button.setObjectName(QStringLiteral("cmd_optimizar"));
    applyStoredProperties(form, &button);
    EXPECT_EQ(button.Caption(), QStringLiteral("cmd_optimizar"));
    VistaProg gauge;
    gauge.setObjectName(QStringLiteral("ProgressBar_usada"));
    applyStoredProperties(form, &gauge);
    EXPECT_EQ(gauge.Max(), 100);
    EXPECT_EQ(gauge.TargetValue(), 50);
}

TEST(StoredForm, TheProgramsFormsGiveTheirControlsTheStoredValues)
{
    RecordingMessageBox messages;
    const auto form = loadStoredForm(QStringLiteral("frmindex"), nullptr);
    ASSERT_TRUE(form.has_value());
    EXPECT_TRUE(messages.texts.isEmpty());
    VistaProg gauge;
    gauge.setObjectName(QStringLiteral("ProgressBar_memoriadisponible"));
    applyStoredProperties(form, &gauge);
    EXPECT_EQ(gauge.TargetValue(), 6);
    ctlButton button;
    button.setObjectName(QStringLiteral("cmd_optimizar"));
    applyStoredProperties(form, &button);
    EXPECT_TRUE(button.Enabled());
}
