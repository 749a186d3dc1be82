// The song's history: differences between the song and its committed copy, recorded per step,
// applied backwards and forwards.
#include "editor/undo_history.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "editor/editor_context.h"
#include "editor/pattern_store.h"
#include "replay/frame_clock.h"

namespace fennick::editor {

namespace {

// The header image: every song field but the patterns, as one run of bytes.
constexpr size_t kInstrumentsAt = 0;
constexpr size_t kInstrumentBytes = sizeof(song::Song::Instruments);
// Each field starts where the one before it ends: names at 341, orders at 868, song length at
// 1124, restart position at 1125, frame rate at 1126, end at 1128. Record tells which field a
// changed byte belongs to from these bounds, so their order matters there too.
constexpr size_t kNamesAt = kInstrumentsAt + kInstrumentBytes;
constexpr size_t kNameBytes = sizeof(song::Song::InstrumentNames);
constexpr size_t kOrdersAt = kNamesAt + kNameBytes;
constexpr size_t kOrderBytes = sizeof(song::Song::OrderList);
constexpr size_t kSongLengthAt = kOrdersAt + kOrderBytes;
constexpr size_t kRestartAt = kSongLengthAt + 1;
constexpr size_t kFrameRateAt = kRestartAt + 1;
constexpr size_t kHeaderEnd = kFrameRateAt + 2;
// The fields are copied as raw bytes, so a changed size or added padding must stop the build
// instead of shifting the image.
static_assert(kInstrumentBytes == 341 && kNameBytes == 527 && kOrderBytes == 256);

// Record tags of a step's data.
constexpr uint8_t kTagHeader = 1;   // u16 offset, u16 length, the XORed bytes
constexpr uint8_t kTagCells = 2;    // u8 pattern, u16 count, count x (u16 cell, 5 XORed bytes)
constexpr uint8_t kTagPattern = 3;  // u8 pattern, 2880 XORed bytes
constexpr uint8_t kTagName = 4;     // u16 length, the old name, u16 length, the new name

// These are separate bits, combined in the one flags byte of a Step.
constexpr uint8_t kFlagInstruments = 1, kFlagNames = 2, kFlagOrders = 4, kFlagFrameRate = 8,
                  kFlagPatterns = 16, kFlagReplacesSong = 32;

constexpr size_t kCellBytes = sizeof(song::PatternCell);
constexpr size_t kCells = song::kRows * song::kChannels;
constexpr size_t kSparseCellBytes = 2 + kCellBytes;
// Two differing header bytes this close share one run.
constexpr size_t kRunGap = 4;
// What the allocator adds to each block, counted against the limit with the block.
constexpr size_t kAllocationOverhead = 16;

// Stands in for a pattern that does not exist on one side of a comparison, so a created or removed
// pattern is encoded like an edited one.
const song::Pattern kEmptyPattern{};

// Low byte first, as Reader::U16 expects. The cell indexes, cell counts and header offsets written
// with it are all far below 65536.
void PutU16(std::vector<uint8_t>& out, size_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// Walks a step's data from front to back. It checks no lengths, so Apply must read the fields in
// exactly the order and sizes that Record, EncodePattern and PutName wrote them. It keeps a
// reference, so the data must outlive it.
class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& data) : data_(data) {}
  bool AtEnd() const { return pos_ >= data_.size(); }
  uint8_t U8() { return data_[pos_++]; }
  size_t U16() {
    size_t v = data_[pos_] | (data_[pos_ + 1] << 8);
    pos_ += 2;
    return v;
  }
  // The pointer leads into the step's own data; nothing is copied.
  const uint8_t* Bytes(size_t n) {
    const uint8_t* p = data_.data() + pos_;
    pos_ += n;
    return p;
  }

 private:
  const std::vector<uint8_t>& data_;
  size_t pos_ = 0;
};

// XOR undoes itself, which lets one record serve both directions. Old value 5 and new value 9 are
// stored as 12: 5 XOR 12 gives 9, and 9 XOR 12 gives 5.
void XorInto(uint8_t* target, const uint8_t* x, size_t n) {
  for (size_t i = 0; i < n; ++i) target[i] ^= x[i];
}

// The pattern as the editor has it: the WorkPattern for the current one, the store otherwise.
const song::Pattern* LivePattern(const EditorContext& t, int p) {
  if (!t.song.Patterns.Holds(p)) return nullptr;
  if (p == t.editor.CurrentPattern) return &t.editor.WorkPattern;
  return &t.song.Patterns[p];
}

// Record takes this place as an argument, because End must use the place from before the command
// and not the one after it.
EditPlace PlaceOf(const EditorContext& t) {
  const auto& e = t.editor;
  return EditPlace{e.CurrentPattern, e.CursorRow, e.CurrentChannel, e.CursorSubColumn, e.CursorOffset,
                   e.OrderCursor};
}

// Differences of one pattern (absent: nullptr, taken as empty), appended to `out`.
void EncodePattern(int p, const song::Pattern* before, const song::Pattern* after, std::vector<uint8_t>& out) {
  const uint8_t* b = (before ? before : &kEmptyPattern)->Bytes();
  const uint8_t* a = (after ? after : &kEmptyPattern)->Bytes();
  size_t changed = 0;
  for (size_t c = 0; c < kCells; ++c) {
    if (std::memcmp(b + c * kCellBytes, a + c * kCellBytes, kCellBytes) != 0) ++changed;
  }
  // A changed cell costs 7 bytes in the sparse form, plus 2 for the count. At 411 changed cells
  // that is 2879 bytes, still below the 2880 of a whole pattern; at 412 it is 2886, and the whole
  // pattern is stored. The tag and pattern number cost the same in both forms.
  if (changed * kSparseCellBytes + 2 >= sizeof(song::Pattern)) {
    out.push_back(kTagPattern);
    out.push_back(static_cast<uint8_t>(p));
    for (size_t i = 0; i < sizeof(song::Pattern); ++i) out.push_back(static_cast<uint8_t>(b[i] ^ a[i]));
    return;
  }
  out.push_back(kTagCells);
  out.push_back(static_cast<uint8_t>(p));
  // The count comes before the cells because Apply loops by it, hence the separate counting pass
  // above.
  PutU16(out, changed);
  for (size_t c = 0; c < kCells; ++c) {
    const uint8_t* cb = b + c * kCellBytes;
    const uint8_t* ca = a + c * kCellBytes;
    if (std::memcmp(cb, ca, kCellBytes) == 0) continue;
    PutU16(out, c);
    for (size_t i = 0; i < kCellBytes; ++i) out.push_back(static_cast<uint8_t>(cb[i] ^ ca[i]));
  }
}

void PutName(std::vector<uint8_t>& out, const std::string& name) {
  PutU16(out, name.size());
  out.insert(out.end(), name.begin(), name.end());
}

}  // namespace

// Makes the header image match the default committed song, so the two agree before the first
// Reset.
UndoHistory::UndoHistory() { PackHeader(committed_, committedHeader_); }

// Flattens the fields so that Record can compare and XOR them as plain bytes. UnpackHeader must
// mirror each line of this.
void UndoHistory::PackHeader(const song::Song& s, Header& h) {
  static_assert(kHeaderEnd == kHeaderBytes);
  std::memcpy(h.data() + kInstrumentsAt, s.Instruments.data(), kInstrumentBytes);
  std::memcpy(h.data() + kNamesAt, s.InstrumentNames.data(), kNameBytes);
  std::memcpy(h.data() + kOrdersAt, s.OrderList.data(), kOrderBytes);
  h[kSongLengthAt] = s.SongLength;
  h[kRestartAt] = s.RestartPosition;
  h[kFrameRateAt] = static_cast<uint8_t>(s.FrameRate & 0xFF);
  h[kFrameRateAt + 1] = static_cast<uint8_t>(s.FrameRate >> 8);
}

void UndoHistory::UnpackHeader(const Header& h, song::Song& s) {
  std::memcpy(s.Instruments.data(), h.data() + kInstrumentsAt, kInstrumentBytes);
  std::memcpy(s.InstrumentNames.data(), h.data() + kNamesAt, kNameBytes);
  std::memcpy(s.OrderList.data(), h.data() + kOrdersAt, kOrderBytes);
  s.SongLength = h[kSongLengthAt];
  s.RestartPosition = h[kRestartAt];
  s.FrameRate = static_cast<uint16_t>(h[kFrameRateAt] | (h[kFrameRateAt + 1] << 8));
}

// Counts capacity, not size, since that is what is allocated. A step's data is not changed once it
// is in steps_, so the amount subtracted when it leaves equals the amount added.
size_t UndoHistory::StepBytes(const Step& s) {
  return sizeof(Step) + s.data.capacity() + (s.data.capacity() ? kAllocationOverhead : 0);
}

void UndoHistory::Reset(const EditorContext& t) {
  const auto& store = t.song.Patterns;
  song::PatternStore copy;
  for (int p = 0; p < store.PatternCount; ++p) {
    // The copy is built completely before the committed patterns are released, so a failed
    // allocation here leaves the old history as it was. LivePattern brings in the unsaved edits of
    // the current pattern.
    copy.slots[static_cast<size_t>(p)] = std::make_unique<song::Pattern>(*LivePattern(t, p));
  }
  copy.PatternCount = store.PatternCount;
  committed_.Patterns.ReleaseAll();
  for (size_t p = 0; p < copy.slots.size(); ++p) committed_.Patterns.slots[p] = std::move(copy.slots[p]);
  committed_.Patterns.PatternCount = copy.PatternCount;
  PackHeader(t.song, committedHeader_);
  UnpackHeader(committedHeader_, committed_);
  committedName_ = name_;
  steps_.clear();
  applied_ = 0;
  bytes_ = 0;
  // nextId_ is not set back, so an id from before the reset cannot match a later state. Base and
  // saved state being equal makes Modified() false.
  baseState_ = nextId_++;
  savedState_ = baseState_;
  savePending_ = false;
  // An End that follows a Reset made inside an open change finds depth 0 and records nothing.
  depth_ = 0;
}

bool UndoHistory::UndoReplacesSong() const {
  return applied_ > 0 && (steps_[applied_ - 1].flags & kFlagReplacesSong);
}

bool UndoHistory::RedoReplacesSong() const {
  return applied_ < steps_.size() && (steps_[applied_].flags & kFlagReplacesSong);
}

void UndoHistory::Begin(const EditorContext& t) {
  // Only the outermost Begin notes the place; nested ones just raise the depth.
  if (depth_++ == 0) place_ = PlaceOf(t);
}

bool UndoHistory::End(const EditorContext& t) {
  if (depth_ == 0) return false;
  if (--depth_ > 0) return false;
  // Must come before savedState_ is set: a recorded step brings a new id, and that is the state
  // the file holds. A pending save also makes new empty patterns count.
  const bool recorded = Record(t, place_, savePending_);
  replacing_ = false;
  if (savePending_) {
    savedState_ = CurrentState();
    savePending_ = false;
  }
  return recorded;
}

bool UndoHistory::CloseAll(const EditorContext& t) {
  if (depth_ == 0) return Record(t, PlaceOf(t));
  // However deep the nesting, this makes the next End the outermost one, so pending saves and
  // replacements are settled in the usual way.
  depth_ = 1;
  return End(t);
}

void UndoHistory::MarkSaved(const EditorContext& t) {
  if (depth_ > 0) {
    // The command may still change the song, so End settles the saved state once the change is
    // closed.
    savePending_ = true;
    return;
  }
  Record(t, PlaceOf(t), true);
  savedState_ = CurrentState();
}

// Compares the live song with the committed one, first the header image and then pattern by
// pattern, and encodes the differences. If a step results, it drops the steps that could be redone
// and brings the committed song up to the live one, so the next call compares from here.
bool UndoHistory::Record(const EditorContext& t, const EditPlace& place, bool keepNewEmptyPatterns) {
  Step step;
  step.place = place;
  std::vector<uint8_t>& data = step.data;

  Header live;
  PackHeader(t.song, live);
  if (live != committedHeader_) {
    size_t i = 0;
    while (i < kHeaderBytes) {
      if (live[i] == committedHeader_[i]) {
        ++i;
        continue;
      }
      size_t end = i + 1;  // one past the last differing byte of the run
      // The window moves on with each difference found. Bytes 10 and 14 differing give one run, 10
      // to 14; bytes 10 and 15 give two. Bridging at most three equal bytes costs less than the
      // five bytes that start another run.
      for (size_t j = end; j < kHeaderBytes && j < end + kRunGap; ++j) {
        if (live[j] != committedHeader_[j]) end = j + 1;
      }
      data.push_back(kTagHeader);
      PutU16(data, i);
      PutU16(data, end - i);
      for (size_t k = i; k < end; ++k) data.push_back(static_cast<uint8_t>(live[k] ^ committedHeader_[k]));
      for (size_t k = i; k < end; ++k) {
        // Equal bytes bridged inside a run must not set flags. A run can also cross from one field
        // into the next, so each byte is sorted by its own offset.
        if (live[k] == committedHeader_[k]) continue;
        if (k < kNamesAt) {
          step.flags |= kFlagInstruments;
          // Each of the 31 instruments takes 11 bytes, so offset 25 gives 25 / 11 + 1 = 3. The
          // first one found is kept, and names come later in the image, so a changed instrument
          // wins over a changed name.
          if (!step.instrument) step.instrument = static_cast<uint8_t>(k / sizeof(song::Instrument) + 1);
        } else if (k < kOrdersAt) {
          step.flags |= kFlagNames;
          if (!step.instrument) step.instrument = static_cast<uint8_t>((k - kNamesAt) / sizeof(song::InstrumentName) + 1);
        } else if (k < kSongLengthAt) {
          step.flags |= kFlagOrders;
          if (step.orderEntry < 0) step.orderEntry = static_cast<int16_t>(k - kOrdersAt);
        } else if (k >= kFrameRateAt) {
          // Changed song length and restart bytes match no branch: they are stored in the run but
          // set no flag.
          step.flags |= kFlagFrameRate;
        }
      }
      i = end;
    }
  }

  const int before = committed_.Patterns.PatternCount;
  const int after = t.song.Patterns.PatternCount;
  step.countBefore = static_cast<uint16_t>(before);
  step.countAfter = static_cast<uint16_t>(after);
  std::vector<int> changedPatterns;
  // Goes up to the larger count, so patterns that were removed are encoded as well as those added.
  for (int p = 0; p < std::max(before, after); ++p) {
    const song::Pattern* b = p < before ? &committed_.Patterns[p] : nullptr;
    const song::Pattern* a = p < after ? LivePattern(t, p) : nullptr;
    // An absent pattern equals an empty one here, so for such a pattern only the two counts record
    // that it came or went.
    if (std::memcmp((b ? b : &kEmptyPattern)->Bytes(), (a ? a : &kEmptyPattern)->Bytes(), sizeof(song::Pattern)) == 0) {
      continue;
    }
    EncodePattern(p, b, a, data);
    changedPatterns.push_back(p);
    step.flags |= kFlagPatterns;
  }
  // Empty patterns that only came to exist (PgDn past the last one, a song position naming one)
  // are no change yet: they join the next step that changes something, or the file a save
  // writes.
  if (data.empty() && (before == after || (after > before && !keepNewEmptyPatterns))) {
    // A new name alone (a save under another name) is no change of the song either.
    committedName_ = name_;
    return false;
  }
  // A step is certain from here on, and a changed name goes with it. Both names are stored whole
  // because their lengths can differ, which rules out an XOR.
  if (name_ != committedName_) {
    data.push_back(kTagName);
    PutName(data, committedName_);
    PutName(data, name_);
  }

  // Everything that can fail to allocate comes before the committed song changes.
  step.data.shrink_to_fit();
  if (replacing_) step.flags |= kFlagReplacesSong;
  std::vector<std::unique_ptr<song::Pattern>> added;
  for (int p = before; p < after; ++p) added.push_back(std::make_unique<song::Pattern>());
  step.id = nextId_++;
  // A new change after an undo discards the steps that could have been redone.
  while (steps_.size() > applied_) {
    bytes_ -= StepBytes(steps_.back());
    steps_.pop_back();
  }
  steps_.push_back(std::move(step));
  ++applied_;
  // Measured on the stored step, since the local one was emptied by the move.
  bytes_ += StepBytes(steps_.back());

  auto& store = committed_.Patterns;
  for (int p = before; p < after; ++p) store.slots[static_cast<size_t>(p)] = std::move(added[static_cast<size_t>(p - before)]);
  for (int p = after; p < before; ++p) store.slots[static_cast<size_t>(p)].reset();
  store.PatternCount = static_cast<uint16_t>(after);
  // Runs after the new slots are filled, because an added pattern's content is copied in here.
  // Changed patterns at or beyond the new count have just been released and are skipped.
  for (int p : changedPatterns) {
    if (p < after) store[p] = *LivePattern(t, p);
  }
  committedHeader_ = live;
  UnpackHeader(committedHeader_, committed_);
  committedName_ = name_;

  while (bytes_ > kByteLimit && steps_.size() > 1) DropOldest();
  return true;
}

void UndoHistory::DropOldest() {
  bytes_ -= StepBytes(steps_.front());
  // The dropped step's id becomes the base state. With steps 5, 6 and 7 done, dropping 5 and
  // undoing the other two gives CurrentState() 5, as it was right after step 5, so a save made
  // there is still recognised.
  baseState_ = steps_.front().id;
  steps_.pop_front();
  if (applied_ > 0) --applied_;
}

// Applies a step to the live and the committed song alike. The XORs are the same both ways;
// `forward` only chooses the pattern count and the name. WorkPattern is not refreshed here:
// GoToChange loads it afterwards.
void UndoHistory::Apply(EditorContext& t, const Step& step, bool forward) {
  auto& live = t.song.Patterns;
  auto& committed = committed_.Patterns;
  // The store holds what the editor shows, so that one XOR serves both copies.
  if (live.Holds(t.editor.CurrentPattern)) live[t.editor.CurrentPattern] = t.editor.WorkPattern;

  const int target = forward ? step.countAfter : step.countBefore;
  // Every pattern the step touches must exist while the XORs run. For a step from 3 to 5 patterns,
  // an undo turns patterns 3 and 4 into empty ones and then releases them; a redo creates them
  // empty and XORs their content in.
  const int top = std::max(step.countBefore, step.countAfter);
  std::vector<std::unique_ptr<song::Pattern>> liveAdded, committedAdded;
  for (int p = live.PatternCount; p < top; ++p) liveAdded.push_back(std::make_unique<song::Pattern>());
  for (int p = committed.PatternCount; p < top; ++p) committedAdded.push_back(std::make_unique<song::Pattern>());
  // Slots are handed over only after all allocations have succeeded, so the two pattern counts
  // cannot be left half raised.
  for (auto& slot : liveAdded) live.slots[live.PatternCount++] = std::move(slot);
  for (auto& slot : committedAdded) committed.slots[committed.PatternCount++] = std::move(slot);

  Header liveHeader;
  PackHeader(t.song, liveHeader);
  Reader in(step.data);
  while (!in.AtEnd()) {
    switch (in.U8()) {
      case kTagHeader: {
        const size_t at = in.U16();
        const size_t length = in.U16();
        const uint8_t* x = in.Bytes(length);
        XorInto(liveHeader.data() + at, x, length);
        XorInto(committedHeader_.data() + at, x, length);
        break;
      }
      case kTagCells: {
        const int p = in.U8();
        const size_t count = in.U16();
        for (size_t i = 0; i < count; ++i) {
          const size_t cell = in.U16();
          const uint8_t* x = in.Bytes(kCellBytes);
          XorInto(live[p].Bytes() + cell * kCellBytes, x, kCellBytes);
          XorInto(committed[p].Bytes() + cell * kCellBytes, x, kCellBytes);
        }
        break;
      }
      case kTagPattern: {
        const int p = in.U8();
        const uint8_t* x = in.Bytes(sizeof(song::Pattern));
        XorInto(live[p].Bytes(), x, sizeof(song::Pattern));
        XorInto(committed[p].Bytes(), x, sizeof(song::Pattern));
        break;
      }
      case kTagName: {
        const size_t oldLength = in.U16();
        std::string oldName(reinterpret_cast<const char*>(in.Bytes(oldLength)), oldLength);
        // Both names are read whichever is wanted, so that the reader ends up on the next tag.
        const size_t newLength = in.U16();
        std::string newName(reinterpret_cast<const char*>(in.Bytes(newLength)), newLength);
        // Setting both keeps the next Record from taking the restored name for a new change.
        name_ = committedName_ = forward ? newName : oldName;
        break;
      }
      default:
        return;  // never written
    }
  }
  UnpackHeader(liveHeader, t.song);
  UnpackHeader(committedHeader_, committed_);
  for (int p = target; p < top; ++p) {
    live.slots[static_cast<size_t>(p)].reset();
    committed.slots[static_cast<size_t>(p)].reset();
  }
  live.PatternCount = static_cast<uint16_t>(target);
  committed.PatternCount = static_cast<uint16_t>(target);
}

StepEffect UndoHistory::EffectOf(const Step& step) {
  StepEffect e;
  e.place = step.place;
  // A changed pattern, or a changed number of patterns, takes precedence: the order entry and
  // instrument then keep their defaults, and the editor goes back to the noted place alone.
  const bool patterns = (step.flags & kFlagPatterns) || step.countBefore != step.countAfter;
  if (!patterns) {
    e.orderEntry = step.orderEntry;
    e.instrument = step.instrument;
  }
  e.frameRateChanged = step.flags & kFlagFrameRate;
  e.instrumentsChanged = step.flags & kFlagInstruments;
  return e;
}

// Relies on Record having run just before: any live patterns beyond the committed count are then
// empty ones that made no step.
void UndoHistory::DropNewEmptyPatterns(EditorContext& t) {
  auto& live = t.song.Patterns;
  const int committed = committed_.Patterns.PatternCount;
  if (live.PatternCount <= committed) return;
  if (live.Holds(t.editor.CurrentPattern)) live[t.editor.CurrentPattern] = t.editor.WorkPattern;
  for (int p = committed; p < live.PatternCount; ++p) live.slots[static_cast<size_t>(p)].reset();
  live.PatternCount = static_cast<uint16_t>(committed);
}

bool UndoHistory::Undo(EditorContext& t, StepEffect& effect) {
  // If this records a step, that step is the one taken back below.
  Record(t, PlaceOf(t));  // anything changed outside a step becomes one first
  if (applied_ == 0) return false;
  DropNewEmptyPatterns(t);  // they came after the step
  // The step stays in steps_ after the undo; lowering applied_ is what makes it available to Redo.
  const Step& step = steps_[applied_ - 1];
  Apply(t, step, false);
  effect = EffectOf(step);
  --applied_;
  return true;
}

bool UndoHistory::Redo(EditorContext& t, StepEffect& effect) {
  // Recording has just removed the steps that followed, so there is nothing left to redo.
  if (Record(t, PlaceOf(t))) return false;  // a new change ends what could be redone
  if (applied_ == steps_.size()) return false;
  DropNewEmptyPatterns(t);
  const Step& step = steps_[applied_];
  Apply(t, step, true);
  effect = EffectOf(step);
  ++applied_;
  return true;
}

// ---- the editor's side

void BeginSongChange(EditorContext& t) { t.history.Begin(t); }

void EndSongChange(EditorContext& t) { t.history.End(t); }

void ResetHistory(EditorContext& t) { t.history.Reset(t); }

namespace {

void GoToChange(EditorContext& t, const StepEffect& effect) {
  auto& e = t.editor;
  const int count = t.song.Patterns.PatternCount;
  // The noted pattern may no longer exist: pattern 7 with 5 patterns left becomes 4, and with none
  // left it becomes 0.
  e.CurrentPattern = static_cast<uint16_t>(std::min<int>(effect.place.pattern, std::max(count - 1, 0)));
  e.CursorRow = effect.place.row;
  e.CurrentChannel = effect.place.channel;
  e.CursorSubColumn = effect.place.subColumn;
  e.CursorOffset = effect.place.offset;
  e.OrderCursor = effect.orderEntry >= 0 ? static_cast<uint16_t>(effect.orderEntry) : effect.place.orderPosition;
  if (effect.instrument > 0) e.CurrentInstrument = static_cast<uint8_t>(effect.instrument);
  // Must follow the change of CurrentPattern, and replaces the WorkPattern that Apply left with
  // its old content.
  LoadWorkPattern(t);
  // The running timer does not follow the song's field by itself, so it is started again with the
  // restored rate.
  if (effect.frameRateChanged) replay::StartFrameTimer(t, t.song.FrameRate);
  // The voices hold the old register values of a changed instrument: load it again when next
  // played.
  if (effect.instrumentsChanged) t.replay.ChannelInstrument.fill(0);
}

}  // namespace

bool UndoChange(EditorContext& t) {
  StepEffect effect;
  if (!t.history.Undo(t, effect)) return false;
  GoToChange(t, effect);
  return true;
}

bool RedoChange(EditorContext& t) {
  StepEffect effect;
  if (!t.history.Redo(t, effect)) return false;
  GoToChange(t, effect);
  return true;
}

}  // namespace fennick::editor
