#pragma once
// The test build's items of TAVO_DOOR beyond the gate's own: the platform's documented rules (Windows) read
// theirs; the gate refuses an item that neither understands, so that a mistyped item cannot make a test's
// "changes nothing" pass without having bent anything.

#include <string>

namespace tavo::sys {

// Whether `item` ("<key>[=<value>]") is one of the platform's rules, with a value that rule reads.
bool platform_item_understood(const std::string& item) noexcept;

}  // namespace tavo::sys
