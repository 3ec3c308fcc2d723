// How many processors this process may run on: its affinity mask, and the CPU quota of its
// control group where one is set. No Qt here.
#pragma once

#include <optional>
#include <string_view>

// The processors the affinity mask allows, lowered to the control group's CPU quota (whole
// processors, rounded down); at least 1.
int AvailableProcessors();

// The whole processors a quota allows, from the text of a cgroup v2 cpu.max ("150000 100000",
// "max 100000"); nothing when there is no quota or the text is not one.
std::optional<int> ProcessorsFromCpuMax(std::string_view text);
// The same from cgroup v1's cpu.cfs_quota_us and cpu.cfs_period_us (a quota of -1: none).
std::optional<int> ProcessorsFromCfs(std::string_view quota, std::string_view period);
