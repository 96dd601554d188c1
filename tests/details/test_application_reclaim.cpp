/*
 * Checks that ApplicationReclaim picks an application's units out of the user's app.slice by id,
 * asks FakeKernel to reclaim only those, and reports each cgroup's memory before and after. When
 * it cannot reclaim, it must say why and write nothing. inLanguage runs a call with the texts in
 * English when given true, and in another language when given false, as the Spanish text at the
 * end shows.
 */
#include "support/InLanguage.h"
#include <core/applications/ApplicationReclaim.h>

#include <support/FakeCgroupTree.h>

#include <gtest/gtest.h>

using platform::ReclaimUnavailable;
using support::FakeKernel;
using support::FakeSystem;
using support::kUser;
using support::kUserService;
using support::MB;

namespace {

// Two firefox units (one in a slice of its own), an editor, and a unit of another user's.
void addApplications(FakeSystem& system)
{
    // app.slice holds 700 MB, the sum of its units: 300 + 200 + 100 + 100.
    system.userCgroup(QStringLiteral("app.slice"), 700 * MB);
    system.userCgroup(QStringLiteral("app.slice/app-gnome-firefox-4021.scope"), 300 * MB);
    system.userCgroup(QStringLiteral("app.slice/browsers.slice"), 200 * MB);
    system.userCgroup(QStringLiteral("app.slice/browsers.slice/app-firefox@9.service"), 200 * MB);
    // \x2d is an escaped '-' in the unit name; the id is matched after unescaping.
    system.userCgroup(QStringLiteral("app.slice/app-org.gnome.Text\\x2dEditor-77.scope"), 100 * MB);
    // Owned by the uid the test runs as rather than by kUser, which the table below expects to be
    // another user's unit.
    system.cgroup(kUserService + QStringLiteral("/app.slice/app-intruder-5.scope"), getuid(), 100 * MB);
}

} // namespace

TEST(ApplicationReclaim, AsksTheApplicationsUnitsAloneAndReportsTheirFigures)
{
    FakeSystem system;
    addApplications(system);
    const ApplicationReclaim firefox(system.root(), kUser, QStringLiteral("firefox"));
    ASSERT_TRUE(firefox.possible()) << inLanguage(true, [&] { return firefox.whyNot(); }).toStdString();
    EXPECT_EQ(firefox.units(),
              (std::vector<QString>{QStringLiteral("app.slice/app-gnome-firefox-4021.scope"),
                                    QStringLiteral("app.slice/browsers.slice/app-firefox@9.service")}));

    FakeKernel kernel(system);
    // run takes the kernel and a clock, here the fake kernel's own time.
    const platform::ReclaimReport report = firefox.run(kernel, [&kernel] { return kernel.now; });
    ASSERT_TRUE(report.ran());
    ASSERT_EQ(report.cgroups.size(), 2u);
    // The first unit goes from 300 MB to 0, and the total freed is 300 + 200 = 500 MB.
    EXPECT_EQ(report.cgroups[0].currentBefore, 300 * MB);
    EXPECT_EQ(report.cgroups[0].currentAfter, 0u);
    EXPECT_EQ(report.freedBytes(), 500 * MB);
    EXPECT_TRUE(report.before.valid && report.after.valid);
    for (const FakeKernel::Write& write : kernel.writes) {
        // Every write targets one of this id's units, never the editor's or the intruder's.
        EXPECT_TRUE(write.path.contains(QLatin1String("firefox"))) << write.path.toStdString();
        EXPECT_TRUE(write.text.endsWith(" swappiness=0")) << "no swap: page cache only";
    }
    // The unit's app id is unescaped as the details window lists it.
    EXPECT_TRUE(ApplicationReclaim(system.root(), kUser, QStringLiteral("org.gnome.Text-Editor")).possible());
}

TEST(ApplicationReclaim, SaysWhyItCannot)
{
    FakeSystem system;
    addApplications(system);
    // A unit of the user's made with its last argument false, which the "old" case below reports
    // as NoMemoryReclaim.
    system.cgroup(kUserService + QStringLiteral("/app.slice/app-old-1.scope"), kUser, 10 * MB, -1, false);

    // found tells whether any unit matched the id. bash has none, so it gets no unavailable
    // reason, only the text saying a unit of its own is needed.
    struct Case {
        const char* appId;
        ReclaimUnavailable unavailable;
        bool found;
        const char* why;
    } cases[] = {
        {"intruder", ReclaimUnavailable::NoOwnedCgroup, true, "This application belongs to another user."},
        {"old", ReclaimUnavailable::NoMemoryReclaim, true,
         "This system's kernel cannot free one application's memory (it needs Linux 5.19 or later)."},
        {"bash", ReclaimUnavailable::None, false,
         "Only an application started as a unit of its own can be freed alone."},
    };
    for (const Case& c : cases) {
        const ApplicationReclaim application(system.root(), kUser, QString::fromLatin1(c.appId));
        EXPECT_FALSE(application.possible()) << c.appId;
        EXPECT_EQ(int(application.unavailable()), int(c.unavailable)) << c.appId;
        EXPECT_EQ(application.found(), c.found) << c.appId;
        EXPECT_EQ(inLanguage(true, [&] { return application.whyNot(); }), QString::fromLatin1(c.why)) << c.appId;
        FakeKernel kernel(system);
        EXPECT_FALSE(application.run(kernel).ran()) << c.appId;
        // A refused application never reaches the kernel.
        EXPECT_TRUE(kernel.writes.empty()) << c.appId;
    }

    // The memory controller on cgroup v1: nothing can be freed one application at a time.
    system.write(QStringLiteral("proc/self/cgroup"), "4:memory:/user.slice\n0::/" + kUserService.toUtf8() + "\n");
    // A v1 memory line in /proc/self/cgroup changes the reason to MemoryNotOnV2, even for units
    // that are found.
    const ApplicationReclaim onV1(system.root(), kUser, QStringLiteral("firefox"));
    EXPECT_EQ(onV1.unavailable(), ReclaimUnavailable::MemoryNotOnV2);
    EXPECT_EQ(
        inLanguage(false, [&] { return onV1.whyNot(); }),
        QStringLiteral("Este sistema no permite a un programa pedir que se libere la memoria de una aplicación."));
}
