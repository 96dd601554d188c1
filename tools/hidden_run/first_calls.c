/* Preloaded into a Kestro built with -finstrument-functions: notes the first call of
 * each function, in the order they come, and writes their offsets in the executable
 * (sixteen hexadecimal digits a line) to $FIRST_CALLS_FILE at the first call after the
 * program gets SIGUSR2.
 * Only tools/record_hidden_run.sh uses it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#define NO_TRACE __attribute__((no_instrument_function))
#define SLOTS (1u << 20) /* far more than the functions of one program */

static uintptr_t seen[SLOTS];
static uintptr_t inOrder[SLOTS];
static size_t count;
static uintptr_t executableBase;
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static volatile sig_atomic_t writeAsked;
/* Set while a thread notes a call: a signal handler of the program's that runs
 * meanwhile on that thread is not noted (the lock is the thread's already). */
static __thread int noting;

/* Under the lock, outside any signal handler. */
NO_TRACE static void writeFirstCalls(void)
{
    const char* path = getenv("FIRST_CALLS_FILE");
    FILE* file = path ? fopen(path, "w") : NULL;
    if (!file)
        return;
    for (size_t i = 0; i < count; ++i)
        fprintf(file, "%016lx\n", (unsigned long)inOrder[i]); /* as nm prints */
    fclose(file);
}

NO_TRACE static void askToWrite(int signal)
{
    (void)signal;
    writeAsked = 1;
}

NO_TRACE __attribute__((constructor)) static void listen(void)
{
    signal(SIGUSR2, askToWrite);
}

NO_TRACE void __cyg_profile_func_enter(void* function, void* caller)
{
    (void)caller;
    if (noting)
        return;
    noting = 1;
    const uintptr_t address = (uintptr_t)function;
    size_t slot = (size_t)((address >> 4) * 2654435761u) & (SLOTS - 1);
    pthread_mutex_lock(&lock);
    while (seen[slot] && seen[slot] != address)
        slot = (slot + 1) & (SLOTS - 1);
    if (!seen[slot] && count < SLOTS - 1) {
        seen[slot] = address;
        if (!executableBase) {
            Dl_info info;
            if (dladdr(function, &info))
                executableBase = (uintptr_t)info.dli_fbase;
        }
        inOrder[count++] = address - executableBase;
    }
    if (writeAsked) {
        writeAsked = 0;
        writeFirstCalls();
    }
    pthread_mutex_unlock(&lock);
    noting = 0;
}

NO_TRACE void __cyg_profile_func_exit(void* function, void* caller)
{
    (void)function;
    (void)caller;
}
