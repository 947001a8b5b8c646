// URL detection for the highlighter and the control's clicks.
#pragma once

#include <QString>
#include <QStringView>
#include <vector>

// A span of one line: 0-based start column and length.
struct TTextSpan {
  int Start = 0;
  int Length = 0;
  bool operator==(const TTextSpan&) const = default;
};

// The control's default URL delimiters: blank, double quote, apostrophe, comma.
inline const QString DefaultUrlDelimiters = QStringLiteral(" \"',");

// Splits ALine into alternating runs of URL-delimiter and other characters.
// AEscape (0 = none) and the character after it join the current run whatever
// they are. With AUrlAware off the whole line is one run; an empty line gives none.
void SplitUrlTokens(QStringView ALine, bool AUrlAware, QStringView AUrlDelimiters, char16_t AEscape,
                    std::vector<TTextSpan>& ATokens);

// True when the token starts with a URL prefix (http://, https://, ftp://,
// mailto:, www., nntp://, file://), ignoring case.
bool IsURL(QStringView AToken);

// True for the addresses a click may hand to the system: http://, https://,
// ftp://, mailto: and www. ones. Others are highlighted and reported only.
bool IsSystemOpenableURL(QStringView AToken);
