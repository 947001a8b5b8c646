// Lexer tables: text -> tokens (kind, position, text), messages, directives.
#include "pascal/PasLex.h"
#include "Narrow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace iw::pascal;
using iw::pascal::test::Narrow;

namespace {

// "Kind@line:col'text'" per token, junk included, up to ptNull.
std::string Dump(std::u16string_view AText, std::vector<std::string>* AMessages = nullptr,
                 bool AAsm = false, bool ANoJunk = false) {
  // Each call builds a fresh lexer, so no define, mode or comment state carries over from an
  // earlier row.
  TpqPasLex Lex;
  // Loads the compiler's predefined symbols, so every row reads against the same starting set.
  Lex.InitDefinesDefinedByCompiler();
  if (AMessages)
    Lex.OnMessage = [&](TMessageEventType, const std::u16string& M, int X, int Y) {
      AMessages->push_back(Narrow(M) + "@" + std::to_string(Y) + ":" + std::to_string(X));
    };
  // In asm mode double-quoted text lexes as StringDQConst, with a backslash keeping a quote inside
  // it.
  Lex.SetAsmCode(AAsm);
  // SetOrigin already leaves the lexer on the first token, so the loop reads the current token
  // before calling Next.
  Lex.SetOrigin(AText);
  std::string R;
  // The guard stops the loop after 1000 passes, so a lexer that stopped advancing ends the dump
  // rather than spinning.
  for (int Guard = 0; Guard < 1000; ++Guard) {
    // ptNull is let through even when junk is skipped, so the end is still written and ends the
    // loop.
    if (ANoJunk && Lex.IsJunk() && Lex.TokenID() != ptNull) {
      Lex.NextNoJunk();
      continue;
    }
    // The position is read before Next, so it is where the current token starts, 1-based.
    auto P = Lex.PosXY();
    if (!R.empty())
      R += ' ';
    // Writes kind and place, e.g. "Assign@1:2" for ":=" in "a:=b;".
    R += Narrow(TokenName(Lex.TokenID())) + "@" + std::to_string(P.Y) + ":" +
         std::to_string(P.X);
    // The lexer keeps returning Null at the end of the text, so without this break every dump
    // would run to the guard.
    if (Lex.TokenID() == ptNull)
      break;
    R += "'" + Narrow(Lex.TokenView()) + "'";
    // An extended kind is appended only when there is one, e.g. "Integer" gives
    // "Identifier@1:1'Integer'/Integer".
    if (Lex.ExID() != ptUnknown)
      R += "/" + Narrow(TokenName(Lex.ExID()));
    Lex.Next();
  }
  return R;
}

// One table row: source text and the exact Dump string expected for it.
struct TLexCase {
  std::u16string Text;
  std::string Tokens;
};

} // namespace

// Names drop the "pt" prefix of token kinds, while ParseErrorName returns the "vch" names
// unchanged.
TEST(TokenKind, NamesAndErrors) {
  EXPECT_EQ(TokenName(ptRoundOpen), u"RoundOpen");
  EXPECT_EQ(TokenName(ptNull), u"Null");
  EXPECT_EQ(TokenName(ptSemiColon), u"SemiColon");
  EXPECT_EQ(TokenName(ptStringConst), u"StringConst");
  EXPECT_EQ(ParseErrorName(InvalidForStatement), u"InvalidForStatement");
  EXPECT_EQ(ParseErrorName(vchInvalidClass), u"vchInvalidClass");
  EXPECT_EQ(ParseErrorName(vchInvalidIncludeFile), u"vchInvalidIncludeFile");
}

// Rows record what the lexer produces, not Pascal's grammar. For example "1.5e-3" lexes as Float
// '1.5e', Minus, IntegerConst '3'. Each of CR, LF and CRLF moves to the next line at column 1.
TEST(PasLex, TokenTable) {
  const TLexCase Cases[] = {
      {u"", "Null@1:1"},
      {u"BEGIN begin Begin", "Begin@1:1'BEGIN' Space@1:6' ' Begin@1:7'begin' Space@1:12' ' "
                             "Begin@1:13'Begin' Null@1:18"},
      {u"Integer INTEGER", "Identifier@1:1'Integer'/Integer Space@1:8' ' "
                           "Identifier@1:9'INTEGER'/Integer Null@1:16"},
      {u"Inline", "Inline@1:1'Inline'/Inline Null@1:7"},
      {u"_ Begin_ Ends", "Identifier@1:1'_' Space@1:2' ' Identifier@1:3'Begin_' Space@1:9' ' "
                         "Identifier@1:10'Ends' Null@1:14"},
      {u"Int32 Int64 Real48 Real12", "Identifier@1:1'Int32' Space@1:6' ' "
                                     "Identifier@1:7'Int64'/Int64 Space@1:12' ' "
                                     "Identifier@1:13'Real48'/Real48 Space@1:19' ' "
                                     "Identifier@1:20'Real12' Null@1:26"},
      {u"caf\u00e9 \u00e9nd", "Identifier@1:1'caf?' Space@1:5' ' Identifier@1:6'?nd' Null@1:9"},
      {u"a:=b;", "Identifier@1:1'a' Assign@1:2':=' Identifier@1:4'b' SemiColon@1:5';' Null@1:6"},
      {u"x := 1..10", "Identifier@1:1'x' Space@1:2' ' Assign@1:3':=' Space@1:5' ' "
                      "IntegerConst@1:6'1' DotDot@1:7'..' IntegerConst@1:9'10' Null@1:11"},
      {u"3.14 $FF 1e5 1.5e-3", "Float@1:1'3.14' Space@1:5' ' IntegerConst@1:6'$FF' Space@1:9' ' "
                               "IntegerConst@1:10'1e5' Space@1:13' ' Float@1:14'1.5e' "
                               "Minus@1:18'-' IntegerConst@1:19'3' Null@1:20"},
      {u"%0101 %1 %2 % %x", "IntegerConst@1:1'%0101' Space@1:6' ' IntegerConst@1:7'%1' Space@1:9' ' "
                            "Symbol@1:10'%' IntegerConst@1:11'2' Space@1:12' ' Symbol@1:13'%' "
                            "Space@1:14' ' Symbol@1:15'%' Identifier@1:16'x' Null@1:17"},
      {u"#13#10#$0A", "AsciiChar@1:1'#13' AsciiChar@1:4'#10' AsciiChar@1:7'#$0A' Null@1:11"},
      {u"'it''s' 'a' ''", "StringConst@1:1''it''s'' Space@1:8' ' AsciiChar@1:9''a'' "
                          "Space@1:12' ' StringConst@1:13'''' Null@1:15"},
      {u"{ a\r\nb } c", "BorComment@1:1'{ a\r\nb }' Space@2:4' ' Identifier@2:5'c' Null@2:6"},
      {u"(* x *)// y\n", "AnsiComment@1:1'(* x *)' SlashesComment@1:8'// y' CRLF@1:12'\n' "
                         "Null@2:1"},
      {u"a\r\rb\n\rc", "Identifier@1:1'a' CRLF@1:2'\r' CRLF@2:1'\r' Identifier@3:1'b' "
                       "CRLF@3:2'\n' CRLF@4:1'\r' Identifier@5:1'c' Null@5:2"},
      {u"\tx", "Space@1:1'\t' Identifier@1:2'x' Null@1:3"},
      {u"&begin &1", "Identifier@1:1'&begin' Space@1:7' ' Identifier@1:8'&1' Null@1:10"},
      {u"(. .) (x) ^M ^Mx p^", "SquareOpen@1:1'(.' Space@1:3' ' SquareClose@1:4'.)' Space@1:6' ' "
                               "RoundOpen@1:7'(' Identifier@1:8'x' RoundClose@1:9')' Space@1:10' ' "
                               "AsciiChar@1:11'^M' Space@1:13' ' PointerSymbol@1:14'^' "
                               "Identifier@1:15'Mx' Space@1:17' ' Identifier@1:18'p' "
                               "PointerSymbol@1:19'^' Null@1:20"},
      {u"<= <> < >= > @@ @ \" !", "LowerEqual@1:1'<=' Space@1:3' ' NotEqual@1:4'<>' Space@1:6' ' "
                                 "Lower@1:7'<' Space@1:8' ' GreaterEqual@1:9'>=' Space@1:11' ' "
                                 "Greater@1:12'>' Space@1:13' ' DoubleAddressOp@1:14'@@' "
                                 "Space@1:16' ' AddressOp@1:17'@' Space@1:18' ' Symbol@1:19'\"' "
                                 "Space@1:20' ' Symbol@1:21'!' Null@1:22"},
  };
  // The source text is streamed on failure so the failing row can be found.
  for (const TLexCase& C : Cases)
    EXPECT_EQ(Dump(C.Text), C.Tokens) << Narrow(C.Text);
}

TEST(PasLex, MessagesAndStrayCharacters) {
  struct TCase {
    std::u16string Text;
    std::string Tokens;
    std::vector<std::string> Messages;
  };
  // Each row lists the messages expected in order; an empty list means the text must lex silently.
  const TCase Cases[] = {
      {u"x 'abc\ny", "Identifier@1:1'x' Space@1:2' ' StringConst@1:3''abc' CRLF@1:7'\n' "
                     "Identifier@2:1'y' Null@2:2",
       {"Unterminated string@1:3"}},
      {u"}", "Error@1:1'}' Null@1:2", {"Illegal character@1:1"}},
      {u"(* x", "AnsiComment@1:1'(* x' Null@1:5", {"Unexpected file end@1:5"}},
      {u"a|b", "Identifier@1:1'a' Unknown@1:2'|' Identifier@1:3'b' Null@1:4",
       {"Unknown Character@1:2"}},
      // No-break space, en dash, BOM and both halves of a surrogate pair are one
      // unknown code unit each: the lexer never stalls on them.
      {std::u16string(u"a\u00a0\u2013\ufeffb") + u"\U0001F600",
       "Identifier@1:1'a' Unknown@1:2'?' Unknown@1:3'?' Unknown@1:4'?' Identifier@1:5'b' "
       "Unknown@1:6'?' Unknown@1:7'?' Null@1:8",
       {"Unknown Character@1:2", "Unknown Character@1:3", "Unknown Character@1:4",
        "Unknown Character@1:6", "Unknown Character@1:7"}},
      // A NUL inside the text is a blank between tokens, as the compiler reads it, and
      // an ordinary character in a string or a comment; only the end of the text ends it.
      {std::u16string(u"a\0b\0\0'x\0y'{\0}", 13),
       "Identifier@1:1'a' Space@1:2'\\0' Identifier@1:3'b' Space@1:4'\\0\\0' "
       "StringConst@1:6''x\\0y'' BorComment@1:11'{\\0}' Null@1:14",
       {}},
  };
  // A fresh vector per row keeps one row's messages out of the next row's comparison.
  for (const TCase& C : Cases) {
    std::vector<std::string> Messages;
    std::string Tokens = Dump(C.Text, &Messages);
    EXPECT_EQ(Tokens, C.Tokens) << Narrow(C.Text);
    EXPECT_EQ(Messages, C.Messages) << Narrow(C.Text);
  }
}

TEST(PasLex, AsmDoubleQuotedStrings) {
  // An unterminated double-quoted string runs to the end of the text, here '"x' ending at column
  // 10.
  EXPECT_EQ(Dump(u"\"a\\\"b\" \"x", nullptr, true),
            "StringDQConst@1:1'\"a\\\"b\"' Space@1:7' ' StringDQConst@1:8'\"x' Null@1:10");
}

TEST(PasLex, LongIdentifierHashStaysInRange) {
  // One identifier 100000 units long and one of 5000 non-ASCII units; only the first 14
  // characters, kind and start, are checked.
  std::u16string Long(100000, u'z');
  EXPECT_EQ(Dump(Long).substr(0, 14), "Identifier@1:1");
  std::u16string Wide(5000, u'\u00e9');
  EXPECT_EQ(Dump(Wide).substr(0, 14), "Identifier@1:1");
}

TEST(PasLex, EndOfTextRepeatsNull) {
  TpqPasLex Lex;
  // Before any text is given, the position is (-1,-1).
  EXPECT_EQ(Lex.PosXY(), (TTokenPoint{-1, -1})); // no text yet
  Lex.SetOrigin(u"x");
  Lex.Next();
  EXPECT_EQ(Lex.TokenID(), ptNull);
  int Run = Lex.RunPos();
  Lex.Next();
  EXPECT_EQ(Lex.TokenID(), ptNull);
  // Calling Next again at the end of the text leaves the run position where it was.
  EXPECT_EQ(Lex.RunPos(), Run);
}

TEST(PasLex, LookAheadLeavesMainLexerAlone) {
  TpqPasLex Lex;
  Lex.SetOrigin(u"a { c } (* d *) := b");
  // The look-ahead starts after the current token and skips both comments, so it lands on ":="
  // while the main lexer stays on "a".
  Lex.InitAhead();
  EXPECT_EQ(Lex.AheadTokenID(), ptAssign);
  Lex.AheadNext();
  EXPECT_EQ(Lex.AheadToken(), u"b");
  EXPECT_EQ(Lex.TokenID(), ptIdentifier);
  EXPECT_EQ(Lex.Token(), u"a");
  Lex.NextNoJunk();
  EXPECT_EQ(Lex.TokenID(), ptAssign);
}

TEST(PasLex, CharAheadAndFirstInLine) {
  TpqPasLex Lex;
  Lex.SetOrigin(u"a  \r\n  b");
  // CharAhead skips blanks and the line break to the next character, here 'b', without moving the
  // lexer.
  EXPECT_EQ(Lex.CharAhead(), u'b');
  EXPECT_TRUE(Lex.FirstInLine());
  Lex.NextNoJunk();
  EXPECT_EQ(Lex.Token(), u"b");
  EXPECT_TRUE(Lex.FirstInLine());
  Lex.SetOrigin(u"a b");
  Lex.NextNoJunk();
  // "b" follows "a" on the same line, so it is not first in its line.
  EXPECT_FALSE(Lex.FirstInLine());
}

TEST(PasLex, LineByLineKeepsCommentState) {
  TpqPasLex Lex;
  // SetLine feeds text one line at a time. The brace left open at the line's end leaves the lexer
  // in csBor.
  Lex.SetLine(u"x { open");
  Lex.Next();
  Lex.Next();
  EXPECT_EQ(Lex.TokenID(), ptBorComment);
  EXPECT_EQ(Lex.CommentState(), csBor);
  // The next line resumes inside the comment: "still }" closes it as a BorComment and the state
  // returns to csNo.
  Lex.SetLine(u"still } y");
  EXPECT_EQ(Lex.TokenID(), ptBorComment);
  EXPECT_EQ(Lex.Token(), u"still }");
  EXPECT_EQ(Lex.CommentState(), csNo);
}
