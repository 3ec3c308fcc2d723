/*
 * Takes the lower of two limits, the scheduler's affinity mask and the CPU quota of the process's
 * control group. For the quota it finds where the hierarchy is mounted and which group the process
 * is in, joins the two into a list of folders and keeps the lowest quota read from them, for
 * cgroup v2 and v1 alike. Nothing is kept between calls, so each call reads the system's files
 * again. A quota file that is missing or does not parse counts as no quota.
 */
#include "platform/runtime/processors.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::optional<int64_t> WholeNumber(std::string_view text)
{
    // Kernel files end in a newline, which from_chars would leave unread and the test below would
    // then refuse.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Refuses a partly read text such as "100x", a number beyond 64 bits, and "max", which is how
    // an unlimited cpu.max ends up as no quota.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<int> Quotient(std::optional<int64_t> quota, std::optional<int64_t> period)
{
    if (!quota || !period || *quota <= 0 || *period <= 0)
        return std::nullopt;
    // Rounds down but not below 1: 150000 / 100000 gives 1, and so does 50000 / 100000. The upper
    // bound keeps the cast to int in range.
    return static_cast<int>(std::clamp<int64_t>(*quota / *period, 1, INT32_MAX));
}

std::string FileText(const std::string& path)
{
    // A file that cannot be opened yields an empty text, which the parsers take as no quota.
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

int AffinityProcessors()
{
    // Room for any number of processors the kernel may have: grow the mask until it fits.
    for (int processors = 1024; processors <= (1 << 20); processors *= 2) {
        cpu_set_t* set = CPU_ALLOC(processors);
        if (set == nullptr)
            return 1;
        const size_t size = CPU_ALLOC_SIZE(processors);
        const bool got = sched_getaffinity(0, size, set) == 0;
        const int count = got ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (got)
            return count;
        // EINVAL is the answer to a mask smaller than the kernel's, worth another try at twice the
        // size; any other error settles for one processor.
        if (errno != EINVAL)
            return 1;
    }
    return 1;
}

struct TCgroupMount {
    std::string root;   // the group the mount shows at its top
    std::string point;  // where it is mounted
};

// The mount of the cgroup v2 hierarchy (controller empty) or of the v1 hierarchy carrying
// the controller.
std::optional<TCgroupMount> CgroupMount(const std::string& controller)
{
    std::ifstream mounts("/proc/self/mountinfo");
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point, word;
        fields >> id >> parent >> device >> root >> point;
        // A mountinfo line has a varying number of optional fields after the mount point, ended by
        // "-"; the file system type comes right after it.
        while (fields >> word && word != "-") {}
        std::string type, source, options;
        fields >> type >> source >> options;
        const bool v2 = controller.empty() && type == "cgroup2";
        // The added commas make the match cover a whole option: "cpu" is found in "rw,cpu,cpuacct"
        // but not in "rw,cpuset".
        const bool v1 = !controller.empty() && type == "cgroup" &&
            ("," + options + ",").find("," + controller + ",") != std::string::npos;
        if (v2 || v1)
            return TCgroupMount{root, point};
    }
    return std::nullopt;
}

// This process's group in the hierarchy of the controller ("" for v2), from /proc/self/cgroup.
std::optional<std::string> CgroupPath(const std::string& controller)
{
    std::ifstream groups("/proc/self/cgroup");
    for (std::string line; std::getline(groups, line);) {
        const size_t first = line.find(':');
        const size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const std::string hierarchy = line.substr(first + 1, second - first - 1);
        // The v2 entry reads "0::/path", with hierarchy number 0 and no controllers; a v1 entry
        // lists its controllers between the colons.
        const bool match = controller.empty()
            ? line.compare(0, first, "0") == 0 && hierarchy.empty()
            : ("," + hierarchy + ",").find("," + controller + ",") != std::string::npos;
        if (match)
            return line.substr(second + 1);
    }
    return std::nullopt;
}

// The folders of the group and of every group above it inside the mount: a quota anywhere
// on the way up applies.
std::vector<std::string> GroupFolders(const TCgroupMount& mount, std::string path)
{
    // The mount may show only a subtree. With root "/a" and path "/a/b", the folder lies at "/b"
    // below the mount point.
    if (mount.root != "/" && path.compare(0, mount.root.size(), mount.root) == 0)
        path.erase(0, mount.root.size());
    std::vector<std::string> folders;
    for (;;) {
        // For "/b/c" this collects point/b/c, point/b and point itself, the last one when the path
        // has become empty.
        folders.push_back(mount.point + path);
        const size_t slash = path.find_last_of('/');
        if (slash == std::string::npos || path.empty() || path == "/")
            break;
        path.erase(slash);
    }
    return folders;
}

std::optional<int> LowerOf(std::optional<int> a, std::optional<int> b)
{
    // An absent value means no limit, so it must not win over a real one.
    if (!a)
        return b;
    if (!b)
        return a;
    return std::min(*a, *b);
}

std::optional<int> QuotaProcessors()
{
    // Both hierarchies are looked at because a system can mount v2 and still have the cpu
    // controller on v1.
    std::optional<int> lowest;
    const std::optional<TCgroupMount> v2 = CgroupMount("");
    const std::optional<std::string> v2Path = CgroupPath("");
    if (v2 && v2Path)
        for (const std::string& folder : GroupFolders(*v2, *v2Path))
            lowest = LowerOf(lowest, ProcessorsFromCpuMax(FileText(folder + "/cpu.max")));
    const std::optional<TCgroupMount> v1 = CgroupMount("cpu");
    const std::optional<std::string> v1Path = CgroupPath("cpu");
    if (v1 && v1Path)
        for (const std::string& folder : GroupFolders(*v1, *v1Path))
            lowest = LowerOf(lowest,
                             ProcessorsFromCfs(FileText(folder + "/cpu.cfs_quota_us"),
                                               FileText(folder + "/cpu.cfs_period_us")));
    return lowest;
}

}  // namespace

std::optional<int> ProcessorsFromCpuMax(std::string_view text)
{
    const size_t space = text.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    return Quotient(WholeNumber(text.substr(0, space)), WholeNumber(text.substr(space + 1)));
}

std::optional<int> ProcessorsFromCfs(std::string_view quota, std::string_view period)
{
    return Quotient(WholeNumber(quota), WholeNumber(period));
}

int AvailableProcessors()
{
    int processors = AffinityProcessors();
    if (const std::optional<int> quota = QuotaProcessors())
        processors = std::min(processors, *quota);
    return std::max(processors, 1);
}
