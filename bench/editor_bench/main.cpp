// The editor control against the peer components of the shared editor bench:
// the same generated file, the same steps in the same order, the same
// key=value names, so both sides can be compared in one run.
//   editor_bench gen LINES FILE   write the Pascal-like test file
//   editor_bench run FILE [PNG]   one pass, printed as key=value
//   editor_bench longline MB      one line of MB megabytes (written to a temporary
//                                 file and opened): load, repaints at its start,
//                                 middle and end, End, typing; ms per step
//   Measured (100 MB line, 8-core machine): a repaint 11,181 ms when the whole
//   line was fetched and styled per row, 0.8 ms since only the visible columns
//   are (1 GB line: 0.6 ms); Ctrl+End 12,302 ms, now 3 ms. Replace All rewriting
//   the line once per match took 137.6 s on a 2 MB line (61,539 matches); one
//   rewrite per line: 0.7-1.3 s on the 100 MB line (3,076,924 matches). 200 arrow
//   and word moves mid-line: 35 s when each copied the line, 0.3 ms now.
// Run under QT_QPA_PLATFORM=offscreen, one pass per process (RSS is per run).
// The control is set up as the program's panes use it: the Pascal styler,
// URL detection off, keywords matched ignoring case.
// find_re_* runs the control's "expression" option (a wildcard over words,
// "Zebra*"), the nearest thing it has to the peers' regular expression.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QKeyEvent>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "editor/QorFMXMemo.h"
#include "editor/StylerTables.h"

namespace {

long ProcStatusKb(const char* AKey) {
  std::ifstream F("/proc/self/status");
  std::string Line;
  const size_t N = std::strlen(AKey);
  while (std::getline(F, Line))
    if (Line.compare(0, N, AKey) == 0) return std::stol(Line.substr(N + 1));
  return -1;
}

double Ms(const QElapsedTimer& ATimer) { return ATimer.nsecsElapsed() / 1e6; }
void Flush() {
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}
void Out(const char* AKey, double AValue) { std::printf("%s=%.3f\n", AKey, AValue); }
void OutL(const char* AKey, long AValue) { std::printf("%s=%ld\n", AKey, AValue); }

// The same text as the peers' generator, line for line.
int Generate(long ALines, const char* APath) {
  FILE* F = std::fopen(APath, "w");
  if (!F) return 1;
  long N = 0;
  auto Put = [&](const std::string& S) {
    std::fputs(S.c_str(), F);
    std::fputc('\n', F);
    ++N;
  };
  Put("program Bench;");
  Put("uses SysUtils, Classes;");
  Put("");
  long K = 0;
  while (N < ALines - 24) {
    const std::string Ks = std::to_string(K), Ms = std::to_string(K % 97);
    Put("procedure TInventory.UpdateItem" + Ks + "(var Counter: Integer; const ItemName: string);");
    Put("{ Updates inventory item " + Ks + " and keeps the running");
    Put("  total of all processed entries in Counter. }");
    Put("var");
    Put("  RunningTotal, LoopIndex, Remainder: Integer;");
    Put("begin");
    Put("  RunningTotal := Counter * " + Ms + " + Length(ItemName) + FOffset;");
    Put("  for LoopIndex := 0 to RunningTotal - 1 do");
    Put("    if (LoopIndex mod 3 = 0) and not FReady then");
    Put("      Counter := Counter + LoopIndex; // accumulate the value");
    Put("  while RunningTotal > 0 do Dec(RunningTotal, 7);");
    Put("  WriteLn('Item ', ItemName, ' = ', Counter, ' units');");
    Put("  Result := Format('%d items in %s', [Counter, ItemName]);");
    Put("end;");
    Put("");
    Put("// ---------------------------------------- item " + Ks);
    ++K;
  }
  Put("procedure Finish;");
  Put("begin");
  Put("  // ZebraMarker: the only occurrence, near the end");
  Put("  WriteLn('done');");
  Put("end;");
  Put("");
  Put("begin");
  while (N < ALines - 1) Put("  Finish;");
  Put("end.");
  std::fclose(F);
  std::fprintf(stderr, "wrote %ld lines, %ld procedures\n", N, K);
  return 0;
}

// The control as the program's panes use it: the Pascal styler, URL detection
// off, keywords matched ignoring case; the stylers belong to AOwner.
void SetUpAsAPane(TQorFMXMemo& AMemo, QObject& AOwner) {
  const QList<TQorFMXMemoCustomStyler*> Stylers = CreateConfiguredStylers(&AOwner);
  AMemo.SetFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
  AMemo.SetUrlAware(false);
  AMemo.SetCaseSensitive(false);
  AMemo.SetSyntaxStyles(Stylers[0]);
}

// One keystroke as the peers send it. Until the control handles key events
// itself, the character goes in through the command the key runs.
void Key(TQorFMXMemo& AMemo, int AKey, const QString& AText, Qt::KeyboardModifiers AMods = Qt::NoModifier) {
  const int Before = AMemo.Lines().Count() > 0 ? AMemo.Lines().LineLength(AMemo.CurY()) : 0;
  const int Line = AMemo.CurY();
  QKeyEvent Press(QEvent::KeyPress, AKey, AMods, AText);
  QCoreApplication::sendEvent(&AMemo, &Press);
  QKeyEvent Release(QEvent::KeyRelease, AKey, AMods, AText);
  QCoreApplication::sendEvent(&AMemo, &Release);
  if (AMemo.CurY() == Line && AMemo.Lines().LineLength(Line) == Before)
    for (QChar C : AText) AMemo.InsertChar(C);
}

void ToEnd(TQorFMXMemo& AMemo) { AMemo.KeyEnd(false, true); }
void ToStart(TQorFMXMemo& AMemo) { AMemo.KeyHome(false, true); }

int Run(const QString& AFile, const char* APng) {
  QObject Owner;
  TQorFMXMemo Memo;
  SetUpAsAPane(Memo, Owner);
  QWidget* View = Memo.viewport();
  QElapsedTimer T;
  Memo.resize(1000, 800);
  Memo.show();
  Flush();
  OutL("rss_base_kb", ProcStatusKb("VmRSS"));

  // load + first paint
  T.start();
  try {
    Memo.Lines().LoadFromFile(AFile);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "read failed: %s\n", E.what());
    return 1;
  }
  const double Load = Ms(T);
  View->repaint();
  Flush();
  Out("load_ms", Load);
  Out("load_paint_ms", Ms(T));
  OutL("lines", Memo.Lines().Count());
  OutL("rss_after_load_kb", ProcStatusKb("VmRSS"));
  OutL("hwm_after_load_kb", ProcStatusKb("VmHWM"));

  // first and second jump to the end
  T.start();
  ToEnd(Memo);
  View->repaint();
  Flush();
  Out("end_paint_ms", Ms(T));
  OutL("first_visible_at_end", Memo.TopLine());
  if (APng) Memo.grab().save(QString::fromLocal8Bit(APng));
  ToStart(Memo);
  View->repaint();
  Flush();
  T.start();
  ToEnd(Memo);
  View->repaint();
  Flush();
  Out("end_paint_again_ms", Ms(T));
  ToStart(Memo);
  View->repaint();
  Flush();

  // find near the end (plain, then expression), then replace all
  using Fdo = TQorFMXFindDialogOption;
  T.start();
  bool Ok = Memo.FindText(QStringLiteral("ZebraMarker"), {Fdo::fdoCaseSensitive, Fdo::fdoDown}) >= 0;
  Out("find_ms", Ms(T));
  View->repaint();
  Flush();
  Out("find_paint_ms", Ms(T));
  OutL("find_ok", Ok);
  ToStart(Memo);
  View->repaint();
  Flush();
  T.start();
  Ok = Memo.FindText(QStringLiteral("Zebra*"), {Fdo::fdoCaseSensitive, Fdo::fdoExpression, Fdo::fdoDown}) >= 0;
  Out("find_re_ms", Ms(T));
  OutL("find_re_ok", Ok);
  ToStart(Memo);
  View->repaint();
  Flush();
  T.start();
  const long Replaced =
      Memo.FindAndReplace(QStringLiteral("Counter"), QStringLiteral("Tally"), {Fdo::fdoCaseSensitive, Fdo::fdoDown});
  Out("replace_all_ms", Ms(T));
  View->repaint();
  Flush();
  Out("replace_all_paint_ms", Ms(T));
  OutL("replacements", Replaced);

  // ACount keystrokes, each followed by a repaint; their times sorted
  auto TypeTimes = [&](int ACount) {
    std::vector<double> Times;
    for (int I = 0; I < ACount; ++I) {
      T.start();
      Key(Memo, Qt::Key_X, QStringLiteral("x"));
      View->repaint();
      Flush();
      Times.push_back(Ms(T));
    }
    std::sort(Times.begin(), Times.end());
    return Times;
  };
  // typing at the top: 21 keystrokes
  std::vector<double> Times = TypeTimes(21);
  Out("type_median_ms", Times[Times.size() / 2]);
  Out("type_max_ms", Times.back());
  // typing at the end: 11 keystrokes
  ToEnd(Memo);
  View->repaint();
  Flush();
  Times = TypeTimes(11);
  Out("type_end_median_ms", Times[Times.size() / 2]);
  // "(*" at the top turns the rest of the file into a comment
  ToStart(Memo);
  View->repaint();
  Flush();
  Key(Memo, Qt::Key_ParenLeft, QStringLiteral("("));
  View->repaint();
  Flush();
  T.start();
  Key(Memo, Qt::Key_Asterisk, QStringLiteral("*"));
  View->repaint();
  Flush();
  Out("type_open_comment_ms", Ms(T));
  std::printf("line0=%s\n", Memo.Lines()[0].left(40).toUtf8().constData());
  OutL("hwm_end_kb", ProcStatusKb("VmHWM"));
  return 0;
}

// A file of one Pascal-like line of AMegabytes megabytes, as a minified or
// generated file has.
int LongLine(int AMegabytes) {
  QTemporaryFile File;
  if (!File.open()) return 1;
  const QByteArray Piece = "Counter := Counter + 1; { note } s := 'text'; begin Finish; end; ";
  const qint64 Size = static_cast<qint64>(AMegabytes) * 1000 * 1000;
  QByteArray Block;
  while (Block.size() < (1 << 20)) Block += Piece;
  for (qint64 Written = 0; Written < Size;) {
    const qint64 N = std::min<qint64>(Block.size(), Size - Written);
    File.write(Block.constData(), N);
    Written += N;
  }
  File.close();

  QObject Owner;
  TQorFMXMemo Memo;
  SetUpAsAPane(Memo, Owner);
  QWidget* View = Memo.viewport();
  Memo.resize(1000, 800);
  Memo.show();
  Flush();
  QElapsedTimer T;
  T.start();
  Memo.Lines().LoadFromFile(File.fileName());
  View->repaint();
  Flush();
  Out("long_load_paint_ms", Ms(T));
  OutL("long_line_chars", Memo.Lines().LineLength(0));
  auto Repaint = [&] {
    T.start();
    View->repaint();
    Flush();
    return Ms(T);
  };
  auto Median = [&](int ACount) {
    std::vector<double> Times;
    for (int I = 0; I < ACount; ++I) Times.push_back(Repaint());
    std::sort(Times.begin(), Times.end());
    return Times[Times.size() / 2];
  };
  Out("long_repaint_ms", Median(5));
  T.start();
  Memo.SetLeftCol(Memo.Lines().LineLength(0) / 2);
  View->repaint();
  Flush();
  Out("long_scroll_middle_ms", Ms(T));
  Out("long_repaint_middle_ms", Median(5));
  T.start();
  ToEnd(Memo);
  View->repaint();
  Flush();
  Out("long_end_ms", Ms(T));
  Out("long_repaint_end_ms", Median(5));
  Memo.SetLeftCol(0);
  Memo.KeyHome(false, true);
  View->repaint();
  Flush();
  // Caret moves in the middle of the line: 200 arrows and word moves.
  Memo.SetCurX(Memo.Lines().LineLength(0) / 2);
  T.start();
  for (int I = 0; I < 50; ++I) {
    Key(Memo, Qt::Key_Right, QString());
    Key(Memo, Qt::Key_Left, QString());
    Key(Memo, Qt::Key_Right, QString(), Qt::ControlModifier);
    Key(Memo, Qt::Key_Left, QString(), Qt::ControlModifier);
  }
  Out("long_200_moves_ms", Ms(T));
  Memo.KeyHome(false, true);
  T.start();
  Key(Memo, Qt::Key_X, QStringLiteral("x"));
  View->repaint();
  Flush();
  Out("long_type_ms", Ms(T));
  // Replace All of a word with one match every 66 characters, one undo step.
  T.start();
  const long Replaced = Memo.ReplaceAllInText(QStringLiteral("Counter"), QStringLiteral("Tally"),
                                              {TQorFMXFindDialogOption::fdoCaseSensitive, TQorFMXFindDialogOption::fdoDown});
  View->repaint();
  Flush();
  Out("long_replace_all_ms", Ms(T));
  OutL("long_replacements", Replaced);
  T.start();
  Memo.Undo();
  View->repaint();
  Flush();
  Out("long_replace_all_undo_ms", Ms(T));
  OutL("long_hwm_kb", ProcStatusKb("VmHWM"));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && !std::strcmp(argv[1], "gen")) return Generate(std::atol(argv[2]), argv[3]);
  if (argc >= 3 && !std::strcmp(argv[1], "longline")) {
    QApplication App(argc, argv);
    return LongLine(std::atoi(argv[2]));
  }
  if (argc < 3 || std::strcmp(argv[1], "run")) {
    std::fprintf(stderr, "usage: editor_bench gen LINES FILE | editor_bench run FILE [PNG] | editor_bench longline MB\n");
    return 2;
  }
  QApplication App(argc, argv);
  return Run(QString::fromLocal8Bit(argv[2]), argc > 3 ? argv[3] : nullptr);
}
