// Copying changed lines from pane to pane; see PaneMirror.h.
#include "app/panes/PaneMirror.h"

#include "editor/FMXMemoStrings.h"

#include <QStringList>

#include <algorithm>

namespace iw {

quint64 NewSyncMark() {
  static quint64 last = 0;
  return ++last;
}

void CopyChangedLines(TFMXMemoStrings& AFrom, TFMXMemoStrings& ATo, TMirrorCost& ACost) {
  const int fromCount = AFrom.Count();
  const int toCount = ATo.Count();
  // Lines outside [head, count - tail) of both are known equal without a look.
  int head = 0;
  int tail = 0;
  if (AFrom.SyncMark() != 0 && AFrom.SyncMark() == ATo.SyncMark()) {
    head = std::min({AFrom.UnchangedHead(), ATo.UnchangedHead(), fromCount, toCount});
    tail = std::min({AFrom.UnchangedTail(), ATo.UnchangedTail(), fromCount - head, toCount - head});
  } else if (AFrom.SyncMark() == 0) {
    AFrom.MarkSynced(NewSyncMark());  // from here on its changes are tracked
  }
  while (head < fromCount - tail && head < toCount - tail) {
    ++ACost.Compared;
    if (!AFrom.SameLine(head, ATo, head)) break;
    ++head;
  }
  while (tail < fromCount - head && tail < toCount - head) {
    ++ACost.Compared;
    if (!AFrom.SameLine(fromCount - 1 - tail, ATo, toCount - 1 - tail)) break;
    ++tail;
  }
  ATo.DeleteRange(head, toCount - head - tail);
  QStringList middle;
  for (int i = head; i < fromCount - tail; ++i) middle << AFrom.Strings(i);
  ACost.Copied += middle.size();
  if (!middle.isEmpty()) ATo.InsertRange(head, middle);
  ATo.TakeSyncFrom(AFrom);
}

}  // namespace iw
