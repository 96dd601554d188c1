#include "Unprivileged.h"

#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kDropFailed = 3;

// Root's powers over files go with its user id; nobody's ids are the usual 65534
// when the user database lacks the entry.
bool dropRoot()
{
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;
    return ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0 && ::geteuid() != 0;
}

} // namespace

bool runUnprivileged(const std::function<bool()>& body)
{
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return false;
    }
    if (child == 0) {
        if (::geteuid() == 0 && !dropRoot())
            ::_exit(kDropFailed);
        const bool ok = body() && !::testing::Test::HasFailure();
        ::fflush(stdout);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == kDropFailed) << "the child could not leave root";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
