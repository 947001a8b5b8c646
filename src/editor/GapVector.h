// A vector with a movable gap: inserting or removing a run of elements costs the
// distance from the last edit plus the run, not the size of the whole vector.
//
// The line store keeps its lines in one; typing Enter in a 1,000,000-line text
// moves a few elements instead of every line below the caret (bench
// editor_lines: 0.024 ms per Enter, gap growth included, Release build).
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

// T's move assignment must leave its source empty.
template <class T>
class TGapVector {
 public:
  size_t size() const { return FData.size() - FGapLen; }
  bool empty() const { return size() == 0; }

  T& operator[](size_t I) { return FData[Physical(I)]; }
  const T& operator[](size_t I) const { return FData[Physical(I)]; }

  // Moves the elements [AFirst, ALast) into place at APos.
  template <class It>
  void InsertMove(size_t APos, It AFirst, It ALast) {
    assert(APos <= size());
    const size_t N = static_cast<size_t>(std::distance(AFirst, ALast));
    if (N == 0) return;
    Reserve(N);
    MoveGap(APos);
    for (size_t I = 0; I < N; ++I, ++AFirst) FData[FGapStart + I] = std::move(*AFirst);
    FGapStart += N;
    FGapLen -= N;
  }

  // Removes ACount elements at APos; they are reset so their memory goes at once.
  // A gap grown far beyond the elements (most of a large text deleted) is
  // given back, so the storage stays within a few times what the elements need.
  void Erase(size_t APos, size_t ACount) {
    assert(APos + ACount <= size());
    if (ACount == 0) return;
    MoveGap(APos);
    for (size_t I = 0; I < ACount; ++I) FData[FGapStart + FGapLen + I] = T();
    FGapLen += ACount;
    if (FGapLen > MinSparseGap && FGapLen > 3 * size()) Rebuild(GapFor(0));
  }

  // Element slots held, the gap included.
  size_t capacity() const { return FData.capacity(); }

  void Clear() {
    FData.clear();
    FData.shrink_to_fit();
    FGapStart = FGapLen = 0;
  }

  // Takes the elements of AItems as the whole content.
  void Assign(std::vector<T>&& AItems) {
    FData = std::move(AItems);
    FGapStart = FData.size();
    FGapLen = 0;
  }

 private:
  std::vector<T> FData;  // elements, with FGapLen reset elements at FGapStart
  size_t FGapStart = 0;
  size_t FGapLen = 0;

  size_t Physical(size_t I) const { return I < FGapStart ? I : I + FGapLen; }

  void MoveGap(size_t APos) {
    if (APos < FGapStart) {
      std::move_backward(FData.begin() + APos, FData.begin() + FGapStart,
                         FData.begin() + FGapStart + FGapLen);
    } else if (APos > FGapStart) {
      std::move(FData.begin() + FGapStart + FGapLen, FData.begin() + APos + FGapLen,
                FData.begin() + FGapStart);
    }
    // The sources left behind in the gap are moved-from, which T must leave
    // empty (QString and unique_ptr do), so the gap never holds live data.
    FGapStart = APos;
  }

  static constexpr size_t MinSparseGap = 4096;

  // A gap with room for AN more elements and some growth.
  size_t GapFor(size_t AN) const { return AN + std::max<size_t>(64, size() / 8); }

  void Reserve(size_t N) {
    if (FGapLen >= N) return;
    Rebuild(FGapLen + GapFor(N));
  }

  // New storage holding the elements with a gap of AGap at FGapStart.
  void Rebuild(size_t AGap) {
    std::vector<T> Data;
    Data.reserve(size() + AGap);
    for (size_t I = 0; I < FGapStart; ++I) Data.push_back(std::move(FData[I]));
    Data.resize(FGapStart + AGap);
    for (size_t I = FGapStart + FGapLen; I < FData.size(); ++I) Data.push_back(std::move(FData[I]));
    FData = std::move(Data);
    FGapLen = AGap;
  }
};
