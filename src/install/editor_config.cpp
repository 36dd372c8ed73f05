#include "install/editor_config.hpp"

#include <optional>
#include <string>
#include <vector>

#include "common/error.hpp"
#include "common/run_log.hpp"
#include "common/system_error.hpp"
#include "fs/input_file.hpp"
#include "install/editor_config_form.hpp"
#include "install/ini_encoding.hpp"
#include "install/private_profile.hpp"

namespace tavo::install {
namespace {

struct FolderSetting {
  const wchar_t* section;
  const wchar_t* key;
  const wchar_t* folder;  // below the target folder
};

// In the order in which they are written.
constexpr FolderSetting kFolderSettings[] = {
    {L"FileBrowser", L"LastPath", L"Presets"},     {L"ReferenceResolver", L"All files_Paths", L"Tavo"},
    {L"StaticPath", L"TavoBackups", L"Backups"},   {L"StaticPath", L"TavoPresets", L"Presets"},
    {L"StaticPath", L"TavoOS", L"Tavo/OS"},        {L"StaticPath", L"Tavo", L"Tavo"},
};

constexpr const char* kMessage = "Cannot configure editor";
constexpr const wchar_t* kSettingsFolder = L"App/Bin";
constexpr const wchar_t* kSettingsName = L"tset.ini";
constexpr const wchar_t* kSettingsPlace = L"App/Bin/tset.ini";

// The editor reads folder values in generic form with a final separator.
std::wstring folder_value(const fs::Path& folder) {
  std::wstring value = folder.text();
  for (wchar_t& c : value) {
    if (c == L'\\') c = L'/';
  }
  value += L'/';
  return value;
}

// A path for a line of the log: its line breaks shown as "\r" and "\n".
std::string shown(std::wstring_view text) {
  std::wstring out;
  for (const wchar_t c : text) {
    if (c == L'\r') {
      out += L"\\r";
    } else if (c == L'\n') {
      out += L"\\n";
    } else {
      out += c;
    }
  }
  return run_log::quoted(out);
}

// The bytes of the opened settings file; a file that could not be opened (`error`) is refused at once: it
// could not be written either.
std::string settings_bytes(std::optional<fs::InputFile>& file, const fs::Path& settings_file, std::error_code error) {
  if (!file) {
    throw Error(kMessage, "cannot read the settings file " + run_log::quoted(settings_file.text()) + ": " +
                              (error ? run_log::error_text(error) : std::string("not a plain file")));
  }
  std::string bytes;
  constexpr std::size_t kChunk = 65536;
  for (;;) {
    const std::optional<std::string> chunk = file->read_up_to(kChunk);
    if (!chunk) {
      throw Error(kMessage, "cannot read the settings file " + run_log::quoted(settings_file.text()) + ": " +
                                run_log::error_text(last_system_error()));
    }
    bytes += *chunk;
    if (chunk->size() < kChunk) return bytes;
  }
}

std::string settings_bytes(const fs::Path& settings_file) {
  set_last_system_error(0);  // a folder or a device opens natively: no code then
  std::optional<fs::InputFile> file = fs::InputFile::open(settings_file);
  return settings_bytes(file, settings_file, last_system_error());
}

// The encoding of settings that their readers can read as text; raises with the reason otherwise.
IniEncoding readable_encoding(const std::string& bytes, const fs::Path& settings_file) {
  if (const std::optional<std::string> problem = ini_text_problem(bytes)) {
    throw Error(kMessage, "the settings file " + run_log::quoted(settings_file.text()) +
                              " cannot be read as text: " + *problem);
  }
  return ini_encoding_of(bytes);
}

// The form in which the settings name the target, decided alike before anything is written and when writing.
EditorTargetForm decided_form(const fs::Path& target_dir, const std::string& bytes, const fs::Path& settings_file) {
  const IniEncoding encoding = readable_encoding(bytes, settings_file);
  if (target_dir.text().find_first_of(L"\r\n") != std::wstring::npos) {
    throw Error(kMessage, "a line break in the target " + shown(target_dir.text()) +
                              " would split a line of the settings file");
  }
  EditorTargetForm form = editor_target_form(target_dir, encoding);
  for (const FolderSetting& setting : kFolderSettings) {
    const std::wstring value = folder_value(fs::join(form.path, setting.folder));
    if (!ini_elements(value, encoding)) {
      throw Error(kMessage, ini_encoding_name(encoding) + " cannot hold the value " + run_log::quoted(value));
    }
  }
  return form;
}

std::string form_text(const EditorTargetForm& form) {
  return form.by_short_names ? "by the 8.3 short names of the folders the encoding cannot hold, " +
                                   run_log::quoted(form.path.text())
                             : std::string("as given");
}

}  // namespace

void write_editor_setting(const fs::Path& settings_file, std::wstring_view section, std::wstring_view key,
                          const fs::Path& folder) {
  if (const std::error_code error = write_private_profile_string(section, key, folder_value(folder), settings_file)) {
    throw Error(kMessage, "cannot write " + run_log::quoted(key) + " into " + run_log::quoted(settings_file.text()) +
                              ": " + run_log::error_text(error));
  }
}

void check_editor_folders(const fs::Path& target_dir, const fs::Path& settings_file) {
  const EditorTargetForm form = decided_form(target_dir, settings_bytes(settings_file), settings_file);
  if (form.by_short_names) run_log::note("Editor settings will name the target " + form_text(form));
}

void configure_editor(const fs::HeldFolder& staging, const fs::Path& target_dir) {
  const fs::Path settings_file = fs::join(staging.path(), kSettingsPlace);
  // Read and written relative to the held staging folder, never through a link.
  fs::HeldFolder folder;
  std::error_code error = staging.open_folder(kSettingsFolder, folder);
  std::optional<fs::InputFile> file;
  if (!error) file = fs::InputFile::open_in(folder, kSettingsName, error);
  const std::string bytes = settings_bytes(file, settings_file, error);
  file.reset();
  const EditorTargetForm form = decided_form(target_dir, bytes, settings_file);
  std::vector<ProfileEntry> entries;
  for (const FolderSetting& setting : kFolderSettings) {
    entries.push_back({setting.section, setting.key, folder_value(fs::join(form.path, setting.folder))});
  }
  std::size_t refused = 0;
  if ((error = write_private_profile_strings(folder, kSettingsName, entries, refused))) {
    // A setting that cannot be written is named; a file that cannot be written fails at the first one.
    const std::wstring& key = entries[error == std::errc::invalid_argument ? refused : 0].key;
    throw Error(kMessage, "cannot write " + run_log::quoted(key) + " into " + run_log::quoted(settings_file.text()) +
                              ": " + run_log::error_text(error));
  }
  run_log::note("Editor settings name the target " + form_text(form));
}

}  // namespace tavo::install
