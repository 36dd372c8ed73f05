// Says which entry a path opens, for end-to-end tests of the Windows build under Wine: for each argument one line
// in UTF-8, the long path name of the entry (GetLongPathNameW, every element by its own name), or "error <code>"
// when there is none. Off Windows it prints nothing and exits with 2.
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include "tool_text.hpp"

int wmain(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) {
    wchar_t buffer[32768];
    const DWORD length = GetLongPathNameW(argv[i], buffer, 32768);
    if (length == 0 || length >= 32768) {
      std::printf("error %lu\n", GetLastError());
    } else {
      std::printf("%s\n", tool_text::utf8(std::wstring(buffer, length)).c_str());
    }
  }
  return 0;
}

#else

int main() { return 2; }

#endif
