// A small RTF document builder.
#include "editor/RtfWriter.h"

#include <algorithm>

#include "editor/MemoUtils.h"

// A size below 1 becomes 1. The font colour enters the colour table and becomes the current
// foreground, so a following SetForeColor(0) writes nothing.
void TRtfWriter::SetFont(const QString& AFamily, int ASize, TAlphaColor AColor) {
  FFamily = AFamily;
  FSize = std::max(1, ASize);
  FFontColorIndex = ColorIndex(AColor);
  FForeIndex = FFontColorIndex;
}

// Returns a 1-based index because Document writes an empty entry 0 first ("{\colortbl ;"). Alpha
// is forced to 0xFF before the linear search, so 0x80FF0000 and 0xFFFF0000 share one entry.
int TRtfWriter::ColorIndex(TAlphaColor AColor) {
  AColor |= 0xFF000000;  // RTF has no alpha
  const auto Found = std::find(FColors.begin(), FColors.end(), AColor);
  if (Found != FColors.end()) return static_cast<int>(Found - FColors.begin()) + 1;
  FColors.push_back(AColor);
  return static_cast<int>(FColors.size());
}

// The default -1 means no parameter. The trailing blank ends the word, so "cf" with 3 yields "\cf3
// ".
void TRtfWriter::ControlWord(const char* AWord, int AValue) {
  FBody += '\\';
  FBody += AWord;
  if (AValue >= 0) FBody += QByteArray::number(AValue);
  FBody += ' ';
}

void TRtfWriter::SetHighlightColor(TAlphaColor AColor) {
  // Colour 0 selects index 0 (no highlight). Repeating the current index emits nothing.
  const int Index = AColor == 0 ? 0 : ColorIndex(AColor);
  if (Index == FHighlightIndex) return;
  FHighlightIndex = Index;
  ControlWord("highlight", Index);
}

void TRtfWriter::SetForeColor(TAlphaColor AColor) {
  // Colour 0 falls back to the font colour's index, not to table entry 0.
  const int Index = AColor == 0 ? FFontColorIndex : ColorIndex(AColor);
  if (Index == FForeIndex) return;
  FForeIndex = Index;
  ControlWord("cf", Index);
}

void TRtfWriter::SetBold(bool AValue) {
  if (AValue == FBold) return;
  FBold = AValue;
  ControlWord(AValue ? "b" : "b0");
}

void TRtfWriter::SetItalic(bool AValue) {
  if (AValue == FItalic) return;
  FItalic = AValue;
  ControlWord(AValue ? "i" : "i0");
}

void TRtfWriter::SetUnderline(bool AValue) {
  if (AValue == FUnderline) return;
  FUnderline = AValue;
  ControlWord(AValue ? "ul" : "ulnone");
}

QByteArray TRtfWriter::EscapeText(QStringView AText) {
  QByteArray Out;
  Out.reserve(AText.size());
  for (const QChar Ch : AText) {
    const char16_t C = Ch.unicode();
    if (C == u'\\' || C == u'{' || C == u'}') {
      Out += '\\';
      Out += static_cast<char>(C);
    } else if (C < 0x20 || C == 0x7F) {
      Out += "\\'" + QByteArray::number(C, 16).rightJustified(2, '0');
    } else if (C < 0x80) {
      Out += static_cast<char>(C);
    } else {
      Out += "\\u" + QByteArray::number(static_cast<int16_t>(C)) + '?';
    }
  }
  return Out;
}

void TRtfWriter::AddText(QStringView AText) { FBody += EscapeText(AText); }

void TRtfWriter::AddLineBreak() { FBody += "\\par\n"; }

QByteArray TRtfWriter::Document() const {
  QByteArray Doc = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fmodern ";
  Doc += EscapeText(FFamily);
  Doc += ";}}\n{\\colortbl ;";
  for (TAlphaColor C : FColors)
    Doc += "\\red" + QByteArray::number(memo::GetRValue(C)) + "\\green" + QByteArray::number(memo::GetGValue(C)) +
           "\\blue" + QByteArray::number(memo::GetBValue(C)) + ';';
  // \fs counts half-points, so a size of 10 is written as \fs20.
  Doc += "}\n\\f0\\fs" + QByteArray::number(FSize * 2);
  // Without a font colour (index 0) the reader's default text colour applies.
  if (FFontColorIndex > 0) Doc += "\\cf" + QByteArray::number(FFontColorIndex);
  Doc += ' ';
  Doc += FBody;
  Doc += "}\n";
  return Doc;
}
