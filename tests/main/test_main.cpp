// The test programs' main. A report folder (GTEST_OUTPUT=xml:<folder>/) gets one report per process, named by the
// program and the process: ctest runs the cases of one program side by side, and GoogleTest's own choice of a free
// name in the folder is a race between them that leaves two reports in one file.
#include <gtest/gtest.h>

#include <string>

#include "sys/this_process.hpp"

namespace {

std::string program_name(const char* path) {
  std::string name(path != nullptr ? path : "tests");
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string output = GTEST_FLAG_GET(output);  // from the environment, read at start
  if (output.rfind("xml:", 0) == 0 && (output.back() == '/' || output.back() == '\\')) {
    GTEST_FLAG_SET(output, output + program_name(argc > 0 ? argv[0] : nullptr) + "-" +
                               std::to_string(tavo::current_process_id()) + ".xml");
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
