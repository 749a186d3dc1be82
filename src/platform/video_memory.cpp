// Row-level access to text video memory.
#include "platform/video_memory.h"

#include <algorithm>

namespace fennick::platform {

// Copies whole rows as unbroken runs of the cell array, checking row numbers first because the
// iterator arithmetic has no bounds check of its own.
VideoMemory::Row VideoMemory::GetRow(int row) const {
  Row out{};
  if (row < 0 || row >= kRows) return out;
  std::copy_n(cells_.begin() + Index(row, 0), kColumns, out.begin());
  return out;
}

void VideoMemory::PutRow(int row, const Row& cells) {
  if (row < 0 || row >= kRows) return;
  std::copy(cells.begin(), cells.end(), cells_.begin() + Index(row, 0));
}

void VideoMemory::CopyRow(int from, int to) {
  if (from < 0 || from >= kRows || to < 0 || to >= kRows) return;
  // With from 2 and to 1, cells 160..239 overwrite cells 80..159.
  std::copy_n(cells_.begin() + Index(from, 0), kColumns, cells_.begin() + Index(to, 0));
}

}  // namespace fennick::platform
