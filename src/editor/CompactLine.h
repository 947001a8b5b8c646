// One line of the line store in its compact form.
//
// Design: a line whose characters all fit in 8 bits (the usual case for
// source text) keeps one byte per character; any other line keeps its UTF-16
// code units unchanged, so every character survives exactly (surrogate pairs,
// NUL, unpaired surrogates included). A line either owns its bytes or borrows
// them from a block the store keeps alive (the file's bytes after a load), so
// loading ASCII lines copies nothing; the store has the few borrowing lines
// take copies (Own) once the block is mostly unused. Readers get the text as a QString or
// widened into a buffer of their own.
// Measured (bench editor_bench, 1,000,000 lines, 42 MB): resident memory after
// load 97 MB, peak 97 MB; one QString per line took 175 MB, peak 214 MB.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

class TCompactLine {
 public:
  TCompactLine() = default;
  // Owns a copy of AText, 8 bits per character when every character fits.
  explicit TCompactLine(QStringView AText);
  // Borrows ASize ASCII/Latin-1 bytes at AData; the caller keeps them alive
  // and unchanged for the line's lifetime.
  static TCompactLine Borrow(const char* AData, qsizetype ASize);
  TCompactLine(TCompactLine&& AOther) noexcept { Take(AOther); }
  TCompactLine& operator=(TCompactLine&& AOther) noexcept;
  TCompactLine(const TCompactLine&) = delete;
  TCompactLine& operator=(const TCompactLine&) = delete;
  ~TCompactLine() { Free(); }

  int size() const { return static_cast<int>(FSize); }
  bool isEmpty() const { return FSize == 0; }
  bool IsWide() const { return FWide; }
  bool IsBorrowed() const { return FBorrowed; }
  // A borrowing line takes a copy of its bytes, so the block may go.
  void Own();

  QString ToString() const;
  // Replaces ATo's content with the line; reuses ATo's buffer when it is
  // unshared and large enough, so a reader walking many lines allocates once.
  // A buffer over LargeBuffer characters and four times the line is let go.
  void ReadInto(QString& ATo) const;
  static constexpr qsizetype LargeBuffer = 65536;
  // Replaces ATo's content with ALength characters from AFrom (clamped to the
  // line), reading no more of the line than that.
  void ReadSliceInto(int AFrom, int ALength, QString& ATo) const;
  // Inserts AText at unit AAt (0..size()): the line is copied once into its
  // new buffer, never through a string.
  void Insert(int AAt, QStringView AText);
  // Same characters, compared in place (no string is made).
  bool SameText(const TCompactLine& AOther) const;
  // The UTF-16 units of a wide line in place (valid until the line changes);
  // empty for a line kept in 8 bits.
  QStringView WideView() const {
    return FWide ? QStringView(static_cast<const char16_t*>(FData), static_cast<qsizetype>(FSize)) : QStringView();
  }

 private:
  const void* FData = nullptr;  // Latin-1 bytes, or UTF-16 units when FWide; null when empty
  uint32_t FSize = 0;           // characters (code units)
  bool FWide = false;
  bool FBorrowed = false;

  void Free();
  void Take(TCompactLine& AOther) noexcept;
};
