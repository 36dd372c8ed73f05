#include "fs/file_holders.hpp"

namespace tavo::fs {

// Nothing here names the programs that hold a file open, nor does any of them block a rename.
FileHolders file_holders(const HeldFolder&, const HolderQuery&) noexcept { return {}; }

}  // namespace tavo::fs
