#pragma once
// RAII owners of CNG's handles (bcrypt.dll), for the digests and the signature check. Windows build only.
#include <windows.h>
// bcrypt.h needs the types of windows.h.
#include <bcrypt.h>

#include "common/unique_resource.hpp"

namespace tavo::verify {

inline NTSTATUS close_provider(BCRYPT_ALG_HANDLE provider) noexcept {
  return ::BCryptCloseAlgorithmProvider(provider, 0);
}

using UniqueAlgorithmProvider = UniqueAny<BCRYPT_ALG_HANDLE, &close_provider>;
using UniqueHashObject = UniqueAny<BCRYPT_HASH_HANDLE, &::BCryptDestroyHash>;
using UniqueKey = UniqueAny<BCRYPT_KEY_HANDLE, &::BCryptDestroyKey>;

}  // namespace tavo::verify
