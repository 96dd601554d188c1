// A program that grows: it touches STEP megabytes more every second, STEPS times,
// then holds what it has until it is ended. It creates READY_FILE once the first
// step is touched. The low-memory test runs it so that one application on the
// machine has clearly grown most.
//
//   kestro-memory-grower STEP STEPS READY_FILE

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s STEP_MB STEPS READY_FILE\n", argv[0]);
        return 2;
    }
    const long stepMb = std::strtol(argv[1], nullptr, 10);
    const long steps = std::strtol(argv[2], nullptr, 10);
    if (stepMb <= 0 || steps <= 0) {
        std::fprintf(stderr, "%s: STEP_MB and STEPS must be positive\n", argv[0]);
        return 2;
    }
    const size_t stepBytes = size_t(stepMb) * 1024 * 1024;
    std::vector<std::unique_ptr<char[]>> held;
    for (long step = 0; step < steps; ++step) {
        // Every byte written, so each page is really the program's own memory.
        held.emplace_back(new char[stepBytes]);
        std::memset(held.back().get(), int(step + 1), stepBytes);
        // The pages escape to the compiler: no write is taken for a dead one.
        asm volatile("" : : "r"(held.back().get()) : "memory");
        if (step == 0) {
            if (FILE* ready = std::fopen(argv[3], "w"))
                std::fclose(ready);
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    for (;;)
        pause();
}
