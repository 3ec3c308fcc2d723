#include "platform/runtime/main_stack.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// glibc's default for a thread when the stack limit is the usual 8 MiB.
constexpr std::size_t kThreadStackBytes = std::size_t{8} << 20;

// glibc took the stack limit as the default stack size of new threads when the program
// started; the compute pool and Qt's threads need no more than usual.
void GiveNewThreadsTheUsualStack()
{
    pthread_attr_t attributes;
    if (pthread_getattr_default_np(&attributes) != 0)
        return;
    std::size_t size = 0;
    if (pthread_attr_getstacksize(&attributes, &size) == 0 && size > kThreadStackBytes &&
        pthread_attr_setstacksize(&attributes, kThreadStackBytes) == 0)
        pthread_setattr_default_np(&attributes);
    pthread_attr_destroy(&attributes);
}

}  // namespace

void ReserveMainStack(char** argv)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < kMainStackBytes) {
        const rlim_t wanted = limit.rlim_max == RLIM_INFINITY || limit.rlim_max > kMainStackBytes
            ? rlim_t{kMainStackBytes}
            : limit.rlim_max;
        const rlimit raised{wanted, limit.rlim_max};
        if (wanted > limit.rlim_cur && setrlimit(RLIMIT_STACK, &raised) == 0) {
            execv("/proc/self/exe", argv);
            // Still the old program: its mappings leave room for the old limit only.
            setrlimit(RLIMIT_STACK, &limit);
        }
    }
    GiveNewThreadsTheUsualStack();
}

std::size_t MainStackBytes()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0)
        return kThreadStackBytes;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kMainStackBytes)
        return kMainStackBytes;
    return static_cast<std::size_t>(limit.rlim_cur);
}
