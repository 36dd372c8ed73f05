#include "users_windows.hpp"

namespace tavo::test {

UsersWindows::UsersWindows() = default;
UsersWindows::~UsersWindows() = default;

}  // namespace tavo::test
