// Include files: the splice into the lexer's text, positions around spliced text,
// the limits, the file-based handler and the parse entry points with includes.
#include "pascal/IncludeFiles.h"
#include "pascal/ParseToXml.h"
#include "pascal/PasLex.h"
#include "pascal/SimplePasPar.h"
#include "pascal/SyntaxTreeException.h"
#include "Narrow.h"
#include "common/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <map>
#include <string>
#include <vector>

using namespace iw::pascal;
using iw::pascal::test::Narrow;

namespace {

// Files in memory; counts the reads so that tests see what look-ahead costs.
class TMemoryIncludes : public IIncludeHandler {
public:
  explicit TMemoryIncludes(std::map<std::u16string, std::u16string> AFiles)
      : FFiles(std::move(AFiles)) {}
  TIncludeText ReadIncludeFile(const std::u16string& AFileName, const std::string&) override {
    ++Reads;
    auto It = FFiles.find(AFileName);
    if (It == FFiles.end())
      throw EIncludeFileError("Include file not found: " + Narrow(AFileName));
    return {It->second, Narrow(AFileName)};
  }
  int Reads = 0;

private:
  std::map<std::u16string, std::u16string> FFiles;
};

struct TMessage {
  TMessageEventType Typ;
  std::string Text;
  TTokenPoint At;
};

struct TSeen {
  std::string Tokens;   // the non-junk tokens, joined by blanks
  std::string Points;   // "token@line,col" for each of them
  std::vector<TMessage> Messages;
};

// What a grammar would see of AText: conditionals stepped over as the grammar does.
TSeen Read(std::u16string_view AText, std::map<std::u16string, std::u16string> AFiles,
           std::int64_t AIncludeRoom = TpqBasePasLex::CIncludeRoom) {
  TpqPasLex Lex;
  Lex.SetIncludeRoom(AIncludeRoom);
  TSeen Seen;
  auto Step = [](TpqBasePasLex& L) { L.NextNoJunk(); };
  Lex.OnIfDefDirect = Lex.OnIfNDefDirect = Lex.OnElseDirect = Lex.OnEndIfDirect = Step;
  Lex.OnDefineDirect = Lex.OnUnDefDirect = [](TpqBasePasLex& L) { L.Next(); };
  Lex.OnIncludeMessage = [&Seen](TMessageEventType ATyp, const std::u16string& AMsg, int AX,
                                 int AY) { Seen.Messages.push_back({ATyp, Narrow(AMsg), {AX, AY}}); };
  Lex.SetIncludeHandler(std::make_shared<TMemoryIncludes>(std::move(AFiles)));
  Lex.InitDefinesDefinedByCompiler();
  Lex.SetOrigin(AText);
  if (Lex.IsJunk())
    Lex.NextNoJunk();
  while (Lex.TokenID() != ptNull) {
    const std::string Sep = Seen.Tokens.empty() ? "" : " ";
    TTokenPoint P = Lex.PosXY();
    Seen.Tokens += Sep + Narrow(Lex.TokenView());
    Seen.Points += Sep + Narrow(Lex.TokenView()) + "@" + std::to_string(P.Y) + "," +
                   std::to_string(P.X);
    Lex.NextNoJunk();
  }
  return Seen;
}

} // namespace

TEST(IncludeSplice, SplicedTextIsReadInPlaceOfTheDirective) {
  const std::map<std::u16string, std::u16string> Files = {
      {u"x.inc", u"b c"},
      {u"nest.inc", u"b {$I x.inc} e"},
      {u"my file.inc", u"q"},
      {u"defs.inc", u"{$DEFINE FROMINC}"},
      {u"open.inc", u"b {$IFDEF MSWINDOWS} c"},
      {u"comment.inc", u"b { open"},
  };
  struct TCase {
    std::u16string Text;
    std::string Seen;
  };
  const TCase Cases[] = {
      {u"a {$I x.inc} d", "a b c d"},
      {u"a {$include x.inc} d", "a b c d"},
      {u"a (*$I x.inc*) d", "a b c d"},
      {u"a {$I x.inc}{$I x.inc} d", "a b c b c d"},
      {u"a {$I nest.inc} d", "a b b c e d"},
      {u"a {$I 'my file.inc'} d", "a q d"},
      {u"{$I defs.inc}{$IFDEF FROMINC} a {$ENDIF} d", "a d"},
      {u"a {$I open.inc} d {$ENDIF} f", "a b c d f"}, // blocks span the file's end
      {u"a {$I comment.inc} } d", "a b d"},             // so do comments
      {u"{$IFDEF NOPE} {$I missing.inc} {$ENDIF} a", "a"}, // switched-off code includes nothing
      {u"{$I+} a {$I-}", "{$I+} a {$I-}"},                   // switches, not includes
      {u"a {$I x.inc", "a b c"},                             // unterminated directive
  };
  for (const TCase& C : Cases) {
    TSeen Seen = Read(C.Text, Files);
    EXPECT_EQ(Seen.Tokens, C.Seen) << Narrow(C.Text);
    EXPECT_TRUE(Seen.Messages.empty()) << Narrow(C.Text) << ": " << Seen.Messages[0].Text;
  }
}

TEST(IncludeSplice, PositionsInsideAndAfterSplicedText) {
  const std::map<std::u16string, std::u16string> Files = {
      {u"x.inc", u"p\r\nq"}, {u"y.inc", u"r\n\ns"}, {u"n.inc", u"t {$I x.inc} u"}};
  struct TCase {
    std::u16string Text;
    std::string Points;
  };
  const TCase Cases[] = {
      // After the file, lines and columns are those of the text as written.
      {u"a {$I x.inc} b\r\nc", "a@1,1 p@-1,-1 q@-1,-1 b@1,14 c@2,1"},
      {u"a\n{$I x.inc}\n{$I y.inc} b\nc", "a@1,1 p@-1,-1 q@-1,-1 r@-1,-1 s@-1,-1 b@3,12 c@4,1"},
      {u"{$I\r\nx.inc} b\r\nc", "p@-1,-1 q@-1,-1 b@2,8 c@3,1"}, // a directive over two lines
      {u"a {$I n.inc} b", "a@1,1 t@-1,-1 p@-1,-1 q@-1,-1 u@-1,-1 b@1,14"},
      {u"a {$I x.inc} { comment\r\n } b", "a@1,1 p@-1,-1 q@-1,-1 b@2,4"},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(Read(C.Text, Files).Points, C.Points) << Narrow(C.Text);
}

TEST(IncludeSplice, IncludedTextKnowsItsFileAndPlace) {
  TpqPasLex Lex;
  Lex.SetIncludeHandler(std::make_shared<TMemoryIncludes>(std::map<std::u16string, std::u16string>{
      {u"x.inc", u"p\r\n  {$I y.inc}"}, {u"y.inc", u"\n q"}}));
  Lex.SetOrigin(u"a\n {$I x.inc} b");
  EXPECT_EQ(Lex.IncludeDepth(), 0);
  EXPECT_EQ(Lex.SourcePath(), "");
  std::vector<int> Positions{Lex.TokenPos()};
  Lex.NextNoJunk(); // p
  EXPECT_EQ(Narrow(Lex.TokenView()), "p");
  EXPECT_EQ(Lex.IncludeDepth(), 1);
  EXPECT_EQ(Lex.SourcePath(), "x.inc");
  EXPECT_EQ(Lex.SourcePosXY(), (TTokenPoint{1, 1}));
  EXPECT_EQ(Lex.PosXY(), (TTokenPoint{-1, -1}));
  EXPECT_EQ(Lex.MainPosXY(), (TTokenPoint{2, 2}));
  Positions.push_back(Lex.TokenPos());
  Lex.NextNoJunk(); // q, two files deep
  EXPECT_EQ(Narrow(Lex.TokenView()), "q");
  EXPECT_EQ(Lex.IncludeDepth(), 2);
  EXPECT_EQ(Lex.SourcePath(), "y.inc");
  EXPECT_EQ(Lex.SourcePosXY(), (TTokenPoint{2, 2}));
  EXPECT_EQ(Lex.MainPosXY(), (TTokenPoint{2, 2}));
  Positions.push_back(Lex.TokenPos());
  Lex.NextNoJunk(); // b
  EXPECT_EQ(Narrow(Lex.TokenView()), "b");
  EXPECT_EQ(Lex.IncludeDepth(), 0);
  EXPECT_EQ(Lex.PosXY(), (TTokenPoint{13, 2}));
  EXPECT_EQ(Lex.SourcePosXY(), Lex.PosXY());
  Positions.push_back(Lex.TokenPos());
  // Every place of the parse has a position of its own.
  std::sort(Positions.begin(), Positions.end());
  EXPECT_EQ(std::adjacent_find(Positions.begin(), Positions.end()), Positions.end());

  // A new text starts outside any included file, wherever the last one stopped.
  Lex.SetOrigin(u"{$I x.inc}");
  ASSERT_EQ(Lex.IncludeDepth(), 1);
  Lex.SetOrigin(u"z");
  EXPECT_EQ(Narrow(Lex.TokenView()), "z");
  EXPECT_EQ(Lex.IncludeDepth(), 0);
  Lex.NextNoJunk();
  EXPECT_EQ(Lex.TokenID(), ptNull);
}

// Included text is made once per directive and never copies the text around it:
// memory and work follow the text plus what it includes, however many directives.
TEST(IncludeSplice, IncludesCostWhatTheyRead) {
  struct TSampling : TMemoryIncludes {
    using TMemoryIncludes::TMemoryIncludes;
    TIncludeText ReadIncludeFile(const std::u16string& AName, const std::string& APath) override {
      Peak = std::max(Peak, TLexText::LiveCodeUnits());
      return TMemoryIncludes::ReadIncludeFile(AName, APath);
    }
    std::int64_t Peak = 0;
  };
  const std::u16string File = u"const C = 1;";
  std::u16string Text = u"unit U; interface\n";
  for (int I = 0; I < 100; ++I)
    Text += u"{$I c.inc}\n" + std::u16string(2000, u' ') + u"\n";
  Text += u"implementation end.";
  auto Files = std::make_shared<TSampling>(std::map<std::u16string, std::u16string>{{u"c.inc", File}});
  const std::int64_t Before = TLexText::LiveCodeUnits();
  TpqPasLex Lex;
  Lex.SetIncludeHandler(Files);
  Lex.SetOrigin(Text);
  int Consts = 0;
  while (Lex.TokenID() != ptNull) {
    Lex.InitAhead(); // a reader ahead meets each directive first
    Consts += Lex.TokenID() == ptConst;
    Lex.NextNoJunk();
  }
  EXPECT_EQ(Consts, 100);
  EXPECT_EQ(Files->Reads, 100);
  const std::int64_t Included = 100 * static_cast<std::int64_t>(File.size() + 2);
  EXPECT_EQ(Lex.IncludedCodeUnits(), Included);
  const std::int64_t Padding = 101 * TpqBasePasLex::CPadding;
  EXPECT_LE(Files->Peak - Before, static_cast<std::int64_t>(Text.size()) + Included + Padding);
  EXPECT_LE(TLexText::LiveCodeUnits() - Before, static_cast<std::int64_t>(Text.size()) + Included + Padding);

  // No count of directives is too many.
  std::u16string Many;
  for (int I = 0; I < 3000; ++I)
    Many += u"{$I e.inc}";
  TSeen Seen = Read(Many + u" a", {{u"e.inc", u""}});
  EXPECT_EQ(Seen.Tokens, "a");
  EXPECT_TRUE(Seen.Messages.empty());
}

TEST(IncludeSplice, LookAheadAndTrialLexersSeeTheSplicedText) {
  auto Files = std::make_shared<TMemoryIncludes>(
      std::map<std::u16string, std::u16string>{{u"x.inc", u"b c"}});
  TpqPasLex Lex;
  Lex.SetIncludeHandler(Files);
  Lex.SetOrigin(u"a {$I x.inc} d");
  Lex.InitAhead();
  EXPECT_EQ(Narrow(Lex.AheadToken()), "b");
  Lex.AheadNext();
  EXPECT_EQ(Narrow(Lex.AheadToken()), "c");
  TpqBasePasLex Trial;
  Trial.InitFrom(Lex);
  Trial.NextNoJunk();
  EXPECT_EQ(Narrow(Trial.TokenView()), "b");
  EXPECT_EQ(Narrow(Lex.TokenView()), "a"); // the main lexer has not moved
  Lex.NextNoJunk();
  EXPECT_EQ(Narrow(Lex.TokenView()), "b");
  EXPECT_EQ(Lex.PosXY(), (TTokenPoint{-1, -1}));
}

TEST(IncludeSplice, MissingFilesAndDeepNestingAreReportedAndPassedOver) {
  TSeen Missing = Read(u"a\n  {$I gone.inc} b {$I} c", {});
  EXPECT_EQ(Missing.Tokens, "a b c");
  ASSERT_EQ(Missing.Messages.size(), 2u);
  EXPECT_EQ(Missing.Messages[0].Typ, meWarning);
  EXPECT_EQ(Missing.Messages[0].Text, "Include file not found: gone.inc");
  EXPECT_EQ(Missing.Messages[0].At, (TTokenPoint{3, 2}));
  EXPECT_EQ(Missing.Messages[1].Text, "Include file name missing");

  // An include of itself stops 16 files deep, reported at the directive in the text.
  TSeen Self = Read(u"a\n {$I self.inc} z", {{u"self.inc", u"y {$I self.inc}"}});
  EXPECT_EQ(Self.Tokens, "a y y y y y y y y y y y y y y y y z");
  ASSERT_EQ(Self.Messages.size(), 1u);
  EXPECT_EQ(Self.Messages[0].Typ, meError);
  EXPECT_EQ(Self.Messages[0].Text,
            "Include files nested more than 16 deep (an include of itself?): self.inc"
            " in self.inc(1,3)");
  EXPECT_EQ(Self.Messages[0].At, (TTokenPoint{2, 2}));

  // Seventeen files that include the next one: too deep, but none includes itself.
  std::map<std::u16string, std::u16string> Chain;
  for (int I = 0; I < 17; ++I)
    Chain[u"f" + iw::Utf8ToUtf16(std::to_string(I))] =
        u"x {$I f" + iw::Utf8ToUtf16(std::to_string(I + 1)) + u"}";
  TSeen Deep = Read(u"{$I f0}", Chain);
  ASSERT_EQ(Deep.Messages.size(), 1u);
  EXPECT_EQ(Deep.Messages[0].Text, "Include files nested more than 16 deep: f16 in f15(1,3)");

  // Including itself twice would make 2^16 files: they stop at the room for
  // included text (a room of a million code units here; the comment makes 2^16
  // copies larger than it).
  EXPECT_THROW(Read(u"{$I two.inc}",
                    {{u"two.inc", u"x {$I two.inc} {$I two.inc} // some forty code units"}},
                    1024 * 1024),
               EIncludeError);
}

TEST(IncludeSplice, TextBeyondTheRoomRaises) {
  // Included text may take CIncludeRoom code units (64 MiB of text): the file
  // with its closing line break.
  const std::u16string Text = u"a {$I big.inc} b";
  // The data tables real units include: a 2.6 MB Unicode table was refused once.
  EXPECT_EQ(Read(Text, {{u"big.inc", std::u16string(2700000, u' ')}}).Tokens, "a b");
  std::u16string Big(TpqBasePasLex::CIncludeRoom - 2, u' ');
  EXPECT_EQ(Read(Text, {{u"big.inc", Big}}).Tokens, "a b");
  Big += u' ';
  try {
    Read(Text, {{u"big.inc", std::move(Big)}});
    FAIL() << "no EIncludeError";
  } catch (const EIncludeError& E) {
    EXPECT_STREQ(E.what(), "Content size of include file big.inc exceeds buffer limit.");
  }
  // Every directive counts: two halves of the room and a bit fit once, not twice.
  const std::u16string Half(TpqBasePasLex::CIncludeRoom / 2, u' ');
  EXPECT_EQ(Read(u"a {$I half.inc} b", {{u"half.inc", Half}}).Tokens, "a b");
  EXPECT_THROW(Read(u"a {$I half.inc} {$I half.inc} b", {{u"half.inc", Half}}), EIncludeError);
}

TEST(IncludeSplice, FileHandlerLooksBesideTheIncludingFileThenInTheSearchPath) {
  iw::test::TTempFolder Dir;
  const std::string Main = Dir.Write("src/main.pas", "");
  Dir.Write("src/sub/a.inc", "a");
  Dir.Write("src/sub/b.inc", "b");             // beside a.inc, which includes it
  Dir.Write("lib/c.inc", "c");                 // only in the search path
  Dir.Write("src/d.inc", "d-here");            // beside the main file wins
  Dir.Write("lib/d.inc", "d-lib");
  Dir.Write("src/noext.inc", "e");
  Dir.Write("src/latin.inc", "caf\xe9");       // not UTF-8: Windows-1252
  TFileIncludeHandler Handler(Main, {Dir.Path("lib")});
  TIncludeText A = Handler.ReadIncludeFile(u"sub\\a.inc", "");
  EXPECT_EQ(Narrow(A.Text), "a");
  EXPECT_EQ(A.Path, Dir.Path("src/sub/a.inc"));
  EXPECT_EQ(Narrow(Handler.ReadIncludeFile(u"b.inc", A.Path).Text), "b");
  EXPECT_EQ(Narrow(Handler.ReadIncludeFile(u"c.inc", A.Path).Text), "c");
  EXPECT_EQ(Narrow(Handler.ReadIncludeFile(u"d.inc", "").Text), "d-here");
  EXPECT_EQ(Narrow(Handler.ReadIncludeFile(u"noext", "").Text), "e");
  EXPECT_EQ(Handler.ReadIncludeFile(u"latin.inc", "").Text, u"caf\u00e9");
  EXPECT_EQ(Narrow(Handler.ReadIncludeFile(u"%DATE%", "").Text), "'DATE'");
  EXPECT_EQ(Narrow(Handler.ReadIncludeFile(u"sub/a.inc", "").Text), "a");  // read once
  EXPECT_EQ(Handler.ReadFiles(),
            (std::vector<std::string>{A.Path, Dir.Path("src/sub/b.inc"), Dir.Path("lib/c.inc"),
                                      Dir.Path("src/d.inc"), Dir.Path("src/noext.inc"),
                                      Dir.Path("src/latin.inc")}));
  EXPECT_FALSE(Handler.MissedFiles());
  EXPECT_THROW(Handler.ReadIncludeFile(u"b.inc", ""), EIncludeFileError);
  EXPECT_TRUE(Handler.MissedFiles());
  try {
    Handler.ReadIncludeFile(u"none.inc", "");
  } catch (const EIncludeFileError& E) {
    EXPECT_STREQ(E.what(), "Include file not found: none.inc");
  }
}

// On a file system that tells letter case apart, a name as written is tried first,
// then in lower case, then in upper case, as the compiler does there: units written
// for other systems name "LR_Vers.inc" for lr_vers.inc.
TEST(IncludeSplice, FileHandlerTriesTheNameInLowerAndUpperCase) {
  iw::test::TTempFolder Dir;
  const std::string Main = Dir.Write("src/main.pas", "");
  Dir.Write("src/lr_vers.inc", "lower");
  Dir.Write("lib/DEFS.INC", "upper");
  Dir.Write("src/Mixed.inc", "as written");
  Dir.Write("src/mixed.inc", "lower case");
  TFileIncludeHandler Handler(Main, {Dir.Path("lib")});
  EXPECT_EQ(Narrow(Handler.ReadIncludeFile(u"LR_Vers.inc", "").Text), "lower");
  EXPECT_EQ(Narrow(Handler.ReadIncludeFile(u"Defs.inc", "").Text), "upper");
  EXPECT_EQ(Narrow(Handler.ReadIncludeFile(u"Mixed.inc", "").Text), "as written");
  EXPECT_EQ(Narrow(Handler.ReadIncludeFile(u"LR_VERS", "").Text), "lower");
  EXPECT_THROW(Handler.ReadIncludeFile(u"Lr_Vers2.inc", ""), EIncludeFileError);
}

TEST(IncludeSplice, ParseFileToXmlReadsIncludedDeclarations) {
  iw::test::TTempFolder Dir;
  const std::string Main = Dir.Write("u.pas", "unit U;\n"
                                              "interface\n"
                                              "type\n"
                                              "  TFoo = class\n"
                                              "    {$I members.inc}\n"
                                              "  end;\n"
                                              "implementation\n"
                                              "end.\n");
  Dir.Write("members.inc", "FCount: Integer;\nprocedure Run;\n");
  std::string Xml = iw::Utf16ToUtf8(iw::ParseFileToXml(Main, u"MSWINDOWS"));
  EXPECT_NE(Xml.find("<FIELD line=\"-1\" col=\"-1\""), std::string::npos) << Xml;
  EXPECT_NE(Xml.find("value=\"FCount\""), std::string::npos) << Xml;
  EXPECT_NE(Xml.find("Run\""), std::string::npos) << Xml;
  // The type ends at the ";" on line 6 of the unit as written.
  EXPECT_NE(Xml.find("end_line=\"6\" end_col=\"6\" name=\"TFoo\""), std::string::npos) << Xml;
}

// The entry options' include folders: an include not beside the unit is looked for
// in each folder in turn; one found nowhere is a warning naming it, and the unit
// still parses.
TEST(IncludeSplice, ParseFileToXmlSearchesTheIncludeFolders) {
  iw::test::TTempFolder Dir;
  const std::string Main = Dir.Write("src/u.pas", "unit U;\n"
                                                  "interface\n"
                                                  "{$I defs.inc}\n"
                                                  "{$I gone.inc}\n"
                                                  "implementation\n"
                                                  "end.\n");
  Dir.Write("second/defs.inc", "const FromSecond = 2;\n");
  Dir.Write("first/other.inc", "const FromFirst = 1;\n");
  std::vector<std::string> Heard;
  iw::TParseOptions Options;
  Options.IncludeFolders = {Dir.Path("first"), Dir.Path("second")};
  Options.OnMessage = [&](TMessageEventType ATyp, const std::u16string& AMsg, int AX, int AY) {
    if (ATyp == meWarning)
      Heard.push_back(std::to_string(AY) + "," + std::to_string(AX) + ": " + Narrow(AMsg));
  };
  const std::string Xml = iw::Utf16ToUtf8(iw::ParseFileToXml(Main, u"MSWINDOWS", Options));
  EXPECT_NE(Xml.find("value=\"FromSecond\""), std::string::npos) << Xml;
  EXPECT_EQ(Heard, std::vector<std::string>{"4,1: Include file not found: gone.inc"});
  // Without the folders only the unit's own folder is searched.
  Heard.clear();
  Options.IncludeFolders.clear();
  EXPECT_EQ(iw::Utf16ToUtf8(iw::ParseFileToXml(Main, u"MSWINDOWS", Options)).find("FromSecond"),
            std::string::npos);
  EXPECT_EQ(Heard.size(), 2u);
}

TEST(IncludeSplice, BuilderHearsWarningsAndFailsOnlyOnErrors) {
  std::vector<std::string> Heard;
  iw::TParseOptions Options;
  Options.IncludeHandler = std::make_shared<TMemoryIncludes>(
      std::map<std::u16string, std::u16string>{{u"self.inc", u"{$I self.inc}"}});
  Options.OnMessage = [&](TMessageEventType ATyp, const std::u16string& AMsg, int, int) {
    if (ATyp == meWarning)
      Heard.push_back(Narrow(AMsg));
  };
  EXPECT_NO_THROW(iw::ParseTextToXml(u"unit U; {$I gone.inc} interface implementation end.",
                                     u"MSWINDOWS", Options));
  EXPECT_EQ(Heard, std::vector<std::string>{"Include file not found: gone.inc"});
  try {
    iw::ParseTextToXml(u"unit U;\ninterface {$I self.inc} implementation end.", u"MSWINDOWS",
                       Options);
    FAIL() << "no parse error";
  } catch (const iw::ESyntaxTreeException& E) {
    EXPECT_EQ(E.Line(), 2);
    EXPECT_EQ(E.Col(), 11);
  }
}

// An error inside an included file is placed at its directive in the text being
// parsed, and names the file with the error's own line and column there.
TEST(IncludeSplice, ErrorsInsideIncludedFilesNameTheFile) {
  iw::TParseOptions Options;
  Options.IncludeHandler = std::make_shared<TMemoryIncludes>(std::map<std::u16string, std::u16string>{
      {u"bad.inc", u"FCount: Integer;\n  Oops Oops;"},
      {u"outer.inc", u"FOther: Integer;\n{$I bad.inc}"}});
  struct TCase {
    std::u16string Source;
    int Line, Col;
    std::string Message;
  };
  const TCase Cases[] = {
      {u"unit U;\ninterface\ntype\n  T = class\n    {$I bad.inc}\n  end;\nimplementation\nend.", 5, 5,
       "'Colon' expected found 'Oops' in bad.inc(2,8)"},
      {u"unit U;\ninterface\ntype\n  T = class\n  {$I outer.inc}\n  end;\nimplementation\nend.", 5, 3,
       "'Colon' expected found 'Oops' in bad.inc(2,8)"},
  };
  for (const TCase& C : Cases) {
    try {
      iw::ParseTextToXml(C.Source, u"MSWINDOWS", Options);
      ADD_FAILURE() << "no parse error: " << Narrow(C.Source);
    } catch (const iw::ESyntaxTreeException& E) {
      EXPECT_EQ(E.Line(), C.Line) << Narrow(C.Source);
      EXPECT_EQ(E.Col(), C.Col) << Narrow(C.Source);
      EXPECT_EQ(Narrow(E.Message()), C.Message) << Narrow(C.Source);
    }
  }
}

// A bare file name means the current folder, for the includes beside it too.
TEST(IncludeSplice, BareFileNamesFindIncludesInTheCurrentFolder) {
  iw::test::TTempFolder Dir;
  Dir.Write("u.pas", "unit U;\ninterface\n{$I decls.inc}\nimplementation\nend.\n");
  Dir.Write("decls.inc", "const Found = 1;\n");
  struct TCwd {
    std::filesystem::path Saved = std::filesystem::current_path();
    ~TCwd() { std::filesystem::current_path(Saved); }
  } Cwd;
  std::filesystem::current_path(Dir.Path());
  TFileIncludeHandler Handler("u.pas");
  EXPECT_EQ(Narrow(Handler.ReadIncludeFile(u"decls.inc", "").Text), "const Found = 1;\n");
  std::string Xml = iw::Utf16ToUtf8(iw::ParseFileToXml("u.pas", u"MSWINDOWS"));
  EXPECT_NE(Xml.find("value=\"Found\""), std::string::npos) << Xml;
  // Without a name there is no folder of its own.
  EXPECT_THROW(TFileIncludeHandler("").ReadIncludeFile(u"decls.inc", ""), EIncludeFileError);
}

// Devices, pipes and files too large are refused before anything is read from
// them: reading would block, never end, or fill the memory first.
TEST(IncludeSplice, SourcesThatCannotFitAreRefusedUnread) {
  iw::test::TTempFolder Dir;
  const std::string Main = Dir.Write("u.pas", "unit U; interface implementation end.");
  const std::string Pipe = Dir.Path("pipe.inc");
  ASSERT_EQ(::mkfifo(Pipe.c_str(), 0600), 0);
  // A sparse file: reading it would take a gigabyte.
  const std::string Huge = Dir.Write("huge.inc", "");
  std::filesystem::resize_file(Huge, std::uintmax_t{1} << 30);

  for (const std::string& Path : {std::string("/dev/zero"), Pipe, Huge}) {
    EXPECT_THROW(ReadSourceFile(Path), iw::EFileError) << Path;
    EXPECT_EQ(iw::ParseFileToXml(Path, u"MSWINDOWS"), u"") << Path;
  }
  EXPECT_EQ(ReadSourceFile(Main).Text, u"unit U; interface implementation end.");

  TFileIncludeHandler Handler(Main);
  EXPECT_THROW(Handler.ReadIncludeFile(u"pipe.inc", ""), EIncludeFileError);
  try {
    Handler.ReadIncludeFile(u"huge.inc", "");
    ADD_FAILURE() << "no EIncludeError";
  } catch (const EIncludeError& E) {
    EXPECT_STREQ(E.what(), "Content size of include file huge.inc exceeds buffer limit.");
  }
  EXPECT_TRUE(Handler.ReadFiles().empty());
}

// A source reads as any text file decodes: the same text and the same format
// (encoding, mark, line breaks) whatever its encoding and whether it is plain ASCII.
TEST(IncludeSplice, SourcesDecodeAsTextFilesDo) {
  iw::test::TTempFolder Dir;
  const std::string Cases[] = {
      "unit U;\r\ninterface\r\nend.\r\n",
      std::string("a\0b\nc", 5),
      "{ Gr\xC3\xBC\xC3\x9F""e } x\n",
      "\xEF\xBB\xBFunit \xC3\x84;",
      "\xEF\xBB\xBFplain",
      "caf\xE9 'x'",
      std::string("\xFF\xFEu\0n\0", 6),
      "",
  };
  int N = 0;
  for (const std::string& Bytes : Cases) {
    const std::string Path = Dir.Write("s" + std::to_string(N++) + ".pas", Bytes);
    const iw::TDecodedText Expected = iw::DecodeText(Bytes);
    const iw::TDecodedText Read = ReadSourceFile(Path);
    EXPECT_EQ(Read.Text, Expected.Text) << Path;
    EXPECT_TRUE(Read.Format == Expected.Format) << Path;
  }
}
