#pragma once
// Which calls of a clean run a fault walk fails, and how: natively every call; under Wine, where a run costs a
// hundred times more, and under AddressSanitizer, where every large allocation of a run (the deflate state of
// each archived file) is a fresh mapping of its own, the first and the last call of each site. Every site still
// meets its faults in every build, every error path runs under the sanitizer, and the plain native build fails
// every call.

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "sys/door_control.hpp"
#include "tavo/build_config.hpp"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVO_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TAVO_ADDRESS_SANITIZER 1
#endif

namespace tavo::test {

#if defined(TAVO_ADDRESS_SANITIZER)
inline constexpr bool kEveryCallFailed = false;
#else
inline constexpr bool kEveryCallFailed = !build_config::windows;
#endif

// The planned failures' codes: two of different kinds, access denied and a full disk. Each site meets both.
inline constexpr int kFaultCodes[2] = {build_config::windows ? 5 /* ERROR_ACCESS_DENIED */ : EACCES,
                                       build_config::windows ? 112 /* ERROR_DISK_FULL */ : ENOSPC};

// A call to fail, counted from 1, and the code it fails with.
struct FaultPoint {
  long call;
  int error;
};

// The calls to fail and their codes, and last one past the last call (a run that must meet no fault). Natively
// every call, the codes alternating at each site; under Wine and the sanitizer each site's first and last call,
// the first with one code and the last with the other (swapped for faults that last), so that both ends of a
// loop, and both kinds of failure, are met. `site_key` names a call's site.
template <typename SiteKey>
std::vector<FaultPoint> fault_points(const std::vector<fault::Call>& clean_run, SiteKey site_key, bool persistent) {
  std::map<std::string, std::vector<long>> calls_at;  // by site, in order
  for (std::size_t i = 0; i < clean_run.size(); ++i) calls_at[site_key(clean_run[i])].push_back(static_cast<long>(i) + 1);
  std::vector<FaultPoint> points;
  const int first_code = persistent ? 1 : 0;
  for (const auto& [site, calls] : calls_at) {
    if (kEveryCallFailed) {
      for (std::size_t k = 0; k < calls.size(); ++k) points.push_back({calls[k], kFaultCodes[(first_code + k) % 2]});
      continue;
    }
    points.push_back({calls.front(), kFaultCodes[first_code]});
    if (calls.size() > 1) points.push_back({calls.back(), kFaultCodes[1 - first_code]});
  }
  std::sort(points.begin(), points.end(), [](const FaultPoint& a, const FaultPoint& b) { return a.call < b.call; });
  points.push_back({static_cast<long>(clean_run.size()) + 1, 0});
  return points;
}

}  // namespace tavo::test
