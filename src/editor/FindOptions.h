// Option sets of text searches and of the find and replace dialogs.
//
// Each option's ordinal is its bit in the set (16 bits); the sets are plain
// values shared by the control's search engine, the dialogs and the find bar.
#pragma once

#include <cstdint>
#include <initializer_list>

// Ordinals run from 0 to 14, so fdoDown at 13 is bit 1 << 13 = 8192 in a set's bits.
enum class TQorFMXFindDialogOption {
  fdoCaseSensitive, fdoExpression, fdoCloseIfFound, fdoWholeWordOnly, fdoWrapAtEndOfFile,
  fdoContinueToNextFile, fdoMoreEnabled, fdoSetMarkerEnabled, fdoPreviousEnabled, fdoFindEnabled,
  fdoCloseEnabled, fdoMoreExpanded, fdoFindList, fdoDown, fdoSelection
};

enum class TQorFMXFindDialogVisibleOption {
  fdovCaseSensitive, fdovExpression, fdovCloseIfFound, fdovWholeWordOnly, fdovWrapAtEndOfFile,
  fdovContinueToNextFile, fdovMore, fdovSetMarker, fdovPrevious, fdovFind, fdovClose,
  fdovFindCombo, fdovFindMemo, fdovDirection, fdovSelection
};

// Sixteen values, ordinals 0 to 15, so fdoDown at 15 takes bit 1 << 15 = 32768. The first three
// are the search ranges that the replace dialog's SetOptions keeps to one.
enum class TQorFMXReplaceDialogOption {
  fdoCurrentFile, fdoSelection, fdoAllOpenFiles, fdoCaseSensitive, fdoExpression, fdoWholeWordOnly,
  fdoWrapAtEndOfFile, fdoMoreEnabled, fdoFindEnabled, fdoReplaceAllEnabled, fdoReplaceEnabled,
  fdoCloseEnabled, fdoFindList, fdoMoreExpanded, fdoReplaceList, fdoDown
};

// Visible options of the replace dialog.
enum class TVellFindDialogVisibleOption {
  // Eighteen values, ordinals 0 to 17, so fdovDirection is bit 1 << 17 = 131072 in the 32-bit
  // store.
  fdovCaseSensitive, fdovExpression, fdovWholeWordOnly, fdovWrapAtEndOfFile, fdovMore,
  fdovReplace, fdovReplaceAll, fdovFind, fdovClose, fdovFindCombo, fdovFindMemo,
  fdovReplaceCombo, fdovReplaceMemo, fdovReplaceAllRange, fdovCurrentFile, fdovSelection,
  fdovAllOpenFiles, fdovDirection
};

// A set of enumeration values, one bit per ordinal.
template <class E>
class TOptionSet {
 public:
  constexpr TOptionSet() = default;
  // Each value ORs in its bit, so a repeated value in the list sets nothing more: {A, A} equals
  // {A}.
  constexpr TOptionSet(std::initializer_list<E> AValues) {
    for (E V : AValues) FBits |= Bit(V);
  }
  // The bits are taken as they are, and bits past the enum's last ordinal stay set, so they count
  // in Empty and ==.
  static constexpr TOptionSet FromBits(uint32_t ABits) {
    TOptionSet R;
    R.FBits = ABits;
    return R;
  }
  constexpr uint32_t Bits() const { return FBits; }
  constexpr bool Has(E AValue) const { return (FBits & Bit(AValue)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TOptionSet& Include(E AValue) {
    FBits |= Bit(AValue);
    return *this;
  }
  constexpr TOptionSet& Exclude(E AValue) {
    FBits &= ~Bit(AValue);
    return *this;
  }
  constexpr TOptionSet& Set(E AValue, bool AOn) { return AOn ? Include(AValue) : Exclude(AValue); }
  // Returns a changed copy and leaves this set alone, whereas Include and Exclude change the set
  // itself and return it for chaining.
  constexpr TOptionSet operator+(E AValue) const { return TOptionSet(*this).Include(AValue); }
  constexpr TOptionSet operator-(E AValue) const { return TOptionSet(*this).Exclude(AValue); }
  // Compares the bits only, so sets built from the same values in any order are equal.
  constexpr bool operator==(const TOptionSet&) const = default;

 private:
  // Ordinals must stay below 32, since shifting a uint32_t by 32 or more is undefined.
  static constexpr uint32_t Bit(E AValue) { return uint32_t{1} << static_cast<unsigned>(AValue); }
  uint32_t FBits = 0;
};

using TQorFMXFindDialogOptions = TOptionSet<TQorFMXFindDialogOption>;
using TQorFMXFindDialogVisibleOptions = TOptionSet<TQorFMXFindDialogVisibleOption>;
using TQorFMXReplaceDialogOptions = TOptionSet<TQorFMXReplaceDialogOption>;
using TQorFMXReplaceDialogVisibleOptions = TOptionSet<TVellFindDialogVisibleOption>;
