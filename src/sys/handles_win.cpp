#include "sys/handles.hpp"

#include "sys/handles_win.hpp"

namespace tavo::sys {

void PlatformHandleTraits::close(type handle) noexcept { win::close_owned(reinterpret_cast<HANDLE>(handle)); }

}  // namespace tavo::sys
