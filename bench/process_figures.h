#pragma once
// Figures about another process and the machine, for the benchmarks that
// start the real program: its CPU time from /proc, the load average to quote
// next to each figure, and the median of several runs.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

namespace bench {

inline double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The fields of /proc/<pid>/stat after the program's name, from the state
// (field 3) on; empty when the process is gone.
inline std::vector<std::string> StatFields(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return {};
    const auto close = line.rfind(')');
    if (close == std::string::npos || close + 2 > line.size()) return {};
    std::istringstream rest(line.substr(close + 2));
    std::vector<std::string> fields;
    for (std::string field; rest >> field;) fields.push_back(field);
    return fields;
}

// User plus system CPU time of the process in milliseconds (10 ms ticks);
// -1 when it is gone.
inline double CpuMs(pid_t pid) {
    const auto f = StatFields(pid);
    if (f.size() < 13) return -1;
    // utime and stime are fields 14 and 15.
    const unsigned long long ticks = std::stoull(f[11]) + std::stoull(f[12]);
    return 1000.0 * static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

inline std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace bench
