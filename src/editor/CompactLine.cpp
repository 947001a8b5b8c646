// One line of the line store in its compact form.
#include "editor/CompactLine.h"

#include <algorithm>

#include <cstdlib>
#include <new>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// ORs every unit together so one comparison decides: any unit of 0x100 or more sets a bit above
// the low eight. For example, 0xE9 keeps the line narrow and 0x20AC makes it wide. An empty view
// fits.
bool FitsLatin1(QStringView AText) {
  const char16_t* P = AText.utf16();
  char16_t Any = 0;
  for (qsizetype I = 0; I < AText.size(); ++I) Any |= P[I];
  return Any < 0x100;
}

}  // namespace

// Empty text leaves the line null, size 0, neither wide nor borrowed. On the narrow path each unit
// is cut to its low byte, which loses nothing because FitsLatin1 has just shown every unit is
// below 0x100.
TCompactLine::TCompactLine(QStringView AText) {
  Q_ASSERT(AText.size() <= std::numeric_limits<int>::max());
  if (AText.isEmpty()) return;
  FSize = static_cast<uint32_t>(AText.size());
  FWide = !FitsLatin1(AText);
  if (FWide) {
    auto* Units = static_cast<char16_t*>(std::malloc(FSize * sizeof(char16_t)));
    if (!Units) throw std::bad_alloc();
    std::memcpy(Units, AText.utf16(), FSize * sizeof(char16_t));
    FData = Units;
  } else {
    auto* Bytes = static_cast<unsigned char*>(std::malloc(FSize));
    if (!Bytes) throw std::bad_alloc();
    const char16_t* P = AText.utf16();
    for (uint32_t I = 0; I < FSize; ++I) Bytes[I] = static_cast<unsigned char>(P[I]);
    FData = Bytes;
  }
}

// The new buffer is filled completely before the old one is dropped, so a failed malloc throws
// with the line unchanged.
void TCompactLine::Insert(int AAt, QStringView AText) {
  Q_ASSERT(AAt >= 0 && static_cast<uint32_t>(AAt) <= FSize);
  if (AText.isEmpty()) return;
  const uint32_t At = static_cast<uint32_t>(AAt), Add = static_cast<uint32_t>(AText.size());
  const uint32_t N = FSize + Add;
  // A wide line is never narrowed again; a narrow one is widened whole when AText has any unit of
  // 0x100 or more. Example: narrow "ab" plus a wide unit at 1 gives N = 3, with 'a' at 0, 'b'
  // moved to 2 and the new unit at 1.
  const bool Wide = FWide || !FitsLatin1(AText);
  const char16_t* T = AText.utf16();
  void* Data;
  if (Wide) {
    auto* Units = static_cast<char16_t*>(std::malloc(N * sizeof(char16_t)));
    if (!Units) throw std::bad_alloc();
    if (FWide) {
      const auto* Old = static_cast<const char16_t*>(FData);
      std::memcpy(Units, Old, At * sizeof(char16_t));
      std::memcpy(Units + At + Add, Old + At, (FSize - At) * sizeof(char16_t));
    } else {
      const auto* Old = static_cast<const unsigned char*>(FData);
      for (uint32_t I = 0; I < At; ++I) Units[I] = Old[I];
      for (uint32_t I = At; I < FSize; ++I) Units[I + Add] = Old[I];
    }
    std::memcpy(Units + At, T, Add * sizeof(char16_t));
    Data = Units;
  } else {
    auto* Bytes = static_cast<unsigned char*>(std::malloc(N));
    if (!Bytes) throw std::bad_alloc();
    const auto* Old = static_cast<const unsigned char*>(FData);
    if (At > 0) std::memcpy(Bytes, Old, At);
    if (FSize > At) std::memcpy(Bytes + At + Add, Old + At, FSize - At);
    for (uint32_t I = 0; I < Add; ++I) Bytes[At + I] = static_cast<unsigned char>(T[I]);
    Data = Bytes;
  }
  // Free also clears FBorrowed, so a borrowed line owns its new buffer from here on, and the
  // borrowed block itself is never freed.
  Free();
  FData = Data;
  FSize = N;
  FWide = Wide;
}

// A size of 0 gives a line that is not borrowed, so nothing ever reads AData. A borrowed line is
// always narrow, since FWide stays false.
TCompactLine TCompactLine::Borrow(const char* AData, qsizetype ASize) {
  Q_ASSERT(ASize >= 0 && ASize <= std::numeric_limits<int>::max());
  TCompactLine R;
  if (ASize == 0) return R;
  R.FData = AData;
  R.FSize = static_cast<uint32_t>(ASize);
  R.FBorrowed = true;
  return R;
}

void TCompactLine::Own() {
  if (!FBorrowed) return;
  // A borrowed line is always narrow and never empty, so FSize bytes are all of its data.
  auto* Bytes = static_cast<unsigned char*>(std::malloc(FSize));
  if (!Bytes) throw std::bad_alloc();
  std::memcpy(Bytes, FData, FSize);
  FData = Bytes;
  FBorrowed = false;
}

TCompactLine& TCompactLine::operator=(TCompactLine&& AOther) noexcept {
  if (this != &AOther) {
    Free();
    Take(AOther);
  }
  return *this;
}

void TCompactLine::Free() {
  // Borrowed bytes are only forgotten; the block belongs to whoever passed it to Borrow.
  if (!FBorrowed) std::free(const_cast<void*>(FData));
  FData = nullptr;
  FSize = 0;
  FWide = FBorrowed = false;
}

// Leaves AOther empty, as the gap vector needs of a moved-from element.
void TCompactLine::Take(TCompactLine& AOther) noexcept {
  FData = std::exchange(AOther.FData, nullptr);
  FSize = std::exchange(AOther.FSize, 0);
  FWide = std::exchange(AOther.FWide, false);
  FBorrowed = std::exchange(AOther.FBorrowed, false);
}

QString TCompactLine::ToString() const {
  QString R;
  ReadInto(R);
  return R;
}

bool TCompactLine::SameText(const TCompactLine& AOther) const {
  if (FSize != AOther.FSize) return false;
  // Equal pointers with equal sizes also cover two empty lines, whose data are both null, so
  // memcmp is never given null.
  if (FData == AOther.FData) return true;
  if (FWide == AOther.FWide) return std::memcmp(FData, AOther.FData, FSize * (FWide ? 2 : 1)) == 0;
  const auto* Narrow = static_cast<const unsigned char*>(FWide ? AOther.FData : FData);
  const auto* Wide = static_cast<const char16_t*>(FWide ? FData : AOther.FData);
  // Mixed widths are compared unit by unit, so a narrow 0xE9 equals a wide line holding the unit
  // 0x00E9.
  for (uint32_t I = 0; I < FSize; ++I)
    if (Narrow[I] != Wide[I]) return false;
  return true;
}

void TCompactLine::ReadInto(QString& ATo) const {
  // A buffer that once took a very long line is not kept that large for short
  // ones (the highlighter keeps its buffer as long as its control lives).
  if (ATo.capacity() > LargeBuffer && ATo.capacity() / 4 > FSize) ATo = QString();
  ATo.resize(FSize);
  if (FSize == 0) return;
  char16_t* Out = reinterpret_cast<char16_t*>(ATo.data());
  if (FWide) {
    std::memcpy(Out, FData, FSize * sizeof(char16_t));
    return;
  }
  const auto* In = static_cast<const unsigned char*>(FData);
  // Each byte is widened to one UTF-16 unit of the same value.
  for (uint32_t I = 0; I < FSize; ++I) Out[I] = In[I];
}

void TCompactLine::ReadSliceInto(int AFrom, int ALength, QString& ATo) const {
  // From is clamped to 0..FSize and Size to what is left after it. Example: FSize 10, AFrom 8,
  // ALength 5 gives From 8, Size 2; AFrom -3 gives From 0.
  const qsizetype From = std::clamp<qsizetype>(AFrom, 0, FSize);
  const qsizetype Size = std::clamp<qsizetype>(ALength, 0, FSize - From);
  // Same buffer rule as ReadInto, measured against the slice rather than the whole line.
  if (ATo.capacity() > LargeBuffer && ATo.capacity() / 4 > Size) ATo = QString();
  ATo.resize(Size);
  if (Size == 0) return;
  char16_t* Out = reinterpret_cast<char16_t*>(ATo.data());
  if (FWide) {
    std::memcpy(Out, static_cast<const char16_t*>(FData) + From, Size * sizeof(char16_t));
    return;
  }
  const auto* In = static_cast<const unsigned char*>(FData) + From;
  for (qsizetype I = 0; I < Size; ++I) Out[I] = In[I];
}
