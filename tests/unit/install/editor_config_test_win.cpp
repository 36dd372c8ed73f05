#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include <string>

#include "common/error.hpp"
#include "fs/path_forms.hpp"
#include "sys/documented_control_win.hpp"
#include "sys/handles_win.hpp"
#include "install/editor_config.hpp"
#include "install/editor_config_form.hpp"
#include "support/test_support.hpp"

namespace tavo::install {

bool narrow_holds_every_character() { return ::GetACP() == CP_UTF8; }

namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

constexpr char kTemplate[] = "[FileBrowser]\r\nLastPath=x\r\n";

TEST(EditorConfigWindows, ReadOnlyFileRaisesWithNoSettingWritten) {
  TempDir dir;
  const fs::Path file = dir / L"App/Bin/tset.ini";
  write_file(file, kTemplate);
  ASSERT_TRUE(::SetFileAttributesW(file.text().c_str(), FILE_ATTRIBUTE_READONLY));
  const win::UniqueFileHandle probe(
      ::CreateFileW(file.text().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (probe) GTEST_SKIP() << "the read-only attribute does not stop writing here (Wine running as root)";
  EXPECT_THROW(configure_editor(test::held(dir.path()), fs::Path(L"D:\\TAVO-x64")), Error);
  EXPECT_EQ(read_file(file), kTemplate);
}

TEST(EditorConfigWindows, FileHeldOpenByAnotherRaisesWithNoSettingWritten) {
  TempDir dir;
  const fs::Path file = dir / L"App/Bin/tset.ini";
  write_file(file, kTemplate);
  const win::UniqueFileHandle held(
      ::CreateFileW(file.text().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held.valid());
  EXPECT_THROW(configure_editor(test::held(dir.path()), fs::Path(L"D:\\TAVO-x64")), Error);
  EXPECT_EQ(std::string(kTemplate), [&] {
    // Read through the held handle: the file cannot be opened again meanwhile.
    char buffer[256];
    DWORD got = 0;
    ::SetFilePointer(held.get(), 0, nullptr, FILE_BEGIN);
    ::ReadFile(held.get(), buffer, sizeof buffer, &got, nullptr);
    return std::string(buffer, got);
  }());
}

TEST(EditorConfigWindows, NarrowTemplateTakesTheAnsiCodePageAndRefusesWhatItLacks) {
  if (::GetACP() != 1252) GTEST_SKIP() << "the expected bytes are those of code page 1252 (Wine's usual one)";
  TempDir dir;
  const fs::Path file = dir / L"tset.ini";
  write_file(file, "[S]\r\n");
  write_editor_setting(file, L"S", L"k", fs::Path(L"D:\\Z\u00fcrich \u00c6r\u00f8"));
  EXPECT_EQ(read_file(file), "[S]\r\nk=D:/Z\xfcrich \xc6r\xf8/\r\n");
  // "\u0141" has a best fit "L" in 1252: never written as that.
  EXPECT_THROW(write_editor_setting(file, L"S", L"k", fs::Path(L"D:\\\u0141\u00f3d\u017a")), Error);
  EXPECT_EQ(read_file(file), "[S]\r\nk=D:/Z\xfcrich \xc6r\xf8/\r\n");
}

TEST(EditorConfigWindows, TemplateWithAUtf8MarkIsAnsiTextWhoseMarkStays) {
  if (::GetACP() != 1252) GTEST_SKIP() << "the expected bytes are those of code page 1252 (Wine's usual one)";
  TempDir dir;
  const fs::Path file = dir / L"App/Bin/tset.ini";
  const std::string template_bytes = "\xef\xbb\xbf[FileBrowser]\r\nLastPath=x\r\n";
  write_file(file, template_bytes);
  configure_editor(test::held(dir.path()), fs::Path(L"D:\\Z\u00fcrich"));
  const std::string written = read_file(file);
  // To the profile functions the first line is "\u00ef\u00bb\u00bf[FileBrowser]", no section: the editor finds the
  // section that is added, in ANSI bytes.
  EXPECT_EQ(written.rfind(template_bytes, 0), 0u);
  EXPECT_NE(written.find("\r\n[FileBrowser]\r\nLastPath=D:/Z\xfcrich/Presets/\r\n"), std::string::npos) << written;
  // What the code page cannot hold is refused, as for any ANSI template.
  write_file(file, template_bytes);
  EXPECT_THROW(check_editor_folders(fs::Path(L"D:\\\u0141\u00f3d\u017a"), file), Error);
}

// A user whose folder name the ANSI code page cannot write: the settings name that folder by its 8.3 short
// name, which opens the same folder.
class ShortNamesOfTheTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::GetACP() != 1252) GTEST_SKIP() << "the names are chosen for code page 1252 (Wine's usual one)";
    test::make_directories(user_);
    test::write_file(fs::join(user_, L"erkennung.txt"), "this folder");
  }
  void TearDown() override { sys::documented::enforce({}); }

  // The target's text in the settings, given back as a path.
  static fs::Path written_target(const std::string& settings) {
    const std::string key = "Tavo=";
    const std::size_t start = settings.find(key);
    const std::size_t end = settings.find("/Tavo/\r\n", start);
    std::wstring text;
    for (std::size_t i = start + key.size(); i < end; ++i) {
      text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(settings[i])));  // 1252: Latin-1 letters
    }
    for (wchar_t& c : text) {
      if (c == L'/') c = L'\\';
    }
    return fs::Path(text);
  }

  TempDir dir_;
  const fs::Path user_ = dir_ / L"Users/\u0141\u00f3d\u017a \u6771\u4eac";
  const fs::Path target_ = fs::join(user_, L"Tessaroll TAVO-x64");
};

TEST_F(ShortNamesOfTheTarget, NameTheFolderTheCodePageCannotHold) {
  const fs::Path file = dir_ / L"App/Bin/tset.ini";
  write_file(file, "[StaticPath]\r\n");
  const fs::Path shortened = fs::short_name_form(user_).short_existing;
  if (shortened == fs::lexically_normal(user_)) GTEST_SKIP() << "this volume keeps no 8.3 short names";
  EXPECT_NO_THROW(check_editor_folders(target_, file));
  configure_editor(test::held(dir_.path()), target_);
  const fs::Path written = written_target(read_file(file));
  // Only the folder that the code page cannot hold is named by its short name; the rest as given.
  EXPECT_EQ(fs::parent(fs::parent(written)), fs::parent(user_));
  EXPECT_EQ(written.text().substr(written.text().size() - 19), L"\\Tessaroll TAVO-x64");
  EXPECT_EQ(test::read_file(fs::join(fs::parent(written), L"erkennung.txt")), "this folder");
}

TEST_F(ShortNamesOfTheTarget, AreTheSameBeforeAndAfterTheMissingParentsAreMade) {
  const fs::Path deeper = fs::join(user_, L"Neu\\Tessaroll TAVO-x64");
  const EditorTargetForm before = editor_target_form(deeper, IniEncoding::narrow);
  test::make_directories(fs::join(user_, L"Neu"));
  const EditorTargetForm after = editor_target_form(deeper, IniEncoding::narrow);
  EXPECT_EQ(before.path, after.path);
  EXPECT_EQ(before.by_short_names, after.by_short_names);
}

TEST_F(ShortNamesOfTheTarget, AreRefusedWhereTheVolumeKeepsNoneOrTheCodePageCannotHoldThem) {
  struct Case {
    const char* what;
    sys::documented::Rules rules;
    fs::Path target;
    const char* reason;
  };
  sys::documented::Rules none;
  none.no_short_names = true;
  sys::documented::Rules unholdable;
  unholdable.short_names = {{L"\u0141\u00f3d\u017a \u6771\u4eac", L"\u0141\u00d3D\u0179~1"}};
  const Case cases[] = {
      {"no short names (ReFS, 8.3 names turned off)", none, target_, "has no 8.3 short name"},
      {"a short name with letters of its own", unholdable, target_, "nor its short name"},
      {"a folder still to be made", {}, fs::join(user_, L"Neu \u6771\u4eac\\TAVO-x64"), "still to be made"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sys::documented::enforce(c.rules);
    TempDir files;
    const fs::Path file = files / L"App/Bin/tset.ini";
    write_file(file, "[StaticPath]\r\n");
    for (const auto& run : {std::function<void()>([&] { check_editor_folders(c.target, file); }),
                            std::function<void()>([&] { configure_editor(test::held(files.path()), c.target); })}) {
      const auto e = tavo::test::raised<Error>(run);
      ASSERT_TRUE(e);
      EXPECT_STREQ(e->what(), "Cannot configure editor");
      EXPECT_EQ(e->reason().rfind("the ANSI code page 1252 cannot hold \"", 0), 0u) << e->reason();
      EXPECT_NE(e->reason().find(c.reason), std::string::npos) << e->reason();
    }
    EXPECT_EQ(read_file(file), "[StaticPath]\r\n");
  }
}

TEST_F(ShortNamesOfTheTarget, APlayedShortNameThatTheCodePageHoldsIsWritten) {
  // Windows gives short names with letters of the OEM code page; Wine's are ASCII.
  sys::documented::Rules rules;
  rules.short_names = {{L"\u0141\u00f3d\u017a \u6771\u4eac", L"\u00d3DZ~1"}};
  sys::documented::enforce(rules);
  const EditorTargetForm form = editor_target_form(target_, IniEncoding::narrow);
  EXPECT_TRUE(form.by_short_names);
  EXPECT_EQ(form.path.text(), fs::join(fs::parent(user_), L"\u00d3DZ~1\\Tessaroll TAVO-x64").text());
}

}  // namespace
}  // namespace tavo::install
