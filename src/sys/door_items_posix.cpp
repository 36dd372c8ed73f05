// Only in the test build. POSIX plays no documented rules: every item of TAVO_DOOR is the gate's own.
#if defined(TAVO_TEST_BUILD)

#include "sys/door_items.hpp"

namespace tavo::sys {

bool platform_item_understood(const std::string&) noexcept { return false; }

}  // namespace tavo::sys

#endif
