// CSM mode: timer 1's load pulses (its start and its overflows) key every operator.
#include <gtest/gtest.h>

#include <vector>

#include "session.h"

namespace {

using opl2_test::Session;
constexpr int kCarrier = 3;

// Channel 0's carrier with AR 15 and RR 15 and its key off; timer 1 with preset F0 (16 ticks of 4
// samples) started at position 1000: it overflows at 1062 (the 16th tick from 1002, the first
// tick two samples after the start), then every 64 samples. In CSM mode the start's load pulse
// (in computation 1001) and each overflow restart the operator in that computation (the only one
// with the key), so the computations that leave it in the attack state are those.
TEST(Opl2Csm, EachTimerOneLoadPulseKeysTheOperatorsForOneComputation) {
  struct Write {
    int position;
    uint8_t reg, value;
  };
  struct Case {
    const char* name;
    std::vector<Write> writes;
    std::vector<int> keyed;
  };
  const Case cases[] = {
      {"csm on", {{990, 0x08, 0x80}, {1000, 0x04, 0x01}}, {1001, 1062, 1126, 1190, 1254}},
      {"csm off", {{1000, 0x04, 0x01}}, {}},
      {"timer stopped", {{990, 0x08, 0x80}}, {}},
      {"timer 1 masked still keys", {{990, 0x08, 0x80}, {1000, 0x04, 0x41}}, {1001, 1062, 1126, 1190, 1254}},
      {"new preset from the next reload", {{990, 0x08, 0x80}, {1000, 0x04, 0x01}, {1070, 0x02, 0xE0}}, {1001, 1062, 1126, 1254}},
      {"csm switched off", {{990, 0x08, 0x80}, {1000, 0x04, 0x01}, {1130, 0x08, 0x00}}, {1001, 1062, 1126}},
      {"csm switched on later", {{1000, 0x04, 0x01}, {1150, 0x08, 0x80}}, {1190, 1254}},
      {"preset changed before csm", {{1000, 0x04, 0x01}, {1070, 0x02, 0xE0}, {1130, 0x08, 0x80}}, {1254}},
      {"timer stopped again", {{990, 0x08, 0x80}, {1000, 0x04, 0x01}, {1190, 0x04, 0x00}}, {1001, 1062, 1126}},
      {"restarted: the count starts over", {{990, 0x08, 0x80}, {1000, 0x04, 0x01}, {1100, 0x04, 0x00}, {1103, 0x04, 0x01}},
       {1001, 1062, 1104, 1166, 1230, 1294}},
      {"start bit rewritten while running", {{990, 0x08, 0x80}, {1000, 0x04, 0x01}, {1100, 0x04, 0x01}}, {1001, 1062, 1126, 1190, 1254}},
      {"irq reset with the start bit starts nothing", {{990, 0x08, 0x80}, {1000, 0x04, 0x81}}, {}},
      {"timer 2 alone", {{990, 0x08, 0x80}, {1000, 0x04, 0x02}}, {}},
      {"csm set just after the start", {{1000, 0x04, 0x01}, {1002, 0x08, 0x80}}, {1062, 1126, 1190, 1254}},
      {"csm set just before the start", {{998, 0x08, 0x80}, {1000, 0x04, 0x01}}, {1001, 1062, 1126, 1190, 1254}},
      {"channel keyed: no restart", {{990, 0x08, 0x80}, {995, 0xB0, 0x32}, {1000, 0x04, 0x01}}, {995}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.CarrierOnly();
    s.W(0x83, 0x0F); s.Run(2);
    s.W(0xA0, 0x44); s.Run(2);
    s.W(0x02, 0xF0); s.Run(2);
    std::vector<int> keyed;
    size_t next = 0;
    s.Run(980 - s.chip.SamplePosition());
    for (int m = 980; m < 1300; ++m) {
      if (next < c.writes.size() && c.writes[next].position == m) {
        s.W(c.writes[next].reg, c.writes[next].value);
        ++next;
      }
      s.Run(1);  // computation m - 1
      if (s.chip.Probe(kCarrier).state == 0) keyed.push_back(m - 1);
    }
    // A channel keyed by its KEY-ON leaves the attack at once (AR 15) and stays keyed.
    EXPECT_EQ(keyed, c.keyed);
  }
}

// The CSM key lasts one computation: the operator restarts (level 0 at AR 15) and is released
// from the next computation on, so at RR 15 it is silent long before the next overflow.
TEST(Opl2Csm, TheKeyIsReleasedAfterOneComputation) {
  Session s;
  s.CarrierOnly();
  s.W(0x83, 0x0F); s.Run(2);
  s.W(0xA0, 0x44); s.Run(2);
  s.W(0x02, 0x00); s.Run(2);  // 1024 samples per overflow
  s.W(0x08, 0x80); s.Run(2);
  s.W(0x04, 0x01);
  s.Run(5000);
  while (s.chip.Probe(kCarrier).state != 0) s.Run(1);
  EXPECT_EQ(s.Level(kCarrier), 0);
  s.Run(1);
  EXPECT_EQ(s.chip.Probe(kCarrier).state, 3);
  const size_t from = s.out.size();
  s.Run(1000);
  // RR 15 falls from 0 to the off zone in 126 samples.
  int sounding = 0, later = 0;
  for (size_t i = from; i < from + 126; ++i) sounding += s.out[i] != 0;
  for (size_t i = from + 126; i < s.out.size(); ++i) later += s.out[i] != 0;
  EXPECT_GT(sounding, 20);
  EXPECT_EQ(later, 0);
}

}  // namespace
