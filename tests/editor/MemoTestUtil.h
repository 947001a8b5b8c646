// Helpers for the editor model tests: build a control from lines, dump its text.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "editor/MemoCore.h"

namespace memotest {

inline QStringList LinesOf(const TMemoCore& AMemo) { return AMemo.Lines().ToStringList(); }

// The lines joined by "|", for compact expectations.
inline std::string Dump(const TMemoCore& AMemo) {
  return LinesOf(AMemo).join(u'|').toStdString();
}

inline void Load(TMemoCore& AMemo, const QStringList& ALines) {
  AMemo.SetLines(ALines);
  AMemo.ClearUndoRedo();
  AMemo.SetCursor(0, 0);
}

inline void TypeText(TMemoCore& AMemo, const QString& AText) {
  for (QChar C : AText) AMemo.InsertChar(C);
}

// A view of 20 lines of 15 pixels and 60 columns of 8 pixels, with 18-pixel
// scroll bars inside the control and the gutter hidden.
inline TViewMetrics SmallView() {
  TViewMetrics V;
  V.Width = 480 + 18;
  V.Height = 300 + 18;
  V.HasVertScroll = true;
  V.VertScrollWidth = 18;
  V.HasHorzScroll = true;
  V.HorzScrollHeight = 18;
  return V;
}

inline void ApplySmallView(TMemoCore& AMemo) {
  AMemo.SetCellSize({8, 15});
  AMemo.SetViewMetrics(SmallView());
}

}  // namespace memotest

#include <ostream>

// Readable failure messages for texts and line lists.
inline void PrintTo(const QString& AText, std::ostream* AOut) { *AOut << '"' << AText.toStdString() << '"'; }
