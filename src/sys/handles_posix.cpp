/*
 * Gives the shared handle owner its POSIX close, which goes through the door like every other
 * call.
 */
#include "sys/handles.hpp"

#include "sys/handles_posix.hpp"

namespace tavo::sys {

// On POSIX the integer holds a descriptor, so narrowing it to int loses nothing.
void PlatformHandleTraits::close(type handle) noexcept { posix::close_owned(static_cast<int>(handle)); }

}  // namespace tavo::sys
