// The keys in words, from which the manual's keys are made, against the key tables that bind
// them, and the second keys against the parser that reads them.
#include <gtest/gtest.h>

#include <chrono>

#include "editor/order_list_keys.h"
#include "filereq/requester_keys.h"
#include "host/keys/key_parser.h"
#include "instruments/maker_keys.h"
#include "shell/main_keys.h"
#include "shell/program.h"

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

}  // namespace
}  // namespace fennick
