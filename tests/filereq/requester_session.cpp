// The requester session: scripted keys, pauses, temporary trees and golden screens.
#include "filereq/requester_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace fennick::filereq::testing {

namespace key = platform::key;
using platform::KeyEvent;

// Walks the script once, turning plain characters into ASCII key events and each braced name into
// table entries. For "{Down*4}" the name part is "Down*4": the star splits it into a count of 4
// and the name "Down", so four Down events are appended. A '{' always opens a name and so can't be
// typed itself, while a '}' outside a name is typed as it stands.
std::vector<KeyEvent> KeyScript(std::string_view script) {
  struct Named {
    std::string_view name;
    KeyEvent key;
  };
  // Enter, Esc and BS are ASCII events like typed characters; the other names are extended keys.
  // Matching is exact, including case.
  static constexpr std::array<Named, 13> kNames = {{
      {"Home", KeyEvent::Extended(key::kHome)},   {"End", KeyEvent::Extended(key::kEnd)},
      {"F5", KeyEvent::Extended(key::kF5)},
      {"Down", KeyEvent::Extended(key::kDown)},   {"Up", KeyEvent::Extended(key::kUp)},
      {"PgDn", KeyEvent::Extended(key::kPgDn)},   {"PgUp", KeyEvent::Extended(key::kPgUp)},
      {"F3", KeyEvent::Extended(key::kF3)},       {"F1", KeyEvent::Extended(key::kF1)},
      {"Left", KeyEvent::Extended(key::kLeft)},   {"Enter", KeyEvent::Ascii(key::kEnter)},
      {"Esc", KeyEvent::Ascii(key::kEsc)},        {"BS", KeyEvent::Ascii(key::kBackspace)},
  }};
  std::vector<KeyEvent> keys;
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i] != '{') {
      keys.push_back(KeyEvent::Ascii(static_cast<uint8_t>(script[i])));
      continue;
    }
    const size_t close = script.find('}', i);
    std::string_view name = script.substr(i + 1, close - i - 1);
    int times = 1;
    if (const size_t star = name.find('*'); star != std::string_view::npos) {
      times = std::atoi(std::string(name.substr(star + 1)).c_str());
      name = name.substr(0, star);
    }
    bool known = false;
    for (const auto& n : kNames) {
      if (n.name != name) continue;
      keys.insert(keys.end(), static_cast<size_t>(times), n.key);
      known = true;
    }
    // An unknown name fails the test but adds no key, and the rest of the script is still parsed.
    if (!known) ADD_FAILURE() << "no key named " << name;
    i = close;
  }
  return keys;
}

TempTree::TempTree(const char* base) {
  // A null base, or one this process can't write to and enter, falls back to /tmp.
  std::string pattern = base && ::access(base, W_OK | X_OK) == 0 ? base : "/tmp";
  pattern += "/fennick-filereq-XXXXXX";
  // mkdtemp replaces the X's inside pattern itself, so root_ can only be taken from it afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary directory";
  root_ = pattern;
}

TempTree::~TempTree() {
  // Give back permissions a test took away, so that everything can go.
  std::error_code ignored;
  // The iterator opens a directory when it is incremented past it, so a chmod in the loop body
  // comes early enough for the walk to enter a directory that was locked.
  for (auto it = std::filesystem::recursive_directory_iterator(
           root_, std::filesystem::directory_options::skip_permission_denied, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // is_directory follows links, so without the symlink test the chmod would reach a link's
    // target, which may lie outside the tree.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) ::chmod(it->path().c_str(), 0755);
  }
  ::chmod(root_.c_str(), 0755);
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(root_, ignored);
}

// Fills the file with `bytes` copies of 'x', so 0 gives an empty file. The parent directory must
// already exist.
void TempTree::File(std::string_view relative, size_t bytes) const {
  std::ofstream(Path(relative), std::ios::binary) << std::string(bytes, 'x');
}

// Creates one level only, so parents have to be made first.
void TempTree::Dir(std::string_view relative) const { ::mkdir(Path(relative).c_str(), 0755); }

std::string Pause::Text(int row, int column, int count) const {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>(screen.Get(row - 1, column - 1 + i).character);
  return text;
}

namespace {
// A letter pattern that differs between neighbouring cells, so text shifted by one row or column
// is noticed. Row 0, column 0 gives 'a', and row 1, column 25 wraps to 'a' again. Run paints it
// and OutsideWindowUntouched recomputes it, so both depend on this one formula.
platform::Cell Background(int row, int column) {
  return platform::Cell{static_cast<uint8_t>('a' + (row + column) % 26), 0x07};
}
}  // namespace

bool Pause::OutsideWindowUntouched() const {
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      // Zero-based bounds of a window 40 columns wide and 15 rows high; in the 1-based terms of
      // Text it covers columns 20 to 59 and rows 5 to 19.
      const bool inside = column >= 19 && column <= 58 && row >= 4 && row <= 18;
      if (!inside && screen.Get(row, column) != Background(row, column)) return false;
    }
  }
  return true;
}

int Pause::HighlightedRow() const {
  for (int row = 0; row < 7; ++row) {
    // Only the background half of the attribute counts, so 0x1F and the highlighted directory's
    // 0x17 both match.
    if ((Attribute(7 + row, 22) & 0xF0) == 0x10) return row;
  }
  return -1;
}

// Trailing blanks are padding and are dropped, so an empty list row gives an empty string.
std::string Pause::RowName(int row) const {
  std::string name = Text(7 + row, 22, 25);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

Session::Session(const std::string& startDirectory) {
  EXPECT_EQ(machine.Files().ChangeDirectory(startDirectory), 0) << startDirectory;
}

// Part 0 is typed before the requester starts; the idle handler drives the rest. With two parts,
// the first wait records pause 0 and types part 1, and the second records pause 1 and types Esc.
// With no parts, the first wait goes straight to Esc and no pause is recorded.
Outcome Session::Run(const std::string& mask, const std::vector<std::string>& parts,
                     const std::function<void(size_t)>& between) {
  Outcome out;
  // Something under the requester to see that it comes back.
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      machine.Video().Put(row, column, Background(row, column));
    }
  }
  // Copied before the requester is built, so that it holds the background alone for the comparison
  // at the end.
  const platform::VideoMemory before = machine.Video();
  // `state` belongs to the Session, so each Run on one Session is handed the same object.
  FileRequester requester(machine, state, mask);
  auto typePart = [&](size_t i) {
    for (KeyEvent k : KeyScript(parts[i])) host.Type(k);
  };
  if (!parts.empty()) typePart(0);
  int extraWaits = 0;
  host.SetIdleHandler([&] {
    if (out.pauses.size() >= parts.size()) {
      // Past the script: leave (a second Esc when the first one ended a mask prompt).
      if (++extraWaits > 3) return false;
      host.Type(KeyEvent::Ascii(key::kEsc));
      return true;
    }
    Pause p;
    p.top = requester.Top();
    p.cursorRow = requester.CursorRow();
    p.highlighted = requester.HighlightedName();
    p.typed = requester.TypedName();
    p.mask = requester.Mask();
    p.count = requester.List().Count();
    p.currentDirectory = machine.Files().CurrentDirectory();
    p.screen = machine.Video();
    p.cursor = machine.Con().HardwareCursor();
    p.bells = host.Bells();
    out.pauses.push_back(std::move(p));
    // Runs after the pause is stored, so what it changes on disk or in the machine shows up in the
    // next pause at the earliest.
    if (between) between(out.pauses.size() - 1);
    if (out.pauses.size() < parts.size()) {
      typePart(out.pauses.size());
    } else {
      host.Type(KeyEvent::Ascii(key::kEsc));
    }
    return true;
  });
  try {
    // If ScriptEnded is thrown, this assignment never happens and result stays empty.
    out.result = requester.Run(out.name);
  } catch (const host::ScriptEnded&) {
  }
  // The handler captures locals of this function by reference, so it must be removed before they
  // go out of scope.
  host.SetIdleHandler({});
  out.currentDirectory = machine.Files().CurrentDirectory();
  out.screenRestored = machine.Video().Cells() == before.Cells();
  return out;
}

namespace {

struct LegendEntry {
  uint8_t attribute;
  char letter;
};

// Letters must be unique, or two attributes would look alike in a golden, and '?' is reserved for
// attributes not listed. The whole table is printed in the first line of each image, so adding or
// reordering entries changes every golden.
constexpr std::array<LegendEntry, 8> kLegend = {{
    {0x07, '.'},  // light grey on black
    {0x00, '0'},  // black on black
    {0x0F, 'W'},  // white on black
    {0x1F, '#'},  // white on blue (highlight)
    {0x17, 'g'},  // light grey on blue (highlighted directory)
    {0x70, 'I'},  // black on light grey (field text)
    {0x37, 'c'},  // light grey on cyan (solid light grey blocks)
    {0x7F, 'w'},  // white on light grey (the scroll bar's thumb)
}};

std::string GoldenPath(std::string_view name) {
  // Found beside this source file, so updated goldens are written into the source tree.
  return (std::filesystem::path(__FILE__).parent_path() / "golden" / (std::string(name) + ".txt")).string();
}

}  // namespace

std::string ScreenImage(const platform::VideoMemory& screen, platform::ScreenCursor cursor) {
  std::string out = "# legend:";
  for (const auto& entry : kLegend) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X", entry.attribute);
    out += std::string(" ") + entry.letter + "=" + hex;
  }
  out += "\ntext\n";
  char number[8];
  for (int row = 0; row < 25; ++row) {
    std::snprintf(number, sizeof number, "%02d|", row + 1);
    out += number;
    for (int column = 0; column < 80; ++column) {
      platform::AppendUtf8(out, platform::Cp437ToUnicode(screen.Get(row, column).character));
    }
    out += "|\n";
  }
  out += "attributes\n";
  for (int row = 0; row < 25; ++row) {
    std::snprintf(number, sizeof number, "%02d|", row + 1);
    out += number;
    for (int column = 0; column < 80; ++column) {
      char letter = '?';
      for (const auto& entry : kLegend) {
        if (entry.attribute == screen.Get(row, column).attribute) letter = entry.letter;
      }
      out += letter;
    }
    out += "|\n";
  }
  if (cursor.Visible()) {
    out += "cursor row " + std::to_string(cursor.row + 1) + " column " + std::to_string(cursor.column + 1) + "\n";
  } else {
    out += "cursor hidden\n";
  }
  return out;
}

::testing::AssertionResult MatchesGolden(const Pause& pause, std::string_view name) {
  const std::string actual = ScreenImage(pause.screen, pause.cursor);
  // The search starts at the attribute section because a '?' in the screen text is legitimate. It
  // comes before the update branch, so an image with an unlisted attribute is never stored as a
  // golden.
  if (actual.find('?', actual.find("attributes")) != std::string::npos) {
    return ::testing::AssertionFailure() << "an attribute without a legend letter:\n" << actual;
  }
  const std::string path = GoldenPath(name);
  // Only the exact value "1" rewrites the golden, and the match then succeeds without comparing.
  if (const char* update = std::getenv("FENNICK_UPDATE_GOLDENS"); update && std::string_view(update) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
    return ::testing::AssertionSuccess();
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) return ::testing::AssertionFailure() << "no golden " << path << "; the screen is:\n" << actual;
  std::stringstream expected;
  expected << file.rdbuf();
  if (expected.str() == actual) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  failure << "screen differs from " << path << ":\n";
  std::istringstream want(expected.str()), got(actual);
  // Goes on until both texts run out; once one has ended, its line is empty, so the other's
  // surplus lines are still reported.
  for (;;) {
    std::string w, g;
    const bool moreWanted = static_cast<bool>(std::getline(want, w));
    const bool moreGot = static_cast<bool>(std::getline(got, g));
    if (!moreWanted && !moreGot) break;
    if (w != g) failure << "  golden: " << w << "\n  actual: " << g << "\n";
  }
  return failure;
}

}  // namespace fennick::filereq::testing
