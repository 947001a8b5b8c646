// Per-line properties: marks and the highlighter's cached state of one line.
#pragma once

#include <vector>

#include "editor/HighlightState.h"

enum class TLineModifiedState { lmUnmodified, lmModified, lmSaved };

// Created only for a line that receives a caller's object, a mark or a cached
// highlighter state; the store keeps it beside the line's text and callers
// never see it (Objects[i] reads FObject).
class TLineProp {
 public:
  void* FObject = nullptr;       // the caller's object for the line
  std::vector<int> FErrStart;    // start columns of error spans (storage only)
  std::vector<int> FErrLen;      // their lengths (storage only)
  bool FExpanded = true;
  int FLastChildOfParents = 0;
  bool FHasParent = false;
  bool FHasChildren = false;
  bool BreakPoint = false;
  bool Executable = false;
  TLineModifiedState Modified = TLineModifiedState::lmUnmodified;
  int ImageIndex = -1;
  bool Bookmark = false;
  int BookmarkIndex = 0;         // bookmark number shown for the line, -1 for none
  TStyle Style;                  // highlighter state at the start of the line
  bool CachedStyle = false;      // Style is valid
  bool Wrapped = false;

  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool AValue) { FExpanded = AValue; }
  int LastChildOfParents() const { return FLastChildOfParents; }
  void SetLastChildOfParents(int AValue) { if (AValue >= 0) FLastChildOfParents = AValue; }
  bool LastChild() const { return FLastChildOfParents > 0; }
  bool HasParent() const { return FHasParent; }
  void SetHasParent(bool AValue) { FHasParent = AValue; }
  bool HasChildren() const { return FHasChildren; }
  void SetHasChildren(bool AValue) { FHasChildren = AValue; }
};
