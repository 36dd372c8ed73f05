#pragma once
// Only in the test build: where a call's file or folder lies, for a fault aimed at a place (gate.cpp).

#include <string>

#include "sys/gate.hpp"

namespace tavo::sys {

// The path of what `target` names, with '/' between folders: a path as given (made whole against the current
// folder or the open folder it is relative to), or the path of an open file or folder. "" when none is known.
std::string place_of(const Target& target);

}  // namespace tavo::sys
