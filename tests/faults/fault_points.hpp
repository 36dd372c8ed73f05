#pragma once
// Which calls of a clean run a fault walk fails: natively every call; under Wine, where a run costs a hundred
// times more, and under AddressSanitizer, where every large allocation of a run (the deflate state of each
// archived file) is a fresh mapping of its own, the first call of each site. Every site still meets its
// fault in every build, every error path runs under the sanitizer, and the plain native build fails every call.

#include <set>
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

// The calls to fail, counted from 1, and one past the last (a run that must meet no fault). `site_key` names a
// call's site.
template <typename SiteKey>
std::vector<long> fault_points(const std::vector<fault::Call>& clean_run, SiteKey site_key) {
  std::set<std::string> sites;
  std::vector<long> points;
  for (std::size_t i = 0; i < clean_run.size(); ++i) {
    const bool first_at_site = sites.insert(site_key(clean_run[i])).second;
    if (first_at_site || kEveryCallFailed) points.push_back(static_cast<long>(i) + 1);
  }
  points.push_back(static_cast<long>(clean_run.size()) + 1);
  return points;
}

}  // namespace tavo::test
