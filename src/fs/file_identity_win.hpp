#pragma once
// The Windows side of a fingerprint: what the queries of it tell besides.

#include <system_error>

#include "sys/calls_win.hpp"

#include "fs/file_identity.hpp"

namespace tavo::fs {

// The fingerprint of the open file `handle` and its own attributes, which the fingerprint's times come with: two
// queries (the id, then times, size and attributes together; three where a file system does not answer that
// class), and the attributes need none of their own.
[[nodiscard]] std::error_code fingerprint_and_attributes(HANDLE handle, Fingerprint& fingerprint,
                                                         DWORD& attributes) noexcept;

}  // namespace tavo::fs
