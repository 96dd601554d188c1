// A family of processes sharing a known amount of touched memory, for the memory
// details' test: the parent maps MEGABYTES (first argument, 64 by default) of shared
// anonymous memory, touches every page, then forks CHILDREN (second argument, 3)
// that keep the mapping. Once all are running it creates the file named by the third
// argument, and all of them wait until the parent is ended.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    const long megabytes = argc > 1 ? std::atol(argv[1]) : 64;
    const int children = argc > 2 ? std::atoi(argv[2]) : 3;
    const char* readyFile = argc > 3 ? argv[3] : nullptr;
    const size_t bytes = size_t(megabytes) << 20;
    void* shared = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        std::perror("mmap");
        return 1;
    }
    std::memset(shared, 0x5a, bytes);
    const pid_t parent = ::getpid();
    for (int i = 0; i < children; ++i) {
        const pid_t child = ::fork();
        if (child < 0) {
            std::perror("fork");
            return 1;
        }
        if (child == 0) {
            // Ends with its parent.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                return 0;
            for (;;)
                ::pause();
        }
    }
    if (readyFile) {
        if (FILE* ready = std::fopen(readyFile, "w"))
            std::fclose(ready);
    }
    for (;;)
        ::pause();
}
