#include "platform/runtime/main_stack.h"

#include <pthread.h>
#include <sys/auxv.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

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

struct TFileId {
    dev_t device = 0;
    ino_t inode = 0;
};

bool NamesFile(const char* path, const TFileId& file)
{
    struct stat status {};
    return path != nullptr && stat(path, &status) == 0 && status.st_dev == file.device &&
        status.st_ino == file.inode;
}

// The file this code was loaded from, as /proc/self/maps shows the mapping that holds it.
// Through the loader or under a tool, /proc/self/exe is that loader or tool instead.
std::optional<TFileId> ProgramFile()
{
    const auto here = reinterpret_cast<unsigned long>(&ProgramFile);
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        unsigned long start = 0, end = 0, inode = 0;
        unsigned major = 0, minor = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx %*s %*x %x:%x %lu", &start, &end, &major, &minor,
                        &inode) == 5 &&
            start <= here && here < end && inode != 0)
            return TFileId{makedev(major, minor), static_cast<ino_t>(inode)};
    }
    return std::nullopt;
}

// The path the program was started by, when it still names the program's file (it keeps
// the name the system shows); else the file's own path.
std::string RestartPath(const TFileId& program)
{
    const auto startedBy = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    if (NamesFile(startedBy, program))
        return startedBy;
    char target[PATH_MAX + 1];
    const ssize_t length = readlink("/proc/self/exe", target, PATH_MAX);
    if (length <= 0)
        return {};
    target[length] = '\0';
    return NamesFile(target, program) ? target : std::string();
}

}  // namespace

rlim_t StackLimitToRestartWith(const TStackRestartFacts& facts)
{
    if (facts.SecureExec || !facts.ExeIsProgram || !facts.HavePath)
        return 0;
    if (facts.Soft == RLIM_INFINITY || facts.Soft >= kMainStackBytes)
        return 0;
    const rlim_t wanted = facts.Hard == RLIM_INFINITY || facts.Hard > kMainStackBytes
        ? rlim_t{kMainStackBytes}
        : facts.Hard;
    return wanted > facts.Soft ? wanted : 0;
}

void ReserveMainStack(char** argv)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < kMainStackBytes) {
        TStackRestartFacts facts;
        facts.SecureExec = getauxval(AT_SECURE) != 0;
        facts.Soft = limit.rlim_cur;
        facts.Hard = limit.rlim_max;
        std::string path;
        if (const std::optional<TFileId> program = ProgramFile()) {
            facts.ExeIsProgram = NamesFile("/proc/self/exe", *program);
            path = RestartPath(*program);
            facts.HavePath = !path.empty();
        }
        const rlim_t wanted = StackLimitToRestartWith(facts);
        const rlimit raised{wanted, limit.rlim_max};
        if (wanted != 0 && setrlimit(RLIMIT_STACK, &raised) == 0) {
            execv(path.c_str(), argv);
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

TStackBounds MainStackBounds()
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return {};
    void* end = nullptr;
    std::size_t bytes = 0;
    const bool known = pthread_attr_getstack(&attributes, &end, &bytes) == 0;
    pthread_attr_destroy(&attributes);
    if (!known || end == nullptr)
        return {};
    return {reinterpret_cast<std::uintptr_t>(end), bytes};
}
