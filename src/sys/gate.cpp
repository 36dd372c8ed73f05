// Only in the test build: the shipped program's gate is a constant.
#if defined(TAVO_TEST_BUILD)

#include "sys/gate.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <exception>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/run_log.hpp"
#include "common/system_error.hpp"
#include "sys/door_control.hpp"
#include "sys/door_items.hpp"
#include "sys/target_place.hpp"
#include "sys/this_process.hpp"

namespace tavo {
namespace {

constexpr int kDoorItemNotUnderstood = 64;  // EX_USAGE: the test's setting is wrong, not the program

// A fault aimed at a call by its name: the n-th call so named (counted over the whole run) fails, and with
// `lasting` every later one too. With a place, only the calls so named that act on it are counted: those whose
// file or folder (either of a rename's names) ends in that place at a folder boundary.
struct AimedFault {
  std::string call;
  long nth;
  int error;
  bool lasting;
  std::string place;  // '/' between folders; empty: any
  long met = 0;       // calls so named at the place so far
};

// A place as the gate compares it: '/' between folders, none at the end.
std::string place_named(std::string place) {
  std::replace(place.begin(), place.end(), '\\', '/');
  while (!place.empty() && place.back() == '/') place.pop_back();
  return place;
}

// "<call>[@<place>][#<n>]" with '/' or a backslash between the place's folders; n is 1 when left out.
AimedFault aimed_fault(const std::string& aim, int error, bool lasting) {
  AimedFault fault{aim, 1, error, lasting, {}};
  const std::size_t at = aim.find('@');
  const std::size_t hash = aim.rfind('#');
  const bool numbered = hash != std::string::npos && (at == std::string::npos || hash > at) &&
                        hash + 1 < aim.size() && aim.find_first_not_of("0123456789", hash + 1) == std::string::npos;
  if (numbered) fault.nth = std::stol(aim.substr(hash + 1));
  const std::size_t end = numbered ? hash : aim.size();
  fault.call = aim.substr(0, std::min(at, end));
  if (at != std::string::npos) fault.place = place_named(aim.substr(at + 1, end - at - 1));
  return fault;
}

// Whether `path` (folders between '/') is `place` or lies below a folder of that name: "App/Bin/Tavo.exe" is met
// by ".../Ziel/App/Bin/Tavo.exe" but not by ".../MyApp/Bin/Tavo.exe".
bool ends_in_place(const std::string& path, const std::string& place) {
  if (place.empty() || path.size() < place.size()) return false;
  if (path.compare(path.size() - place.size(), place.size(), place) != 0) return false;
  return path.size() == place.size() || path[path.size() - place.size() - 1] == '/' || place.front() == '/';
}

struct Hook {
  std::string call;
  long nth;  // counted from when the hook was set
  long base;
  std::function<void()> run;
  std::string place = {};  // '/' between folders; empty: any call so named counts
  long met = 0;            // calls so named at the place so far
};

// A call as the gate keeps it: names and sites are the program's literals, the step an index into State::steps.
struct Passage {
  const char* call;
  sys::Site site;
  std::size_t step;
  sys::Site opened = {};  // for a close: where what it closes was opened (a null file when unknown)
};

// Only the run's own thread calls through the door (the hashing thread and the window's thread make no such
// calls); so do the tests that drive it.
struct State {
  fault::Plan plan;
  bool armed = false;  // names are recorded from the first arm() on
  long calls = 0;
  bool fired = false;
  std::string failed_call;
  Passage failed{};
  std::vector<Passage> recorded;
  std::vector<std::string> steps;  // every step name met, each once
  std::map<std::intptr_t, sys::Site> opened;  // the handles and descriptors open now, and where each was opened
  std::map<std::string, long> per_call;  // since arm()
  std::map<std::string, long> lifetime;  // never reset: the hooks count on it
  std::vector<Hook> hooks;
  std::vector<AimedFault> aimed;
  std::map<std::string, std::vector<int>> scripts;  // outcomes still to come, first at the back
  bool skip_pauses = false;
  std::map<std::string, unsigned long> flags;
  std::map<std::string, std::vector<std::wstring>> texts;
  std::vector<unsigned> pauses;
  std::uint64_t skipped_milliseconds = 0;
  std::exception_ptr hook_failure;
};

void configure_from_environment(State& s);

State& state() {
  static State s;
  static const bool configured = (configure_from_environment(s), true);
  (void)configured;
  return s;
}

// A whole run of the test-build program is bent through the environment, one item per ';':
//   pause=<call>[@<place>]:<n>:<folder>  before the n-th call named so (with a place: the n-th that acts on it,
//                              as a fail item's place), creates <folder>/paused and waits for <folder>/go (several
//                              pauses may be given, each with its own folder); the thread's windows are served
//                              meanwhile
//   hold=<call>:<n>:<folder>   the same, but the thread does nothing else meanwhile, as if that call were slow
//   fail=<n>:<code>[:persistent]  the fault switch's plan for the run: its n-th call of any kind
//   fail=<call>#<n>:<code>[:persistent]  the n-th call named <call> fails (and every later one so named)
//   fail=<call>@<place>[#<n>]:<code>[:persistent]  the same, counting only the calls named <call> that act on a
//                              file or folder whose path ends in <place> ("openat@App/Bin/Tavo.exe"); <place>
//                              holds no colon
//   delay=<call>:<n>:<ms>      before the n-th call named so, the thread does nothing for <ms> milliseconds, as
//                              if that call were slow (its windows are not served meanwhile)
//   record=<file>  at the end of the run, the names of its calls into <file>, one a line
//   note=<file>    what chosen calls were given (the elevated launch's owner window), one line each, at once
//   skip_pauses    the program's own pauses take no time: its clock moves on by them instead (a wait of a
//                  minute is a count of attempts, not a minute of the test's)
// Items it does not know are the Windows build's documented rules (documented_win.cpp), which read the same
// setting; an item that neither knows ends the run with status 64 and its text on standard error.
// The folder's files are made and looked for with the C library: they belong to the test, not to the program.
void wait_at_pause(const std::string& folder, bool serve_windows) {
  if (std::FILE* paused = std::fopen((folder + "/paused").c_str(), "wb")) std::fclose(paused);
  for (;;) {
    if (std::FILE* go = std::fopen((folder + "/go").c_str(), "rb")) {
      std::fclose(go);
      return;
    }
    if (serve_windows) {
      wait_with_messages(5);
    } else {
      block_thread(5);
    }
  }
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::string& note_file() {
  static std::string file;
  return file;
}

std::string& record_file() {
  static std::string file;
  return file;
}

void write_record() {
  std::FILE* out = std::fopen(record_file().c_str(), "wb");
  if (out == nullptr) return;
  for (const Passage& passage : state().recorded) std::fprintf(out, "%s\n", passage.call);
  std::fclose(out);
}

// An item that nobody understands ends the run at once: a mistyped item would bend nothing, and a test that
// expects "nothing changes" would pass without having tried anything.
[[noreturn]] void refuse_item(const std::string& item) {
  std::fprintf(stderr, "TAVO_DOOR: item not understood: %s\n", item.c_str());
  std::fflush(stderr);
  std::_Exit(kDoorItemNotUnderstood);
}

// One item of the gate's own; false when it is none of them or its values are not numbers where they must be.
bool read_gate_item(const std::string& item, State& s) {
  if (item == "skip_pauses") {
    s.skip_pauses = true;
    return true;
  }
  const std::size_t equals = item.find('=');
  if (equals == std::string::npos) return false;
  const std::string key = item.substr(0, equals);
  const std::vector<std::string> values = split(item.substr(equals + 1), ':');
  const auto whole_number = [](const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  };
  const auto code = [](const std::string& text) {  // a platform's code: decimal, or 0x hex
    std::size_t used = 0;
    (void)std::stoul(text, &used, 0);
    return used == text.size();
  };
  const bool persistent_or_not = values.size() == 2 || (values.size() == 3 && values[2] == "persistent");
  if ((key == "pause" || key == "hold") && values.size() >= 3 && whole_number(values[1])) {
    // The folder may hold a drive letter's colon: it is everything after the second value.
    const std::string folder = item.substr(equals + 1 + values[0].size() + 1 + values[1].size() + 1);
    const bool serve_windows = key == "pause";
    const std::size_t at = values[0].find('@');
    s.hooks.push_back(Hook{values[0].substr(0, at), std::stol(values[1]), 0,
                           [folder, serve_windows] { wait_at_pause(folder, serve_windows); },
                           at == std::string::npos ? std::string() : place_named(values[0].substr(at + 1))});
  } else if (key == "delay" && values.size() == 3 && whole_number(values[1]) && whole_number(values[2])) {
    const unsigned long milliseconds = std::stoul(values[2]);
    s.hooks.push_back(Hook{values[0], std::stol(values[1]), 0,
                           [milliseconds] { block_thread(static_cast<unsigned>(milliseconds)); }});
  } else if (key == "note" && !values[0].empty()) {
    note_file() = item.substr(equals + 1);
  } else if (key == "record" && !values[0].empty()) {
    record_file() = item.substr(equals + 1);
    s.armed = true;
    std::atexit(write_record);
  } else if (key == "fail" && persistent_or_not && values[0].find_first_of("#@") != std::string::npos &&
             code(values[1])) {
    s.aimed.push_back(aimed_fault(values[0], std::stoi(values[1], nullptr, 0), values.size() > 2));
  } else if (key == "fail" && persistent_or_not && whole_number(values[0]) && code(values[1])) {
    s.plan = fault::Plan{std::stol(values[0]), values.size() > 2, std::stoi(values[1], nullptr, 0)};
    s.armed = true;
  } else {
    return false;
  }
  return true;
}

void configure_from_environment(State& s) {
  const char* setting = std::getenv("TAVO_DOOR");
  if (setting == nullptr) return;
  for (const std::string& item : split(setting, ';')) {
    if (item.empty()) continue;  // "a;;b" and a ';' at the end are no items
    bool understood = false;
    try {
      understood = read_gate_item(item, s) || sys::platform_item_understood(item);
    } catch (const std::exception&) {
      // A number out of range: not understood either.
    }
    if (!understood) refuse_item(item);
  }
}

// The index of the step under way among the steps met so far (a run has a handful).
std::size_t current_step(State& s) {
  const char* step = run_log::current_step();
  for (std::size_t i = 0; i < s.steps.size(); ++i) {
    if (std::strcmp(s.steps[i].c_str(), step) == 0) return i;
  }
  s.steps.emplace_back(step);
  return s.steps.size() - 1;
}

// "<file> <function>" of a site: the source file without its folders, and the function without a template's
// arguments (compilers spell them differently, or not at all).
std::string place_text(const sys::Site& site) {
  const char* file = site.file;
  for (const char* c = file; *c != '\0'; ++c) {
    if (*c == '/' || *c == '\\') file = c + 1;
  }
  return std::string(file) + ' ' + std::string(site.function, std::strcspn(site.function, "<"));
}

fault::Call call_of(const State& s, const Passage& passage) {
  if (passage.call == nullptr) return {};
  return fault::Call{passage.call, place_text(passage.site), passage.site.line,
                     passage.step < s.steps.size() ? s.steps[passage.step] : std::string(),
                     passage.opened.file != nullptr
                         ? place_text(passage.opened) + ':' + std::to_string(passage.opened.line)
                         : std::string()};
}

// A call's places, worked out once, and only when a fault or a hook is aimed at a place of a call so named.
class Places {
 public:
  Places(const sys::Target* first, const sys::Target* second) noexcept : targets_{first, second} {}
  bool meet(const std::string& place) {
    if (!resolved_) {
      for (int i = 0; i < 2; ++i) {
        if (targets_[i] != nullptr) paths_[i] = sys::place_of(*targets_[i]);
      }
      resolved_ = true;
    }
    return ends_in_place(paths_[0], place) || ends_in_place(paths_[1], place);
  }

 private:
  const sys::Target* targets_[2];
  std::string paths_[2];
  bool resolved_ = false;
};

void run_hooks(State& s, const std::string& name, long lifetime_count, Places& places) {
  for (std::size_t i = 0; i < s.hooks.size(); ++i) {
    Hook& hook = s.hooks[i];
    if (hook.call != name) continue;
    if (!hook.place.empty() ? !places.meet(hook.place) || ++hook.met != hook.nth
                            : lifetime_count - hook.base != hook.nth) {
      continue;
    }
    const std::function<void()> run = std::move(s.hooks[i].run);
    s.hooks.erase(s.hooks.begin() + static_cast<std::ptrdiff_t>(i));
    try {
      run();
    } catch (...) {
      if (!s.hook_failure) s.hook_failure = std::current_exception();
    }
    return;
  }
}

}  // namespace

namespace sys {

namespace {

bool refused_at(const char* call, const Site& site, const Target* first, const Target* second,
                const Site& opened = Site{}) noexcept {
  State& s = state();
  ++s.calls;
  std::size_t step = 0;
  const AimedFault* aimed = nullptr;
  try {
    const std::string name(call);
    step = current_step(s);
    if (s.armed) {
      s.recorded.push_back(Passage{call, site, step, opened});
      ++s.per_call[name];
    }
    const long lifetime_count = ++s.lifetime[name];
    Places places(first, second);
    if (!s.hooks.empty()) run_hooks(s, name, lifetime_count, places);
    for (AimedFault& fault : s.aimed) {
      if (fault.call != name) continue;
      long count = lifetime_count;
      if (!fault.place.empty()) {
        if (!places.meet(fault.place)) continue;
        count = ++fault.met;
      }
      if (count == fault.nth || (fault.lasting && count > fault.nth)) aimed = &fault;
    }
  } catch (...) {
    // A test that runs out of memory learns it elsewhere; the count stays right.
  }
  int error = 0;
  if (aimed != nullptr) {
    error = aimed->error;
  } else {
    const auto script = s.scripts.find(call);
    if (script != s.scripts.end() && !script->second.empty()) {
      error = script->second.back();
      script->second.pop_back();
      if (error != 0) {  // a script's outcome, not the plan's: the plan has not fired
        set_last_system_error(error);
        return true;
      }
    }
    const fault::Plan& plan = s.plan;
    if (plan.fail_at <= 0 || !(s.calls == plan.fail_at || (plan.persistent && s.calls > plan.fail_at))) return false;
    error = plan.error;
  }
  if (!s.fired) {
    s.fired = true;
    s.failed = Passage{call, site, step, opened};
    try {
      s.failed_call = call;
    } catch (...) {
    }
  }
  set_last_system_error(error);
  return true;
}

}  // namespace

bool refused(const char* call, const Site& site) noexcept { return refused_at(call, site, nullptr, nullptr); }

bool refused(const char* call, const Site& site, const Target& first, const Target& second) noexcept {
  return refused_at(call, site, &first, &second);
}

void note_open(std::intptr_t handle, const Site& site) noexcept {
  try {
    state().opened[handle] = site;
  } catch (...) {
  }
}

void note_open_as(std::intptr_t handle, std::intptr_t from) noexcept {
  State& s = state();
  const auto found = s.opened.find(from);
  if (found == s.opened.end()) return;
  const Site site = found->second;
  s.opened.erase(found);  // closed with the listing
  note_open(handle, site);
}

bool refused_close(const char* call, const Site& site, std::intptr_t handle, bool listing) noexcept {
  State& s = state();
  Site opened{};
  const auto found = s.opened.find(handle);
  if (found != s.opened.end()) {
    opened = found->second;
    s.opened.erase(found);
  }
  const Target target = Target::open(handle);
  return refused_at(call, site, listing ? nullptr : &target, nullptr, opened);
}

void note_flags(const char* call, unsigned long flags) noexcept {
  try {
    state().flags[call] = flags;
  } catch (...) {
  }
}

void note_texts(const char* call, const wchar_t* first, const wchar_t* second) noexcept {
  try {
    state().texts[call] = {first != nullptr ? first : L"", second != nullptr ? second : L""};
  } catch (...) {
  }
}

bool pause_skipped(unsigned milliseconds) noexcept {
  State& s = state();
  if (!s.skip_pauses) return false;
  s.skipped_milliseconds += milliseconds;
  try {
    s.pauses.push_back(milliseconds);
  } catch (...) {
  }
  return true;
}

bool notes_wanted() noexcept {
  state();  // the environment read
  return !note_file().empty();
}

void note(const char* line) noexcept {
  if (!notes_wanted()) return;
  if (std::FILE* out = std::fopen(note_file().c_str(), "ab")) {
    std::fprintf(out, "%s\n", line);
    std::fclose(out);
  }
}

bool clock_skipped(std::uint64_t& milliseconds) noexcept {
  const State& s = state();
  if (!s.skip_pauses) return false;
  milliseconds = s.skipped_milliseconds;
  return true;
}

namespace test {

void script(std::string call, std::vector<int> codes) {
  std::reverse(codes.begin(), codes.end());
  state().scripts[std::move(call)] = std::move(codes);
}

void skip_pauses(bool skip) {
  State& s = state();
  s.skip_pauses = skip;
  s.pauses.clear();
  s.skipped_milliseconds = 0;
}

std::vector<unsigned> pauses() { return state().pauses; }

unsigned long flags_of(const std::string& call) {
  const auto found = state().flags.find(call);
  return found == state().flags.end() ? 0 : found->second;
}

std::vector<std::wstring> texts_of(const std::string& call) {
  const auto found = state().texts.find(call);
  return found == state().texts.end() ? std::vector<std::wstring>() : found->second;
}

void before_call(std::string call, long nth, std::function<void()> hook) {
  State& s = state();
  const long base = s.lifetime[call];
  s.hooks.push_back(Hook{std::move(call), nth, base, std::move(hook)});
}

void fail_at_place(const std::string& call, const std::string& place, long nth, int code, bool lasting) {
  state().aimed.push_back(AimedFault{call, nth, code, lasting, place_named(place)});
}

void clear_hooks() {
  State& s = state();
  s.hooks.clear();
  s.scripts.clear();
  s.aimed.clear();
  if (std::exception_ptr failure = std::exchange(s.hook_failure, nullptr)) std::rethrow_exception(failure);
}

long count_of(const std::string& call) {
  const State& s = state();
  const auto found = s.per_call.find(call);
  return found == s.per_call.end() ? 0 : found->second;
}

}  // namespace test
}  // namespace sys

namespace fault {

void arm(const Plan& plan) {
  State& s = state();
  s.plan = plan;
  s.armed = true;
  s.calls = 0;
  s.fired = false;
  s.failed_call.clear();
  s.failed = Passage{};
  s.recorded.clear();
  s.per_call.clear();
  s.texts.clear();
}
long calls() noexcept { return state().calls; }
bool fired() noexcept { return state().fired; }
std::vector<std::string> recorded_calls() {
  std::vector<std::string> names;
  for (const Passage& passage : state().recorded) names.emplace_back(passage.call);
  return names;
}
std::string failed_call() { return state().failed_call; }
std::vector<Call> recorded_call_sites() {
  const State& s = state();
  std::vector<Call> calls;
  calls.reserve(s.recorded.size());
  for (const Passage& passage : s.recorded) calls.push_back(call_of(s, passage));
  return calls;
}
Call failed_call_site() { return call_of(state(), state().failed); }

}  // namespace fault
}  // namespace tavo

#endif
