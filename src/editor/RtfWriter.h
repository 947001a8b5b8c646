// A small RTF document builder: one font, a colour table filled as colours are
// used, character runs with colours and bold/italic/underline, line breaks.
//
// Every control word is written only where the state changes and is ended by
// a blank, so text that follows can never be read as part of it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <vector>

#include "editor/CharStyle.h"

class TRtfWriter {
 public:
  // The document's font and default text colour; ASize in points.
  void SetFont(const QString& AFamily, int ASize, TAlphaColor AColor);
  // Background of the text that follows; 0 = none.
  void SetHighlightColor(TAlphaColor AColor);
  // Colour of the text that follows; 0 = the font colour.
  void SetForeColor(TAlphaColor AColor);
  void SetBold(bool AValue);
  void SetItalic(bool AValue);
  void SetUnderline(bool AValue);
  bool Bold() const { return FBold; }
  bool Italic() const { return FItalic; }
  bool Underline() const { return FUnderline; }

  void AddText(QStringView AText);
  void AddLineBreak();

  // The whole document: header with font and colour tables, then the body.
  QByteArray Document() const;

  // RTF text for AText: "\", "{" and "}" escaped, control characters as
  // \'hh, everything beyond ASCII as \uN? (one per UTF-16 unit).
  static QByteArray EscapeText(QStringView AText);

 private:
  QString FFamily = QStringLiteral("Courier New");
  int FSize = 10;
  int FFontColorIndex = 0;
  std::vector<TAlphaColor> FColors;  // colour table entries 1..n
  QByteArray FBody;
  int FForeIndex = 0;
  int FHighlightIndex = 0;
  bool FBold = false;
  bool FItalic = false;
  bool FUnderline = false;

  int ColorIndex(TAlphaColor AColor);
  void ControlWord(const char* AWord, int AValue = -1);
};
