// The script engine over a stand-in editor: a table of scripts with their input
// text and the expected text or error, the host bindings, and the budgets that
// stop a loop that never ends.
#include "script/ScriptEngine.h"

#include <gtest/gtest.h>

#include <string>

using namespace iw;

namespace {

std::string Narrow(const std::u16string& AText) { return std::string(AText.begin(), AText.end()); }
std::u16string Widen(const std::string& AText) { return std::u16string(AText.begin(), AText.end()); }

// An editor stand-in: Memo1.Lines.Text reads and writes Text.
struct TFakeMemo {
  std::u16string Text;
};

struct TResult {
  std::string Text;   // the editor's text after the run
  std::string Error;  // the compile errors (joined by " | ") or the run-time error
};

TResult RunScript(const std::string& AScript, const std::string& AInput,
                  const std::function<void(TScriptEngine&)>& ATune = nullptr) {
  TFakeMemo memo{Widen(AInput)};
  TScriptEngine engine;
  TScriptValue memoVariable = TScriptObject{u"TQorFMXMemo", &memo};
  TScriptValue memoText;
  engine.AddModule(u"1");
  engine.RegisterClassType(u"TStrings", {{u"Text", u"string",
                                          [](void* A) -> TScriptValue { return static_cast<TFakeMemo*>(A)->Text; },
                                          [](void* A, const TScriptValue& V) {
                                            static_cast<TFakeMemo*>(A)->Text = std::get<std::u16string>(V);
                                          }}});
  engine.RegisterClassType(u"TQorFMXMemo",
                           {{u"Lines", u"TStrings", [](void* A) -> TScriptValue { return TScriptObject{u"TStrings", A}; },
                             nullptr}});
  engine.RegisterVariable(u"Memo1", u"TQorFMXMemo", &memoVariable);
  engine.RegisterVariable(u"MemoText", u"string", &memoText);
  engine.RegisterFunction(u"function UpperCase(const S: string): string;", [](const std::vector<TScriptValue>& A) {
    std::u16string s = std::get<std::u16string>(A[0]);
    for (char16_t& c : s) c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    return TScriptValue(s);
  });
  engine.RegisterFunction(u"function GetMemoText(Memo: TQorFMXMemo): string;", [](const std::vector<TScriptValue>& A) {
    return TScriptValue(static_cast<TFakeMemo*>(std::get<TScriptObject>(A[0]).Instance)->Text);
  });
  engine.RegisterFunction(u"function IntToStr(Value: Integer): string;", [](const std::vector<TScriptValue>& A) {
    return TScriptValue(Widen(std::to_string(std::get<int64_t>(A[0]))));
  });
  engine.RegisterFunction(u"function Fail(const Why: string): Boolean;",
                          [](const std::vector<TScriptValue>& A) -> TScriptValue {
                            throw std::runtime_error(Narrow(std::get<std::u16string>(A[0])));
                          });
  if (ATune) ATune(engine);
  size_t start = 0;
  for (size_t end; (end = AScript.find('\n', start)) != std::string::npos; start = end + 1) {
    engine.AddCode(u"1", Widen(AScript.substr(start, end - start)));
  }
  engine.AddCode(u"1", Widen(AScript.substr(start)));
  TResult result;
  if (!engine.Compile()) {
    for (const std::string& error : engine.Errors()) result.Error += (result.Error.empty() ? "" : " | ") + error;
  } else {
    try {
      engine.Run();
    } catch (const EScriptError& e) {
      result.Error = e.what();
    }
  }
  result.Text = Narrow(memo.Text);
  return result;
}

}  // namespace

// Each row: a script, the editor's text before, and the text after or a piece of
// the error (the text then stays as it was unless the row says otherwise).
TEST(ScriptEngine, Table) {
  const struct {
    const char* Script;
    const char* Input;
    const char* Output;
    const char* Error;
  } rows[] = {
      // The runner's own script.
      {"begin\n  MemoText := GetMemoText(Memo1);\n  Memo1.Lines.Text := UpperCase(MemoText);\nend.",
       "unit a;\r\nbegin end.\r\n", "UNIT A;\r\nBEGIN END.\r\n", ""},
      {"BEGIN memo1.LINES.text := uppercase(getmemotext(MEMO1)) END.", "x", "X", ""},
      {"{ comment } begin (* another *) // and one more\n Memo1.Lines.Text := 'it''s' + #13#10 + 'ok'#33; end.", "",
       "it's\r\nok!", ""},
      {"var i: Integer; s: string;\nbegin\n  s := '';\n  for i := 1 to 3 do s := s + IntToStr(i);\n"
       "  for i := 3 downto 1 do s := s + IntToStr(i);\n  for i := 2 to 1 do s := s + 'never';\n"
       "  Memo1.Lines.Text := s\nend.",
       "", "123321", ""},
      {"var i, n: Integer;\nbegin i := 0; n := 0;\n  while i < 10 do begin i := i + 1; if i mod 2 = 0 then n := n + i end;\n"
       "  repeat n := n - 1 until n <= 28;\n  Memo1.Lines.Text := IntToStr(n) + ',' + IntToStr(-7 div 2) + ',' + "
       "IntToStr(-7 mod 2) + ',' + IntToStr(6 and 3) + ',' + IntToStr($ff xor 1)\nend.",
       "", "28,-3,-1,2,254", ""},
      {"var b: Boolean;\nbegin\n  b := not (1 > 2) and ('abc' < 'abd') and (True <> False);\n"
       "  if b then Memo1.Lines.Text := 'yes' else Memo1.Lines.Text := 'no';\n"
       "  if (1 = 2) and (1 div 0 = 0) then Memo1.Lines.Text := 'no';\n"
       "  if (1 = 1) or (1 div 0 = 0) then Memo1.Lines.Text := Memo1.Lines.Text + '!'\nend.",
       "", "yes!", ""},
      {"begin ; ; end.", "same", "same", ""},
      {"begin Memo1.Lines.Text := 'a' 'b' end.", "t", "t", "\";\" expected"},
      // Compile errors: where and why; nothing runs.
      {"begin\n  Memo1.Lines.Text := Foo;\nend.", "t", "t", "[1] line 2, column 23: Undeclared identifier: \"Foo\""},
      {"begin Memo1.Lines.Text := 1 end.", "t", "t", "Incompatible types: \"string\" and \"Integer\""},
      {"begin Memo1.Lines := Memo1.Lines end.", "t", "t", "read-only property \"Lines\""},
      {"begin Memo1.Lines.Count := 1 end.", "t", "t", "\"TStrings\" has no property \"Count\""},
      {"begin MemoText := UpperCase() end.", "t", "t", "\"UpperCase\" takes 1 argument(s), 0 given"},
      {"begin if 1 then end.", "t", "t", "Boolean expression expected"},
      {"begin MemoText := 'a' - 'b' end.", "t", "t", "Operator not applicable"},
      {"begin Memo1.Lines.Text := 'x' end", "t", "t", "\".\" expected but end of text found"},
      {"begin Memo1.Lines.Text := 'x' end. begin", "t", "t", "Text after the final \"end.\""},
      {"begin Memo1.Lines.Text := 'x' Memo1.Lines.Text := 'y' end.", "t", "t", "\";\" expected"},
      {"var x: TForm; begin end.", "t", "t", "Unknown type \"TForm\""},
      {"var Memo1: Integer; begin end.", "t", "t", "Identifier redeclared: \"Memo1\""},
      {"begin MemoText := 'open end.", "t", "t", ""},
      {"begin MemoText := 99999999999999999999 end.", "t", "t", "Number too large"},
      {"begin GetMemoText end.", "t", "t", "takes 1 argument(s), 0 given"},
      {"begin MemoText end.", "t", "t", "\":=\" expected"},
      // Run-time errors: the text stays as the script left it.
      {"var i: Integer; begin i := 0; Memo1.Lines.Text := IntToStr(1 div i) end.", "t", "t",
       "[1] line 1, column 62: Division by zero"},
      {"var i: Integer; begin i := $7FFFFFFFFFFFFFFF; i := i + 1 end.", "t", "t", "Integer overflow"},
      {"var m: TQorFMXMemo; begin m.Lines.Text := 'x' end.", "t", "t", "nil object"},
      {"begin Memo1.Lines.Text := 'half'; Fail('the host said no') end.", "t", "half", "the host said no"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Script);
    const TResult result = RunScript(row.Script, row.Input);
    EXPECT_EQ(result.Text, row.Output);
    if (*row.Error) {
      EXPECT_NE(result.Error.find(row.Error), std::string::npos) << result.Error;
    } else if (std::string(row.Script).find("open end") != std::string::npos) {
      EXPECT_FALSE(result.Error.empty());  // an unterminated string is some error
    } else {
      EXPECT_EQ(result.Error, "");
    }
  }
}

TEST(ScriptEngine, EveryCompileErrorOfEveryModuleIsReported) {
  TScriptEngine engine;
  engine.AddModule(u"1");
  engine.AddModule(u"2");
  engine.AddCode(u"1", u"begin x := 1 end.");
  engine.AddCode(u"2", u"begin");
  EXPECT_FALSE(engine.Compile());
  ASSERT_EQ(engine.Errors().size(), 2u);
  EXPECT_EQ(engine.Errors()[0].rfind("[1] line 1, column 7: Undeclared identifier", 0), 0u) << engine.Errors()[0];
  EXPECT_EQ(engine.Errors()[1].rfind("[2] line 2", 0), 0u) << engine.Errors()[1];
  EXPECT_THROW(engine.Run(), EScriptError);
  EXPECT_THROW(engine.AddCode(u"3", u"begin end."), EScriptError);
  EXPECT_THROW(engine.RegisterFunction(u"procedure P;", nullptr), EScriptError);
  EXPECT_THROW(engine.RegisterFunction(u"function F(A: TNoSuch): string;", nullptr), EScriptError);
  engine.Reset();
  EXPECT_FALSE(engine.Compile());  // no module
}

// Deep nesting is refused at compile time instead of running off the stack.
TEST(ScriptEngine, DeepNestingFailsCleanly) {
  const std::string open(5000, '(');
  const std::string close(5000, ')');
  EXPECT_NE(RunScript("begin MemoText := " + open + "'a'" + close + " end.", "").Error.find("Nesting too deep"),
            std::string::npos);
  std::string ifs;
  for (int i = 0; i < 5000; ++i) ifs += "if True then ";
  EXPECT_NE(RunScript("begin " + ifs + " MemoText := 'a' end.", "").Error.find("Nesting too deep"), std::string::npos);
}

// A loop that never ends is stopped by the step budget, or by the clock when the
// steps allow more; so is a string that doubles without end. The clock is driven by
// the test: each reading advances it by a millisecond.
TEST(ScriptEngine, BudgetsStopRunawayScripts) {
  const TResult steps = RunScript("begin Memo1.Lines.Text := 'changed'; while True do ; end.", "t",
                                  [](TScriptEngine& E) { E.MaxSteps = 100000; });
  EXPECT_NE(steps.Error.find("stopped after 100000 steps"), std::string::npos) << steps.Error;
  EXPECT_EQ(steps.Text, "changed");
  int64_t now = 0;
  int readings = 0;
  const TResult clock = RunScript("begin repeat until False end.", "t", [&](TScriptEngine& E) {
    E.MaxSteps = INT64_MAX;
    E.MaxMilliseconds = 100;
    E.Clock = [&] { return ++readings, now++; };
  });
  EXPECT_NE(clock.Error.find("more than 100 ms"), std::string::npos) << clock.Error;
  EXPECT_EQ(readings, 102) << "read at the start, then every 1,024 steps until 101 ms have passed";
  const TResult forever = RunScript("var i: Integer; begin for i := 0 to $7FFFFFFFFFFFFFFF do ; end.", "t",
                                    [](TScriptEngine& E) { E.MaxSteps = 1000; });
  EXPECT_NE(forever.Error.find("steps"), std::string::npos);
  const TResult doubling = RunScript("begin MemoText := 'x'; while True do MemoText := MemoText + MemoText end.", "t",
                                     [](TScriptEngine& E) { E.MaxStringLength = 1 << 20; });
  EXPECT_NE(doubling.Error.find("String too long"), std::string::npos) << doubling.Error;
}

// The default budgets end a runaway loop: the clock, read as the loop runs, stops it
// once DefaultMaxMilliseconds have passed on it.
TEST(ScriptEngine, DefaultBudgetEndsARunawayLoop) {
  int64_t now = 0;
  const TResult result = RunScript("begin while True do MemoText := MemoText end.", "t",
                                   [&](TScriptEngine& E) { E.Clock = [&] { return now += 10; }; });
  EXPECT_NE(result.Error.find("more than 5000 ms"), std::string::npos) << result.Error;
  EXPECT_EQ(TScriptEngine().MaxSteps, TScriptEngine::DefaultMaxSteps);
  EXPECT_EQ(TScriptEngine().MaxStringBytes, int64_t{1} << 30);
}

// Hostile scripts: each fails with a clear error, within work the engine bounds
// (steps, bytes of text, nesting, operands of one run), or runs as it should at the
// limit. Host calls are counted through Tick; the clock only moves when a row moves it.
TEST(ScriptEngine, HostileScripts) {
  auto run = [](const std::string& AOperand, const char* AOperator, int ACount) {
    std::string text = AOperand;
    for (int i = 1; i < ACount; ++i) text += AOperator + AOperand;
    return text;
  };
  std::string properties = "Node";
  for (int i = 0; i < 5000; ++i) properties += ".Next";
  struct TNode {
    TNode* Next = this;
  } node;
  const struct {
    const char* Case;
    std::string Script;
    const char* Input;
    const char* Output;  // the editor's text after the run
    const char* Error;   // a piece of the error; empty: runs cleanly
    int64_t MaxTicks;    // Tick calls at most; -1: not counted
    std::function<void(TScriptEngine&)> Tune;
  } rows[] = {
      {"60,000 additions", "begin MemoText := IntToStr(" + run("1", "+", 60'000) + ") end.", "t", "t",
       "Expression too long (more than 10000 operands)", -1, nullptr},
      {"60,000 joined strings", "begin MemoText := " + run("'a'", "+", 60'000) + " end.", "t", "t",
       "Expression too long", -1, nullptr},
      {"60,000 products", "begin MemoText := IntToStr(" + run("1", "*", 60'000) + ") end.", "t", "t",
       "Expression too long", -1, nullptr},
      {"60,000 Boolean terms", "begin if " + run("True", " and ", 60'000) + " then end.", "t", "t",
       "Expression too long", -1, nullptr},
      {"10,000 additions, the limit", "begin Memo1.Lines.Text := IntToStr(" + run("1", "+", 10'000) + ") end.", "t",
       "10000", "", -1, nullptr},
      {"mixed levels", "begin Memo1.Lines.Text := IntToStr(" + run("2*3", "-", 5'000) + " + 1) end.", "t", "-29987",
       "", -1, nullptr},
      {"short-circuit in a run", "begin if False and Fail('and') or True or Fail('or') xor False then "
       "Memo1.Lines.Text := 'ok' end.", "t", "ok", "", -1, nullptr},
      {"5,000 nots", "begin if " + run("not", " ", 5000) + " True then end.",
       "t", "t", "Nesting too deep", -1, nullptr},
      {"5,000 properties", "begin if " + properties + " = Node then end.", "t", "t", "Nesting too deep", -1,
       [&](TScriptEngine& E) {
         E.RegisterClassType(u"TNode", {{u"Next", u"TNode",
                                          [](void* A) -> TScriptValue { return TScriptObject{u"TNode", A}; },
                                          nullptr}});
         static TScriptValue variable;
         variable = TScriptObject{u"TNode", &node};
         E.RegisterVariable(u"Node", u"TNode", &variable);
       }},
      // The text written into the editor doubles: the text budget ends it long before
      // the length cap; the editor never holds more than the budget allows.
      {"a doubling text in the editor",
       "begin while True do begin Tick(); Memo1.Lines.Text := Memo1.Lines.Text + Memo1.Lines.Text end end.", "ab",
       nullptr, "bytes of text", 20, [](TScriptEngine& E) { E.MaxStringBytes = 1 << 20; }},
      // Copying a string costs its bytes, though nothing grows.
      {"copying a long string", "var s, t: string; begin s := 'x'; while Length(s) < 65536 do s := s + s; "
       "while True do begin Tick(); t := s end end.", "t", "t", "bytes of text", 40,
       [](TScriptEngine& E) { E.MaxStringBytes = 4 << 20; }},
      {"comparing long strings", "var s: string; begin s := 'x'; while Length(s) < 65536 do s := s + s; "
       "while s = s do Tick() end.", "t", "t", "bytes of text", 40,
       [](TScriptEngine& E) { E.MaxStringBytes = 8 << 20; }},
      // Every operator is a step: a long run in a loop spends the step budget.
      {"a long run in a loop", "var i: Integer; begin while True do begin Tick(); i := " + run("1", "+", 1000) +
       " end end.", "t", "t", "stopped after 10000 steps", 10, [](TScriptEngine& E) { E.MaxSteps = 10'000; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Case);
    int64_t ticks = 0;
    const TResult result = RunScript(row.Script, row.Input, [&](TScriptEngine& E) {
      E.Clock = [] { return int64_t{0}; };
      E.RegisterFunction(u"function Tick: Boolean;", [&](const std::vector<TScriptValue>&) -> TScriptValue {
        ++ticks;
        return true;
      });
      E.RegisterFunction(u"function Length(const S: string): Integer;",
                         [](const std::vector<TScriptValue>& A) -> TScriptValue {
                           return static_cast<int64_t>(std::get<std::u16string>(A[0]).size());
                         });
      if (row.Tune) row.Tune(E);
    });
    if (*row.Error) {
      EXPECT_NE(result.Error.find(row.Error), std::string::npos) << result.Error.substr(0, 300);
    } else {
      EXPECT_EQ(result.Error, "");
    }
    if (row.Output) {
      EXPECT_EQ(result.Text, row.Output);
    }
    EXPECT_LE(result.Text.size(), size_t{1} << 20) << "no text beyond the budget reached the editor";
    if (row.MaxTicks >= 0) {
      EXPECT_LE(ticks, row.MaxTicks);
    }
  }
}

// The clock is read after every host call, so a slow host stops the run right after
// the call that passed the time budget.
TEST(ScriptEngine, SlowHostCallsAreTimed) {
  int64_t now = 0;
  int calls = 0;
  const TResult result = RunScript("begin while True do MemoText := Slow() end.", "t", [&](TScriptEngine& E) {
    E.Clock = [&] { return now; };
    E.MaxMilliseconds = 5000;
    E.RegisterFunction(u"function Slow: string;", [&](const std::vector<TScriptValue>&) -> TScriptValue {
      ++calls;
      now += 1000;
      return std::u16string(u"x");
    });
  });
  EXPECT_NE(result.Error.find("more than 5000 ms"), std::string::npos) << result.Error;
  EXPECT_EQ(calls, 6);
}

// Random token soup never crashes or hangs: every script either compiles and runs
// (within a small budget) or fails with an error.
TEST(ScriptEngine, RandomScriptsFailCleanly) {
  const char* const words[] = {"begin", "end", "end.", ";", ":=", "if", "then", "else", "while", "do", "repeat",
                               "until", "for", "to", "downto", "var", "i", ":", "Integer", "string", "Boolean",
                               "MemoText", "Memo1", ".", "Lines", "Text", "UpperCase", "(", ")", ",", "GetMemoText",
                               "IntToStr", "'a'", "#13", "1", "0", "$10", "+", "-", "*", "div", "mod", "and", "or",
                               "xor", "not", "=", "<>", "<", ">=", "True", "False", "{", "}", "'", "Fail"};
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  int ran = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string script = round % 2 ? "var i: Integer; begin " : "begin ";
    const int length = 1 + static_cast<int>(next() % 25);
    for (int i = 0; i < length; ++i) script += std::string(words[next() % std::size(words)]) + " ";
    if (round % 3) script += " end.";
    const TResult result = RunScript(script, "t", [](TScriptEngine& E) { E.MaxSteps = 2000; });
    if (result.Error.empty()) ++ran;
  }
  EXPECT_GT(ran, 0);
}
