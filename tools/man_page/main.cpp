// Makes the manual page: the page's text with its KEYS section written from the key lists of
// the main screen, the order list, the instrument maker and the file requester, each with the
// second keys the terminal host reads as its keys. A key a table binds that no list names (or
// a named key no table binds) stops the build, so the manual cannot fall behind the program.
//
//   fennick-man-page PAGE.in PAGE.1 VERSION
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/order_list_keys.h"
#include "filereq/requester_keys.h"
#include "host/keys/key_parser.h"
#include "instruments/maker_keys.h"
#include "shell/main_keys.h"
#include "shell/program.h"

namespace {

using fennick::platform::KeyEvent;
using fennick::platform::KeyHelp;
using fennick::platform::KeySection;

// Text as roff shows it: backslashes and hyphens escaped, a line never starting a request.
std::string Roff(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string SecondKeysOf(const KeyHelp& help) {
  std::string names;
  for (const auto& second : fennick::host::SecondKeys()) {
    if (std::find(help.codes.begin(), help.codes.end(), second.first) == help.codes.end()) continue;
    if (!names.empty()) names += " / ";
    names += second.keys;
  }
  return names;
}

void WriteSection(std::ostream& out, const KeySection& section) {
  out << ".SS " << Roff(section.title) << "\n";
  for (const KeyHelp& help : section.keys) {
    out << ".TP\n.B " << Roff(help.keys) << "\n" << Roff(help.action);
    const std::string second = SecondKeysOf(help);
    if (!second.empty()) out << " (second key: " << Roff(second) << ")";
    out << ".\n";
  }
}

std::string Describe(KeyEvent k) {
  char text[32];
  std::snprintf(text, sizeof text, k.IsExtended() ? "scan code %d" : "ASCII %d", k.IsExtended() ? k.scan : k.ascii);
  return text;
}

bool Check(const char* what, const std::vector<KeyEvent>& bound, const KeySection& section) {
  const std::vector<KeyEvent> wrong = fennick::platform::KeysWithoutHelp(bound, section.keys);
  for (KeyEvent k : wrong) {
    std::cerr << "fennick-man-page: " << what << ": " << Describe(k)
              << " is bound without a description, or described without being bound\n";
  }
  return wrong.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: fennick-man-page PAGE.in PAGE.1 VERSION\n";
    return 2;
  }
  const bool mainOk = Check("main screen", fennick::shell::MainScreenBoundKeys(), fennick::shell::MainScreenKeys());
  const bool makerOk = Check("instrument maker", fennick::instruments::InstrumentMakerBoundKeys(),
                             fennick::instruments::InstrumentMakerKeys());
  if (!mainOk || !makerOk) return 1;

  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "fennick-man-page: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream page;
  for (std::string line; std::getline(in, line);) {
    if (line == "@KEYS@") {
      WriteSection(page, fennick::shell::MainScreenKeys());
      WriteSection(page, fennick::editor::OrderListKeys());
      WriteSection(page, fennick::instruments::InstrumentMakerKeys());
      WriteSection(page, fennick::filereq::FileRequesterKeys());
      continue;
    }
    for (size_t at; (at = line.find("@VERSION@")) != std::string::npos;) line.replace(at, 9, argv[3]);
    page << line << "\n";
  }
  std::ofstream out(argv[2]);
  out << page.str();
  if (!out.flush()) {
    std::cerr << "fennick-man-page: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
