// Files whose lines start with U+FEFF or U+FFFE, in every encoding the store
// reads, with a byte-order mark at the file's start and without one. Only a mark
// at the very start of a file is a mark: every other U+FEFF is a character of
// its line (files joined from pieces that each began with a mark hold such
// lines), and so is U+FFFE, which a wide decoder that looked for a mark in
// every piece would take for one and read the line byte-swapped.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringEncoder>
#include <QStringList>

#include <string>
#include <vector>

namespace iw::test {

struct TLineStartMarkCase {
  std::string Name;
  QByteArray Bytes;
  QStringList Lines;  // what the file holds, one string per line
};

inline std::vector<TLineStartMarkCase> LineStartMarkCases() {
  const struct {
    const char* Name;
    QStringConverter::Encoding Encoding;
  } encodings[] = {{"UTF-8", QStringConverter::Utf8},       {"UTF-16 LE", QStringConverter::Utf16LE},
                   {"UTF-16 BE", QStringConverter::Utf16BE}, {"UTF-32 LE", QStringConverter::Utf32LE},
                   {"UTF-32 BE", QStringConverter::Utf32BE}};
  std::vector<TLineStartMarkCase> cases;
  for (const auto& encoding : encodings) {
    for (const char16_t code : {char16_t(0xFEFF), char16_t(0xFFFE)}) {
      const QString mark(QChar{code});
      for (const bool fileMark : {false, true}) {
        // UTF-16 is known without a mark by the zero bytes of its characters, and
        // never holds U+FFFE (a swapped mark): such a file is not read as UTF-16.
        const bool utf16 = encoding.Encoding == QStringConverter::Utf16LE ||
                           encoding.Encoding == QStringConverter::Utf16BE;
        if (utf16 && !fileMark && code == 0xFFFE) continue;
        // Without a mark, a file cannot start with one: the first line starts
        // with it only behind the file's own mark.
        QStringList lines{fileMark ? mark + QStringLiteral("first") : QStringLiteral("first"),
                          mark + QStringLiteral("second"), mark, mark + mark + QStringLiteral("last")};
        QStringEncoder encoder(encoding.Encoding,
                               fileMark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        QByteArray bytes = encoder.encode(lines.join(QLatin1Char('\n')));
        cases.push_back({std::string(encoding.Name) + (code == 0xFEFF ? " U+FEFF" : " U+FFFE") +
                             (fileMark ? " after the file's mark" : " without a file mark"),
                         bytes, lines});
      }
    }
  }
  return cases;
}

}  // namespace iw::test
