#include "users_windows.hpp"

#include "sys/documented_control_win.hpp"

namespace tavo::test {

UsersWindows::UsersWindows() {
  sys::documented::Rules rules;
  rules.flush_ex = sys::documented::FlushEx::ntfs;
  sys::documented::enforce(rules);
}

UsersWindows::~UsersWindows() { sys::documented::enforce({}); }

}  // namespace tavo::test
