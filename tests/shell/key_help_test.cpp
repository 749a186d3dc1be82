// The keys in words, from which the manual's keys are made, against the key tables that bind
// them, and the second keys against the parser that reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "editor/order_list_keys.h"
#include "filereq/requester_keys.h"
#include "host/keys/key_parser.h"
#include "instruments/maker_keys.h"
#include "shell/key_help_page.h"
#include "shell/main_keys.h"
#include "shell/program.h"
#include "support/harness.h"

namespace fennick {
namespace {

using platform::KeyEvent;

TEST(KeyHelp, EveryBoundKeyIsDescribedAndNoOther) {
  EXPECT_TRUE(platform::KeysWithoutHelp(shell::MainScreenBoundKeys(), shell::MainScreenKeys().keys).empty());
  EXPECT_TRUE(platform::KeysWithoutHelp(instruments::InstrumentMakerBoundKeys(),
                                        instruments::InstrumentMakerKeys().keys).empty());
  // The check finds a key bound without words and words for a key not bound.
  std::vector<KeyEvent> bound = shell::MainScreenBoundKeys();
  bound.push_back(KeyEvent::Extended(platform::key::kAltQ));
  EXPECT_EQ(platform::KeysWithoutHelp(bound, shell::MainScreenKeys().keys),
            std::vector<KeyEvent>{KeyEvent::Extended(platform::key::kAltQ)});
  bound = shell::MainScreenBoundKeys();
  std::erase(bound, KeyEvent::Extended(platform::key::kF4));
  EXPECT_EQ(platform::KeysWithoutHelp(bound, shell::MainScreenKeys().keys),
            std::vector<KeyEvent>{KeyEvent::Extended(platform::key::kF4)});
}

TEST(KeyHelp, SectionsHaveWordsForEveryEntry) {
  for (const platform::KeySection* section : {&shell::MainScreenKeys(), &editor::OrderListKeys(),
                                              &instruments::InstrumentMakerKeys(), &filereq::FileRequesterKeys()}) {
    EXPECT_FALSE(section->keys.empty()) << section->title;
    for (const auto& help : section->keys) {
      EXPECT_FALSE(help.keys.empty()) << section->title;
      EXPECT_FALSE(help.action.empty()) << section->title << ": " << help.keys;
    }
  }
}

TEST(KeyHelp, SecondKeysAreReadAsTheKeysTheyStandFor) {
  const auto now = host::KeyParser::Clock::now();
  for (const auto& second : host::SecondKeys()) {
    host::KeyParser parser;
    parser.Feed(second.bytes, now);
    parser.Flush(now + std::chrono::seconds(1));
    const auto key = parser.Next();
    ASSERT_TRUE(key.has_value()) << second.keys;
    EXPECT_EQ(*key, second.first) << second.keys;
    // Each stands for a key the main screen describes.
    bool described = false;
    for (const auto& help : shell::MainScreenKeys().keys) {
      described = described || std::find(help.codes.begin(), help.codes.end(), second.first) != help.codes.end();
    }
    EXPECT_TRUE(described) << second.keys;
  }
}

// The quick help's second page is made from the same words: every entry of the main screen's keys
// with a key the classic layout did not have is on it, none of the classic keys alone is, and every
// second key the parser reads is named with the key it stands for. PgDn opens it from the quick
// help, PgUp goes back, any other key closes.
TEST(KeyHelp, TheQuickHelpsSecondPageListsEveryAddedKeyAndEverySecondKey) {
  shell::StartOptions options(false, std::nullopt);
  for (const auto& second : host::SecondKeys()) options.secondKeys.push_back({std::string(second.keys), second.first});
  testing::Harness h;
  h.Boot(options);
  h.Ext(platform::key::kF1).Ext(platform::key::kPgDn).Run();
  std::string page;
  for (int row = 1; row <= 25; ++row) page += h.Row(row) + "\n";
  for (const auto& help : shell::MainScreenKeys().keys) {
    const bool added = std::any_of(help.codes.begin(), help.codes.end(),
                                   [](KeyEvent k) { return !shell::IsClassicKey(k); });
    std::string line = " ";
    line.append(help.keys).append(" ");
    EXPECT_EQ(page.find(line) != std::string::npos, added) << help.keys;
  }
  for (const auto& second : host::SecondKeys()) {
    EXPECT_NE(page.find(std::string(second.keys) + " for "), std::string::npos) << second.keys;
  }
  EXPECT_NE(page.find("Alt-K for F1"), std::string::npos);

  h.Ext(platform::key::kPgUp).Run();
  EXPECT_NE(h.Row(2).find("QUICK HELP"), std::string::npos) << "PgUp: the quick help again";
  h.Ext(platform::key::kPgDn).Type("x").Run();
  EXPECT_EQ(h.Row(1).substr(0, 16), "Pattern [@O]rder") << "any other key closes";
  EXPECT_TRUE(h.tracker.editor.WorkPattern.At(0, 0).Empty()) << "and is taken";
}

}  // namespace
}  // namespace fennick
