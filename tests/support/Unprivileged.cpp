/*
 * Forks a child that, when running as root, switches to nobody's ids before running the test body.
 * The child reports through its exit status: 0 for success, 1 for a failed body or test failure,
 * kDropFailed for a failed switch. The parent waits for it and turns that status into a result.
 */
#include "Unprivileged.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

// A distinct exit code lets the parent tell a failed switch apart from a failed body.
constexpr int kDropFailed = 3;

// Root's powers over files go with its user id; nobody's ids are the usual 65534
// when the user database lacks the entry.
std::pair<uid_t, gid_t> nobodysIds()
{
    const passwd* nobody = ::getpwnam("nobody");
    return {nobody ? nobody->pw_uid : 65534, nobody ? nobody->pw_gid : 65534};
}

bool dropRoot()
{
    const auto [uid, gid] = nobodysIds();
    // Supplementary groups and the group are dropped before the user id, because after setuid the
    // process could no longer change them.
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
        // stdout is flushed by hand because _exit skips the stdio flush and the exit handlers
        // inherited from the parent.
        const bool ok = body() && !::testing::Test::HasFailure();
        ::fflush(stdout);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    // waitpid is retried when a signal interrupts it.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == kDropFailed) << "the child could not leave root";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void giveToUnprivilegedUser(const char* path)
{
    // Without root, chown to another user would fail, so nothing is done.
    if (::geteuid() != 0)
        return;
    const auto [uid, gid] = nobodysIds();
    if (::chown(path, uid, gid) != 0)
        ADD_FAILURE() << "cannot give " << path << " to nobody: " << std::strerror(errno);
}
