// Highlighter as data: runs per line, line-start states and their cache.
#include "editor/Highlighter.h"
#include "editor/LanguageStylers.h"
#include "editor/StylerTables.h"

#include <QObject>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace {

// A line store with a state cache that moves with its lines, like the editor's.
class TFakeLines : public IHighlightLines {
 public:
  explicit TFakeLines(QStringList ALines = {}) : Lines(std::move(ALines)) {}
  int LineCount() const override { return static_cast<int>(Lines.size()); }
  QStringView LineText(int ALine) const override {
    ++Reads;
    return Lines[ALine];
  }
  int LineLength(int ALine) const override { return static_cast<int>(Lines[ALine].size()); }
  QStringView LineSlice(int ALine, int AFrom, int ALength) const override {
    ++Reads;
    SliceChars += ALength;
    return QStringView(Lines[ALine]).sliced(AFrom, ALength);
  }
  bool GetCachedStyle(int ALine, TStyle& AState) const override {
    const auto it = Cache.find(ALine);
    if (it == Cache.end()) return false;
    AState = it->second;
    return true;
  }
  void SetCachedStyle(int ALine, const TStyle& AState) override {
    if (ALine < LineCount()) Cache[ALine] = AState;
  }
  void RemoveLines(int AFirst, int ACount) {
    Lines.remove(AFirst, ACount);
    std::map<int, TStyle> moved;
    for (const auto& [line, state] : Cache)
      if (line < AFirst) moved[line] = state;
      else if (line >= AFirst + ACount) moved[line - ACount] = state;
    Cache = moved;
  }

  QStringList Lines;
  std::map<int, TStyle> Cache;
  mutable int Reads = 0;
  mutable qint64 SliceChars = 0;  // characters handed out by LineSlice
};

// Compact dump of a line's runs: kind(text) separated by blanks.
QString Kind(const TStyle& AState) {
  if (AState.isHighlight) return "hl";
  if (AState.isComment > 0 && !AState.isURL) return "cmt";
  if (AState.isBracket && !AState.isURL) return "str";
  if (AState.isURL) return "url";
  if (AState.iskeyWord) return "kw";
  if (AState.isdelimiter) return "sym";
  if (AState.isnumber) return "num";
  return "txt";
}

QString Dump(const QString& ALine, const std::vector<THighlightRun>& ARuns) {
  QStringList parts;
  for (const THighlightRun& run : ARuns) parts << Kind(run.State) + "(" + ALine.mid(run.Start, run.Length) + ")";
  return parts.join(u' ');
}

// Dumps every line from a cleared state, carrying the state from line to line.
QStringList DumpLines(TMemoHighlighter& AHighlighter, const QStringList& ALines) {
  TStyle state;
  std::vector<THighlightRun> runs;
  QStringList dumps;
  for (const QString& line : ALines) {
    AHighlighter.HighlightLine(line, state, runs);
    dumps << Dump(line, runs);
  }
  return dumps;
}

// The panes' settings: no URLs, keywords in any case.
THighlightOptions PaneOptions() {
  THighlightOptions options;
  options.UrlAware = false;
  options.CaseSensitive = false;
  return options;
}

class HighlighterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Stylers = CreateConfiguredStylers(&Owner);
    Highlighter.SetOptions(PaneOptions());
    Highlighter.SetStyler(Styler("QorFMXMemoPascalStyler1"));
  }
  TQorFMXMemoCustomStyler* Styler(const QString& AName) const {
    for (auto* styler : Stylers)
      if (styler->Name() == AName) return styler;
    return nullptr;
  }
  QString DumpOne(const QString& ALine) { return DumpLines(Highlighter, {ALine}).first(); }

  QObject Owner;
  QList<TQorFMXMemoCustomStyler*> Stylers;
  TMemoHighlighter Highlighter;
};

}  // namespace

TEST_F(HighlighterTest, PascalRuns) {
  struct TRow {
    const char* Line;
    const char* Runs;
  };
  const TRow rows[] = {
      // Keywords start after a symbol (blank, ";"), not after a letter.
      {"begin x;BEGIN yBEGIN", "kw(begin) sym( ) txt(x) sym(;) kw(BEGIN) sym( ) txt(yBEGIN)"},
      // A comment runs to its own closer, whatever other delimiters it holds.
      {"{ a (* b", "cmt({ a (* b)"},
      {"(* a { b } c *) x", "cmt((* a { b } c *)) sym( ) txt(x)"},
      {"{ a (* b *) c } x", "cmt({ a (* b *) c }) sym( ) txt(x)"},
      {"x { y } z", "txt(x) sym( ) cmt({ y }) sym( ) txt(z)"},
      {"s := 'a{b' + x;", "txt(s) sym( := ) str('a{b') sym( + ) txt(x) sym(;)"},
      {"x // begin 'y", "txt(x) sym( ) cmt(// begin 'y)"},
      {"n := 12.5 + $FF + 1..3;", "txt(n) sym( := ) num(12.5) sym( + ) num($FF) sym( + ) num(1) sym(..) num(3) sym(;)"},
      {"x1 a2b", "txt(x1) sym( ) txt(a2b)"},
      {"", ""},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Line);
    EXPECT_EQ(DumpOne(row.Line), row.Runs);
  }
}

// Each character of each line as c (comment), s (string) or . (anything else),
// lines carried from the top and joined by "|".
QString Classes(TMemoHighlighter& AHighlighter, const QStringList& ALines) {
  TStyle state;
  std::vector<THighlightRun> runs;
  QStringList out;
  for (const QString& line : ALines) {
    AHighlighter.HighlightLine(line, state, runs);
    QString classes(line.size(), u'.');
    for (const THighlightRun& run : runs) {
      const QString kind = Kind(run.State);
      const QChar c = kind == "cmt" ? u'c' : kind == "str" ? u's' : u'.';
      for (int i = run.Start; i < run.Start + run.Length; ++i) classes[i] = c;
    }
    out << classes;
  }
  return out.join(u'|');
}

TEST_F(HighlighterTest, EachLanguageKnowsItsCommentsAndStrings) {
  struct TRow {
    const char* Styler;
    QStringList Lines;
    const char* Classes;
  };
  const TRow rows[] = {
      {"QorFMXMemoPascalStyler1", {"(* a { b } c *) x", "{ a (* b *) c } x", "(* a", "} b *) c"},
       "ccccccccccccccc..|ccccccccccccccc..|cccc|cccccc.."},
      {"QorFMXMemoSQLStyler1", {"a -- b", "x /* y", "z */ 'q' \"r\"", "{x} 'a'"},
       "..cccc|..cccc|cccc.sss.sss|....sss"},
      {"QorFMXMemoCSSStyler1", {"a // b /* c */ d", "/* e", "f */ g"}, ".......ccccccc..|cccc|cccc.."},
      {"QorFMXMemoJavaScriptStyler1", {"x // c", "/* a", "b */ y", "\"a \\\"q\\\" b\" x", "<!-- z"},
       "..cccc|cccc|cccc..|sssssssssss..|......"},
      {"QorFMXMemoCPPStyler", {"s = \"a \\\"q\\\" b\";", "/* a", "b */ int", "// x", "c = '\\'';"},
       "....sssssssssss.|cccc|cccc....|cccc|....ssss."},
      {"QorFMXMemoXMLStyler1", {"<a>// b</a>", "<!-- x", "y --> <b/>", "<![CDATA[ <x> ]]>z"},
       "...........|cccccc|ccccc.....|ccccccccccccccccc."},
      {"QorFMXMemoWebStyler1", {"<!-- x", "y -->"}, "cccccc|ccccc"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Styler);
    Highlighter.SetStyler(Styler(row.Styler));
    EXPECT_EQ(Classes(Highlighter, row.Lines), QString::fromLatin1(row.Classes)) << row.Lines.join(u'|').toStdString();
  }
}

// The user's colour for a comment element is the colour of its comments; the
// styler's own pair and line comments keep the comment style.
TEST_F(HighlighterTest, CommentElementColours) {
  TQorFMXMemoCustomStyler* pascal = Styler("QorFMXMemoPascalStyler1");
  pascal->AllStyles()[4]->SetFontColor(TAlphaColors::Red);
  Highlighter.SetStyler(pascal);
  TStyle state;
  std::vector<THighlightRun> runs;
  Highlighter.HighlightLine(QStringLiteral("(* a *) { b } // c"), state, runs);
  ASSERT_GE(runs.size(), 3u);
  EXPECT_EQ(runs.front().Colors.TextColor, TAlphaColors::Red);
  EXPECT_EQ(runs.back().Colors.TextColor, pascal->CommentStyle().TextColor);
  EXPECT_NE(pascal->CommentStyle().TextColor, TAlphaColors::Red);
}

TEST_F(HighlighterTest, StateCarriesAcrossLines) {
  EXPECT_EQ(DumpLines(Highlighter, {"a (* b", "c } d", "e *) begin", "{ x", "y } end"}),
            (QStringList{"txt(a) sym( ) cmt((* b)",
                         "cmt(c } d)",  // "}" closes only a "{" comment
                         "cmt(e *)) sym( ) kw(begin)", "cmt({ x)", "cmt(y }) sym( ) kw(end)"}));
  EXPECT_EQ(DumpLines(Highlighter, {"x := 'abc", "def' end"}),
            (QStringList{"txt(x) sym( := ) str('abc)", "str(def') sym( ) kw(end)"}));
}

TEST_F(HighlighterTest, HighlightTextIsCaseSensitive) {
  THighlightOptions options = PaneOptions();
  options.HighlightText = "ab";
  Highlighter.SetOptions(options);
  const QString line = "ab Ab x:=ab;";
  TStyle state;
  std::vector<THighlightRun> runs;
  Highlighter.HighlightLine(line, state, runs);
  EXPECT_EQ(Dump(line, runs), "hl(ab) sym( ) txt(Ab) sym( ) txt(x) sym(:=) hl(ab) sym(;)");
  EXPECT_EQ(runs[0].Colors, (TRunColors{TAlphaColors::White, TAlphaColors::Green, 0}));
  EXPECT_EQ(runs[6].Colors, runs[0].Colors);
}

TEST_F(HighlighterTest, RunColours) {
  THighlightOptions options = PaneOptions();
  options.FontColor = 0xFF111111;
  options.BkgColor = 0xFF222222;
  Highlighter.SetOptions(options);
  const QString line = "begin 'x' { c } y";
  TStyle state;
  std::vector<THighlightRun> runs;
  Highlighter.HighlightLine(line, state, runs);
  ASSERT_EQ(Dump(line, runs), "kw(begin) sym( ) str('x') sym( ) cmt({ c }) sym( ) txt(y)");
  EXPECT_EQ(runs[0].Colors, (TRunColors{0xFF008EBC, 0, fsBold}));
  EXPECT_EQ(runs[1].Colors, (TRunColors{0xFFE9E9E9, 0, 0}));
  EXPECT_EQ(runs[2].Colors, (TRunColors{0xFFB87A38, 0, 0}));
  EXPECT_EQ(runs[4].Colors, (TRunColors{0xFF009B05, 0, fsItalic}));
  EXPECT_EQ(runs[6].Colors, (TRunColors{0xFF111111, 0, 0}));

  // An index naming no element style falls back to the control's colours.
  TStyle orphan;
  orphan.iskeyWord = true;
  orphan.index = 42;
  EXPECT_EQ(Highlighter.RunColors(orphan), (TRunColors{0xFF111111, 0xFF222222, 0}));

  // Without the styler everything is plain.
  options.UseStyler = false;
  Highlighter.SetOptions(options);
  state = {};
  Highlighter.HighlightLine(line, state, runs);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].Colors, (TRunColors{0xFF111111, 0, 0}));
}

TEST_F(HighlighterTest, UrlTokens) {
  THighlightOptions options = PaneOptions();
  options.UrlAware = true;
  Highlighter.SetOptions(options);
  // A URL is not scanned: its "{" opens no comment, here or in the line-start state.
  TFakeLines lines({"see http://x.org/{a} end", "begin"});
  Highlighter.SetLines(&lines);
  EXPECT_EQ(DumpLines(Highlighter, lines.Lines),
            (QStringList{"txt(see) sym( ) url(http://x.org/{a}) sym( ) kw(end)", "kw(begin)"}));
  EXPECT_EQ(Highlighter.GetLineStartState(1).isComment, 0);
  TStyle url;
  url.isURL = true;
  EXPECT_EQ(Highlighter.RunColors(url), (TRunColors{TAlphaColors::Blue, 0, fsUnderline}));
}

// Pieces after a line comment stay comment: an apostrophe there must not open
// a string that runs on into the next line.
TEST_F(HighlighterTest, LineCommentCoversLaterPieces) {
  THighlightOptions options = PaneOptions();
  options.UrlAware = true;
  Highlighter.SetOptions(options);
  Highlighter.SetStyler(Styler("QorFMXMemoPascalStyler1"));
  EXPECT_EQ(DumpLines(Highlighter, {"a // it's", "b"}), (QStringList{"txt(a) sym( ) cmt(// it's)", "txt(b)"}));
}

TEST_F(HighlighterTest, EscapeCharKeepsTheLineStartStringOpen) {
  Highlighter.SetStyler(Styler("QorFMXMemoJavaScriptStyler1"));
  TFakeLines lines({"s = \"a\\\"b", "c\" + d", "e"});
  Highlighter.SetLines(&lines);
  EXPECT_TRUE(Highlighter.GetLineStartState(1).isBracket);
  EXPECT_FALSE(Highlighter.GetLineStartState(2).isBracket);
}

TEST_F(HighlighterTest, TopRowInsideALongComment) {
  QStringList text;
  for (int i = 0; i < 60; ++i) text << "begin x := 1;";
  text[2] = "x { opens";
  text[49] = "end } begin";
  TFakeLines lines(text);
  Highlighter.SetLines(&lines);

  TStyle state = Highlighter.GetLineStartState(29);  // top row 30
  EXPECT_EQ(state.isComment, 1);
  std::vector<THighlightRun> runs;
  for (int row = 29; row < 49; ++row) {
    Highlighter.HighlightLine(row, state, runs);
    ASSERT_EQ(Dump(text[row], runs), "cmt(begin x := 1;)") << row;
    EXPECT_EQ(runs[0].Colors.TextColor, 0xFF009B05u);
  }
  Highlighter.HighlightLine(49, state, runs);
  EXPECT_EQ(Dump(text[49], runs), "cmt(end }) sym( ) kw(begin)");
  Highlighter.HighlightLine(50, state, runs);
  EXPECT_EQ(Dump(text[50], runs), "kw(begin) sym( ) txt(x) sym( := ) num(1) sym(;)");

  // Checkpoints every 20 lines plus the asked line; line 20 starts inside the comment.
  std::vector<int> cached;
  for (const auto& entry : lines.Cache) cached.push_back(entry.first);
  EXPECT_EQ(cached, (std::vector<int>{20, 29}));
  EXPECT_EQ(lines.Cache[20].isComment, 1);
  EXPECT_EQ(lines.Cache[20].ctype, TQorFMXMemoCustomStyler::OwnCommentKind);  // kept with its kind
  EXPECT_EQ(Highlighter.GetLineStartState(55).isComment, 0);
  EXPECT_EQ(Highlighter.GetLineStartState(3).isComment, 1);
}

// An edit lowers the watermark: states cached below the edited line are
// recomputed, those above are reused.
TEST_F(HighlighterTest, EditsInvalidateFromTheChangedLineDown) {
  QStringList text;
  for (int i = 0; i < 1000; ++i) text << QStringLiteral("line %1;").arg(i);
  TFakeLines lines(text);
  Highlighter.SetLines(&lines);
  EXPECT_EQ(Highlighter.GetLineStartState(900).isComment, 0);
  EXPECT_EQ(Highlighter.Watermark(), 901);

  // Typing near the end re-reads only from the checkpoint above the edit.
  lines.Lines[895] = "x { y";
  Highlighter.LinesChanged(895);
  lines.Reads = 0;
  EXPECT_EQ(Highlighter.GetLineStartState(900).isComment, 1);
  EXPECT_LE(lines.Reads, 20);

  // A comment opened at the top reaches every cached state below.
  lines.Lines[0] = "(* top";
  Highlighter.LinesChanged(0);
  EXPECT_EQ(Highlighter.Watermark(), 0);
  EXPECT_EQ(Highlighter.GetLineStartState(900).isComment, 1);
  EXPECT_EQ(Highlighter.GetLineStartState(500).isComment, 1);
  EXPECT_EQ(lines.Cache[500].isComment, 1);
  lines.Lines[0] = "top";
  Highlighter.LinesChanged(0);
  EXPECT_EQ(Highlighter.GetLineStartState(400).isComment, 0);
  EXPECT_EQ(Highlighter.GetLineStartState(896).isComment, 1);  // "{" of line 895 is still open

  // Removed lines take their cached states with them; what moved up is redone.
  lines.Lines[10] = "{";
  Highlighter.LinesChanged(10);
  EXPECT_EQ(Highlighter.GetLineStartState(40).isComment, 1);
  lines.RemoveLines(10, 5);
  Highlighter.LinesChanged(10);
  EXPECT_EQ(Highlighter.GetLineStartState(40).isComment, 0);
  EXPECT_EQ(Highlighter.GetLineStartState(20).isComment, 0);
}

TEST_F(HighlighterTest, StylerChangesDropStates) {
  TFakeLines lines({"x /* a", "b", "c"});
  Highlighter.SetLines(&lines);
  EXPECT_EQ(Highlighter.GetLineStartState(2).isComment, 0);
  Highlighter.SetStyler(Styler("QorFMXMemoCPPStyler"));
  EXPECT_EQ(Highlighter.Watermark(), 0);
  EXPECT_EQ(Highlighter.GetLineStartState(2).isComment, 1);
  // Changing the styler in place is noticed too.
  Styler("QorFMXMemoCPPStyler")->SetMultiCommentLeft("/+");
  EXPECT_EQ(Highlighter.GetLineStartState(2).isComment, 0);
  // So is its destruction: plain text, nothing cached.
  delete Styler("QorFMXMemoCPPStyler");
  EXPECT_EQ(Highlighter.Styler(), nullptr);
  EXPECT_EQ(Highlighter.GetLineStartState(2), TStyle{});
}

TEST_F(HighlighterTest, ColumnWindowKeepsTheState) {
  const QString line = "begin { a } 'b";
  TStyle state;
  std::vector<THighlightRun> runs;
  Highlighter.HighlightLine(line, state, runs, 7, 10);
  EXPECT_EQ(Dump(line, runs), "cmt({ a })");
  EXPECT_TRUE(state.isBracket);
}

// A line far longer than a chunk: the runs of a window of it and the state at
// its end cost O(chunk + window) in columns read and walked, and a comment
// opened in the chunk before the window's (or before the last) is seen.
TEST_F(HighlighterTest, WindowOfAHugeLineIsBounded) {
  const int n = 5000000;
  const int chunk = TMemoHighlighter::LongLineChunk;
  QString huge(n, u'x');
  const int mid = n / 2;
  huge.replace((mid / chunk - 1) * chunk + 10, 2, QStringLiteral("(*"));
  huge.replace(n - chunk - 50, 1, QStringLiteral("{"));
  TFakeLines lines({huge, "begin"});
  Highlighter.SetLines(&lines);
  // The window's chunk and the one before it, the last chunk and the one before it.
  const qint64 bound = 4 * chunk + TMemoHighlighter::StyleLookBack + 200;

  Highlighter.ResetCounters();
  lines.SliceChars = 0;
  TStyle state;
  std::vector<THighlightRun> runs;
  Highlighter.HighlightLine(0, state, runs, mid, mid + 100);
  EXPECT_LE(Highlighter.Counters().Walked + Highlighter.Counters().Styled, bound);
  EXPECT_LE(lines.SliceChars, bound);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(Kind(runs[0].State), "cmt");
  EXPECT_EQ(state.isComment, 1);
  EXPECT_EQ(state.ctype, TQorFMXMemoCustomStyler::OwnCommentKind);  // the "{" near the end

  Highlighter.ResetCounters();
  lines.SliceChars = 0;
  EXPECT_EQ(Highlighter.GetLineStartState(1).isComment, 1);
  EXPECT_LE(Highlighter.Counters().Walked, 2 * chunk);
  EXPECT_LE(lines.SliceChars, 2 * chunk);
}

// The kind of each column in [AFrom, ATo) as the runs give it ("-" where no run covers it).
QStringList KindsAt(const std::vector<THighlightRun>& ARuns, int AFrom, int ATo) {
  QStringList kinds(ATo - AFrom, QStringLiteral("-"));
  for (const THighlightRun& run : ARuns)
    for (int col = std::max(run.Start, AFrom); col < std::min(run.Start + run.Length, ATo); ++col)
      kinds[col - AFrom] = Kind(run.State);
  return kinds;
}

// Colours never depend on the horizontal scroll position: a window of a line
// styles each column as the whole line does, wherever the window starts (in
// the middle of a word or a number, near the look-back's edge).
TEST_F(HighlighterTest, WindowStylesMatchTheWholeLine) {
  const QStringList texts = {
      QStringLiteral("x") + QString(1000, u'1'),
      QString::fromUtf16(u"a := begin123 + 456; { c } 'str' $FF 12.5 x1 (* d *) end;").repeated(30),
      QStringLiteral("x") + QString(300, u'y') + QStringLiteral(" begin ") + QString(600, u'1') + QStringLiteral(" 77"),
  };
  for (const QString& text : texts) {
    TStyle start;
    std::vector<THighlightRun> whole, window;
    Highlighter.HighlightLine(text, start, whole);
    const int n = static_cast<int>(text.size());
    for (int left : {0, 1, 100, 255, 256, 257, 300, 301, 333, 511, 600, 700, 890}) {
      SCOPED_TRACE(testing::Message() << text.left(20).toStdString() << " @" << left);
      TStyle state;
      Highlighter.HighlightLine(text, state, window, left, left + 60);
      const int to = std::min(n, left + 60);
      EXPECT_EQ(KindsAt(window, left, to), KindsAt(whole, left, to));
    }
  }
}

// A word, number or keyword across a chunk boundary of a very long line keeps
// its colour on both sides, wherever the window starts.
TEST_F(HighlighterTest, TokensAcrossAChunkBoundary) {
  const int chunk = TMemoHighlighter::LongLineChunk;
  const struct {
    QString Token;
    QString Kind;
  } cases[] = {{"begin", "kw"}, {"12345", "num"}, {"abc12", "txt"}, {"x" + QString(70, u'1'), "txt"}};
  for (const auto& c : cases) {
    const int at = chunk - 2;
    const QString text = QString(at, u' ') + c.Token + QStringLiteral(" x");
    for (int left : {at - 30, at, at + 1, chunk, chunk + 1}) {
      SCOPED_TRACE(testing::Message() << c.Token.toStdString() << " @" << left);
      TStyle state;
      std::vector<THighlightRun> runs;
      Highlighter.HighlightLine(text, state, runs, left, left + 60);
      const int from = std::max(left, at), to = std::min<int>(left + 60, at + c.Token.size());
      EXPECT_EQ(KindsAt(runs, from, to), QStringList(to - from, c.Kind));
    }
  }
  // A digit run that began before the chunk stays plain after a letter.
  const QString text = QStringLiteral("x") + QString(chunk + 100, u'1');
  TStyle state;
  std::vector<THighlightRun> runs;
  Highlighter.HighlightLine(text, state, runs, chunk - 10, chunk + 50);
  EXPECT_EQ(KindsAt(runs, chunk - 10, chunk + 50), QStringList(60, "txt"));
}

// Strings and comments that each close on the line keep their colours in every
// chunk of a very long line, and the line's end state is plain, wherever the
// chunk boundaries cut them.
TEST_F(HighlighterTest, ClosedStringsAndCommentsAcrossChunks) {
  const int chunk = TMemoHighlighter::LongLineChunk;
  for (const QString& token : {QStringLiteral("'str' "), QStringLiteral("(* c *) "), QStringLiteral("{ b } ")}) {
    QString text;
    while (text.size() < 3 * chunk + 1000) text += token;
    const QString kind = token.startsWith(u'\'') ? QStringLiteral("str") : QStringLiteral("cmt");
    for (int left : {chunk + 7, 2 * chunk + 3, 3 * chunk + 11}) {
      SCOPED_TRACE(testing::Message() << token.toStdString() << " @" << left);
      TStyle state;
      std::vector<THighlightRun> runs;
      Highlighter.HighlightLine(text, state, runs, left, left + 60);
      const int first = (left / token.size() + 1) * token.size();  // a token's start after the left edge
      EXPECT_EQ(KindsAt(runs, first, first + token.size() - 1), QStringList(token.size() - 1, kind));
      EXPECT_NE(KindsAt(runs, first + token.size() - 1, first + token.size()), QStringList{kind});
      EXPECT_EQ(state.isComment, 0);
      EXPECT_FALSE(state.isBracket);
    }
  }
}

// Delimiter tests used to rescan the rest of the line at every character;
// at this length that runs past the test's deadline.
TEST_F(HighlighterTest, LongLinesStayLinear) {
  const int n = 400000;
  TFakeLines lines({QString(n, u'x') + "{", QString(n, u'y') + " (*", QStringLiteral("{") + QString(n, u'z'), "end"});
  Highlighter.SetLines(&lines);
  EXPECT_EQ(Highlighter.GetLineStartState(3).isComment, 1);
  TStyle state;
  std::vector<THighlightRun> runs;
  for (int i = 0; i < 3; ++i) Highlighter.HighlightLine(i, state, runs);
  EXPECT_EQ(state.isComment, 1);
}

// Colours never depend on where painting starts: every line painted from its
// cached line-start state (a fresh highlighter asked for that line alone) gives
// the runs and end state of painting from the top of the document.
TEST_F(HighlighterTest, PaintingFromAnyLineMatchesPaintingFromTheTop) {
  std::mt19937 random(11);
  for (const char* name : {"QorFMXMemoPascalStyler1", "QorFMXMemoCSharpStyler1", "QorFMXMemoJavaScriptStyler1",
                           "QorFMXMemoSQLStyler1", "QorFMXMemoXMLStyler1", "QorFMXMemoCPPStyler"}) {
    TQorFMXMemoCustomStyler* styler = Styler(name);
    const QString alphabet = QStringLiteral("{}(*)/'\"\\<!-> ab");
    for (int round = 0; round < 30; ++round) {
      QStringList text;
      for (int line = 0; line < 30; ++line) {
        QString chars;
        const int length = static_cast<int>(random() % 14);
        for (int i = 0; i < length; ++i) chars += alphabet[static_cast<int>(random() % alphabet.size())];
        text << chars;
      }
      TFakeLines lines(text);
      Highlighter.SetStyler(styler);
      Highlighter.SetLines(&lines);
      TStyle carried;
      std::vector<THighlightRun> fromTop, fromHere;
      for (int line = 0; line < text.size(); ++line) {
        SCOPED_TRACE(QStringLiteral("%1 line %2: %3").arg(name).arg(line).arg(text.join(u'|')).toStdString());
        TMemoHighlighter fresh(&lines);
        fresh.SetOptions(Highlighter.Options());
        fresh.SetStyler(styler);
        TStyle here = fresh.GetLineStartState(line);
        ASSERT_EQ(here, carried);
        Highlighter.HighlightLine(line, carried, fromTop);
        fresh.HighlightLine(line, here, fromHere);
        ASSERT_EQ(Dump(text[line], fromHere), Dump(text[line], fromTop));
        ASSERT_EQ(here, carried);
      }
    }
  }
}
