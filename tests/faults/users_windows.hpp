#pragma once
// What a user's Windows 10 or 11 has and Wine lacks, played by the door while an object of this lives, where it
// changes what a run costs: NtFlushBuffersFileEx, where Wine's missing routine costs a second call, the full
// flush, for every file. Nothing natively.

namespace tavo::test {

class UsersWindows {
 public:
  UsersWindows();
  ~UsersWindows();
  UsersWindows(const UsersWindows&) = delete;
  UsersWindows& operator=(const UsersWindows&) = delete;
};

}  // namespace tavo::test
