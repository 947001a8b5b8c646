// Find and Replace All on one long line with a long pattern, with and without
// letter case, through the editor's search engine (no window).
//   search_bench [MEGABYTES] [PATTERN_LENGTH] [words|runs]   (defaults 10, 1001, words)
// words: the line is pseudo-random lower-case words of six letters and the
// pattern a piece of it with its last character changed; runs: the line is
// runs of 2,000 "a" and the pattern "a"s ending in "z", so every start
// matches all but the last character. The pattern (upper-cased) stands once
// at the line's end (as given for the case-sensitive runs). Printed as
// key=value (ms).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

#include "editor/MemoCore.h"
#include "editor/MemoSearch.h"

namespace {

using Fdo = TQorFMXFindDialogOption;

double Ms(const QElapsedTimer& ATimer) { return ATimer.nsecsElapsed() / 1e6; }

QString MakeLine(qsizetype AUnits, unsigned ASeed) {
  QString R;
  R.reserve(AUnits);
  unsigned X = ASeed;
  while (R.size() < AUnits) {
    X = X * 1103515245u + 12345u;
    const int Len = 2 + (X >> 16) % 9;
    for (int I = 0; I < Len; ++I) {
      X = X * 1103515245u + 12345u;
      R += QChar(u'a' + (X >> 16) % 6);  // few letters: many partial matches
    }
    R += u' ';
  }
  R.truncate(AUnits);
  return R;
}

// One run: load, search from the top; answers the time of the step.
double Run(const QString& ALine, const QString& APattern, bool ACase, bool AReplace, int& AResult) {
  TMemoCore Memo;
  Memo.SetLines(QStringList{ALine});
  Memo.SetCursor(0, 0);
  TQorFMXFindDialogOptions Opts;
  Opts.Include(Fdo::fdoDown);
  if (ACase) Opts.Include(Fdo::fdoCaseSensitive);
  QElapsedTimer T;
  T.start();
  AResult = AReplace ? Memo.FindAndReplace(APattern, QStringLiteral("X"), Opts) : Memo.FindText(APattern, Opts);
  return Ms(T);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication App(argc, argv);
  const double Mb = argc > 1 ? std::atof(argv[1]) : 10;
  const int PatLen = argc > 2 ? std::atoi(argv[2]) : 1001;
  const qsizetype Units = static_cast<qsizetype>(Mb * 1024 * 1024);
  const bool Runs = argc > 3 && qstrcmp(argv[3], "runs") == 0;
  QString Line;
  if (Runs) {
    const QString Run = QString(2000, u'a') + u' ';
    Line.reserve(Units + Run.size());
    while (Line.size() < Units) Line += Run;
    Line.truncate(Units);
  } else {
    Line = MakeLine(Units, 7);
  }
  QString Pattern = Runs ? QString(PatLen, u'a') : Line.mid(Units / 3, PatLen);
  Pattern[PatLen - 1] = u'z';  // never in the text but at the end
  // Both searches do the same near-miss work: the case-sensitive one looks for
  // the pattern as the text spells it and finds it at the end as given; the
  // other finds it there upper-cased.
  QString Exact = Line;
  Exact.replace(Units - PatLen, PatLen, Pattern);
  Line.replace(Units - PatLen, PatLen, Pattern.toUpper());
  std::printf("text=%s\nline_units=%lld\npattern_units=%d\n", Runs ? "runs" : "words", static_cast<long long>(Units), PatLen);
  int R = 0;
  const struct {
    const char* Key;
    bool Case, Replace;
  } Steps[] = {{"find_case_ms", true, false},
               {"find_nocase_ms", false, false},
               {"replace_all_case_ms", true, true},
               {"replace_all_nocase_ms", false, true}};
  double Times[4];
  for (int I = 0; I < 4; ++I) {
    Times[I] = Run(Steps[I].Case ? Exact : Line, Pattern, Steps[I].Case, Steps[I].Replace, R);
    std::printf("%s=%.1f\n%s_result=%d\n", Steps[I].Key, Times[I], Steps[I].Key, R);
  }
  std::printf("find_ratio=%.2f\nreplace_all_ratio=%.2f\n", Times[1] / Times[0], Times[3] / Times[2]);
  return 0;
}
