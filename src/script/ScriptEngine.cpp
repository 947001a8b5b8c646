// The script engine: a recursive-descent compiler over the Pascal lexer into a
// typed tree, and a tree-walking interpreter with a step, text and time budget;
// see ScriptEngine.h.
//
// Recursion is bounded: parentheses, unary operators, calls, property chains and
// statements count against MaxNesting, and a run of operators of one precedence
// level ("1+1+1...") is one flat node of at most MaxChainOperands operands,
// evaluated in a loop, so neither the compiler, the interpreter nor the tree's
// destructor goes deeper than MaxNesting levels.
#include "script/ScriptEngine.h"

#include "pascal/PasLex.h"

#include <algorithm>
#include <chrono>
#include <map>

namespace iw {

using namespace iw::pascal;

namespace {

// Nesting of expressions and statements; keeps the recursive compiler and
// interpreter far from the stack's end.
constexpr int MaxNesting = 200;
// Operands of one flat run of operators; a longer run is refused.
constexpr size_t MaxChainOperands = 10'000;
// The clock is read at least this often: every that many steps, that many bytes of
// text handled, and after every host call.
constexpr int64_t ClockEverySteps = 1024;
// Charge counts two bytes per code unit, so the clock is read again after about 524288 code units
// of text have been charged since the last read.
constexpr int64_t ClockEveryBytes = 1024 * 1024;

// Turns UTF-16 into UTF-8 for names and messages. A high surrogate followed by a low one is joined
// first: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as the four bytes F0 9F
// 98 80. Any other unit, a lone surrogate too, goes through the one-, two- or three-byte branch on
// its own value.
std::string Utf8(std::u16string_view AText) {
  std::string out;
  for (size_t i = 0; i < AText.size(); ++i) {
    uint32_t c = AText[i];
    // The pair is joined only when the next unit exists and is a low surrogate; ++i then consumes
    // that unit, so the loop does not write it a second time.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < AText.size() && AText[i + 1] >= 0xDC00 && AText[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (AText[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Upper-cases ASCII letters only, for example u"Integer" becomes u"INTEGER". Every map key for
// classes, properties, functions and variables is made with it, so identifiers match regardless of
// ASCII case, while any other letter must match exactly.
std::u16string Upper(std::u16string_view AText) {
  std::u16string out(AText);
  for (char16_t& c : out) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  }
  return out;
}

// Script types: the three simple ones and registered classes.
struct TType {
  // Void is the default. Two types are equal only when both the kind and ClassName match, so
  // objects of different classes never mix, and the simple kinds always carry an empty ClassName.
  enum TKind { Void, Integer, Boolean, String, Object } Kind = Void;
  std::u16string ClassName;  // upper-cased, for Object
  bool operator==(const TType& A) const { return Kind == A.Kind && ClassName == A.ClassName; }
};

// The spelling used in compile and run messages; the Void case falls through to "no value".
std::string TypeName(const TType& AType) {
  switch (AType.Kind) {
    case TType::Integer: return "Integer";
    case TType::Boolean: return "Boolean";
    case TType::String: return "string";
    case TType::Object: return Utf8(AType.ClassName);
    case TType::Void: break;
  }
  return "no value";
}

// Filled from the lexer's Y and X (see Pos), and used only to place messages.
struct TPos {
  int Line = 0;
  int Column = 0;
};

// Name keeps the spelling it was registered with, so messages show it as written; lookups go
// through the upper-cased keys.
struct TClassInfo {
  std::u16string Name;
  std::map<std::u16string, TScriptProperty> Properties;  // by upper-cased name
};

// Parameters holds one type for each parameter, and the names are dropped. Call is empty after
// ParseHeader, and RegisterFunction sets it.
struct TFunctionInfo {
  std::u16string Name;
  std::vector<TType> Parameters;
  TType Result;
  TScriptFunction Call;
};

// Compiled Variable expressions hold a raw pointer to this record, and through it to Storage, so
// both must stay in place as long as the program does.
struct TVariable {
  std::u16string Name;
  TType Type;
  TScriptValue* Storage = nullptr;  // the host's, or one of FLocals
};

// ---- the tree ----------------------------------------------------------------------------

// One operator of a Chain: it joins the value so far with the next operand.
struct TLink {
  // Pos is the operator's own position, so a division by zero or an overflow is reported where the
  // operator stands.
  TptTokenKind Op = ptNull;
  TPos Pos;
};

// Args holds the Call's arguments, the object of a Property at Args[0], the one operand of a
// Unary, the left and right sides of a Binary, or the operands of a Chain, which always number one
// more than its Links.
struct TExpr {
  // Chain: Args[0] Links[0] Args[1] Links[1] ... evaluated left to right.
  enum TKind { Literal, Variable, Call, Property, Unary, Binary, Chain } Kind;
  TPos Pos;
  TType Type;
  TScriptValue Value;              // Literal
  TVariable* Var = nullptr;        // Variable
  const TFunctionInfo* Function = nullptr;  // Call
  const TScriptProperty* Prop = nullptr;    // Property (of Args[0])
  TptTokenKind Op = ptNull;        // Unary, Binary
  std::vector<TLink> Links;        // Chain
  std::vector<std::unique_ptr<TExpr>> Args;
  explicit TExpr(TKind AKind, TPos APos) : Kind(AKind), Pos(APos) {}
};

// Body is indexed by kind: If always has Body[0] and has Body[1] only with an else, and While and
// For always have exactly Body[0].
struct TStmt {
  enum TKind { Empty, Assign, CallStmt, Block, If, While, Repeat, For } Kind;
  TPos Pos;
  std::unique_ptr<TExpr> Target;  // Assign: a Variable or Property expression; For: the variable
  std::unique_ptr<TExpr> Expr;    // Assign value, CallStmt call, If/While/Repeat condition, For start
  std::unique_ptr<TExpr> Limit;   // For end
  bool DownTo = false;
  std::vector<std::unique_ptr<TStmt>> Body;  // Block/Repeat statements; If: then[, else]; While/For: body
  explicit TStmt(TKind AKind, TPos APos) : Kind(AKind), Pos(APos) {}
};

// Thrown by the compiler when it fails, and also stored in a list when parsing can go on after the
// error.
struct TCompileError {
  TPos Pos;
  std::string Text;
};

}  // namespace

// State shared by the compiler and the interpreter. The compiled tree points into Classes,
// Functions, HostVariables and the local storage, so every registration clears Compiled and
// Compile rebuilds the programs. Locals and LocalVariables hold unique_ptrs, so the addresses the
// tree uses stay put while those vectors grow.
struct TScriptEngine::TImpl {
  std::vector<std::pair<std::u16string, std::u16string>> Modules;  // name, text
  std::map<std::u16string, TClassInfo> Classes;
  std::map<std::u16string, TFunctionInfo> Functions;
  std::map<std::u16string, TVariable> HostVariables;
  std::vector<std::unique_ptr<TScriptValue>> Locals;
  std::vector<std::unique_ptr<TVariable>> LocalVariables;
  std::vector<std::pair<std::u16string, std::unique_ptr<TStmt>>> Programs;  // module, body
  bool Compiled = false;

  // Case-insensitive. The three built-in names are checked before Classes, so a class registered
  // as "Integer" is never reached by this lookup. Example: "tForm" becomes "TFORM", and when that
  // key is in Classes the result is Object with ClassName "TFORM".
  bool ResolveType(const std::u16string& AName, TType& AType) const {
    const std::u16string name = Upper(AName);
    if (name == u"INTEGER") {
      AType = {TType::Integer, {}};
    } else if (name == u"BOOLEAN") {
      AType = {TType::Boolean, {}};
    } else if (name == u"STRING") {
      AType = {TType::String, {}};
    } else if (Classes.count(name)) {
      AType = {TType::Object, name};
    } else {
      return false;
    }
    return true;
  }
};

namespace {

// ---- compiler ------------------------------------------------------------------------------

class TCompiler {
 public:
  // One compiler parses one module text or one function header. The leading junk is skipped here
  // so that the first token At() sees is a real one.
  TCompiler(TScriptEngine::TImpl& AEngine, const std::u16string& AText) : FEngine(AEngine) {
    FLex.SetOrigin(AText);
    SkipJunk();
  }

  // A header "function Name(params): type;" for a host function.
  TFunctionInfo ParseHeader() {
    // A "const" before a parameter group is accepted and has no effect. A group spreads its type
    // to every name in it: "(a, b: Integer; s: string)" gives Integer, Integer, String. A result
    // type is required, and it resolves through TypeRef.
    TFunctionInfo info;
    Expect(ptFunction, "\"function\"");
    info.Name = Identifier();
    if (Accept(ptRoundOpen)) {
      if (!At(ptRoundClose)) {
        do {
          Accept(ptConst);
          std::vector<std::u16string> names = {Identifier()};
          while (Accept(ptComma)) names.push_back(Identifier());
          Expect(ptColon, "\":\"");
          const TType type = TypeRef();
          for (size_t i = 0; i < names.size(); ++i) info.Parameters.push_back(type);
        } while (Accept(ptSemiColon));
      }
      Expect(ptRoundClose, "\")\"");
    }
    Expect(ptColon, "\":\"");
    info.Result = TypeRef();
    Accept(ptSemiColon);
    // Only one optional ";" may follow the result type; any other token left over is an error.
    if (!At(ptNull)) Fail("End of header expected");
    return info;
  }

  // Parses the program; errors a statement or declaration holds are collected in
  // Errors() and parsing goes on after it, so one compile reports them all. Throws
  // TCompileError for an error it cannot go on after; the program is then of no use,
  // as it is when Errors() is not empty.
  std::unique_ptr<TStmt> ParseProgram() {
    // The var section is optional. A declaration that fails is recorded and skipped to its ";" so
    // that the next one can still be read; SkipPast also stops at "begin", so a broken declaration
    // cannot swallow the program body.
    if (Accept(ptVar)) {
      while (At(ptIdentifier)) {
        try {
          VarDeclaration();
        } catch (const TCompileError& e) {
          Record(e);
          SkipPast(ptSemiColon);
        }
      }
    }
    auto body = Compound();
    Expect(ptPoint, "\".\"");
    if (!At(ptNull)) Fail("Text after the final \"end.\"");
    return body;
  }

  // The lexer's Y is the line and its X the column.
  TPos Pos() const { return {FLex.PosXY().Y, FLex.PosXY().X}; }
  const std::vector<TCompileError>& Errors() const { return FErrors; }

 private:
  // Beyond this many errors the compile stops: each error is a message box.
  static constexpr size_t MaxErrors = 10;

  // Once the compile has stopped, every later error is rethrown so that it unwinds all the way to
  // Compile. When 9 errors are already held, the next one gives 9 + 1 >= 10, so it is thrown
  // rather than stored; Compile appends it, and a module reports at most 10 errors.
  void Record(const TCompileError& AError) {
    if (FStopped) throw AError;  // passed on by every level up to the caller
    if (FErrors.size() + 1 >= MaxErrors) {
      FStopped = true;
      throw AError;
    }
    FErrors.push_back(AError);
  }

  // Skips to the end of the statement the parser is in: the next ";", "end" or
  // "until" outside the blocks begun after here, or the text's end; stops before it.
  // (A "." is no stop: it also stands between an object and its property.)
  void SkipStatement() {
    // depth counts the "begin" and "repeat" blocks opened while skipping. Starting at "if a then
    // begin b; c end; d", the ";" inside the block is at depth 1 and is passed, "end" brings depth
    // back to 0, and the skip stops before the ";" that precedes d.
    int depth = 0;
    for (; !At(ptNull); Next()) {
      if (At(ptBegin) || At(ptRepeat)) {
        ++depth;
      } else if (At(ptEnd) || At(ptUntil)) {
        if (depth == 0) return;
        --depth;
      } else if (depth == 0 && At(ptSemiColon)) {
        return;
      }
    }
  }

  // Consumes AKind when the skip reaches it; it stops without consuming at "begin" or at the end
  // of the text.
  void SkipPast(TptTokenKind AKind) {
    while (!At(ptNull) && !At(AKind) && !At(ptBegin)) Next();
    Accept(AKind);
  }

  // StatementList uses this to decide whether a missing ";" can be recorded, with parsing going
  // on, or must end the list.
  static bool StartsStatement(TptTokenKind AKind) {
    return AKind == ptIdentifier || AKind == ptBegin || AKind == ptIf || AKind == ptWhile || AKind == ptRepeat ||
           AKind == ptFor;
  }

  [[noreturn]] void Fail(const std::string& AText) { throw TCompileError{Pos(), AText}; }
  [[noreturn]] void Fail(TPos APos, const std::string& AText) { throw TCompileError{APos, AText}; }

  // Steps over every token the lexer calls junk, so At() and Accept() never see one.
  void SkipJunk() {
    while (FLex.IsJunk()) FLex.Next();
  }
  void Next() {
    FLex.Next();
    SkipJunk();
  }
  bool At(TptTokenKind AKind) const { return FLex.TokenID() == AKind; }
  bool Accept(TptTokenKind AKind) {
    if (!At(AKind)) return false;
    Next();
    return true;
  }
  // Names the current token for messages, or "end of text" when the lexer is at ptNull.
  std::string Found() const {
    if (At(ptNull)) return "end of text";
    return "\"" + Utf8(FLex.TokenView()) + "\"";
  }
  void Expect(TptTokenKind AKind, const char* AWhat) {
    if (!Accept(AKind)) Fail(std::string(AWhat) + " expected but " + Found() + " found");
  }
  // Returns the spelling as written; callers upper-case it when they need a key.
  std::u16string Identifier() {
    if (!At(ptIdentifier)) Fail("Identifier expected but " + Found() + " found");
    std::u16string name = FLex.Token();
    Next();
    return name;
  }
  // "string" is a keyword token rather than an identifier, so it is accepted separately. The error
  // is placed at the start of the type name.
  TType TypeRef() {
    const TPos pos = Pos();
    std::u16string name;
    if (Accept(ptString)) {
      name = u"string";
    } else {
      name = Identifier();
    }
    TType type;
    if (!FEngine.ResolveType(name, type)) Fail(pos, "Unknown type \"" + Utf8(name) + "\"");
    return type;
  }

  // Every name is checked before any of them is added, so a declaration that fails adds none of
  // its names. A name is refused when it clashes with this module's variables or with a host
  // variable.
  void VarDeclaration() {
    std::vector<std::pair<std::u16string, TPos>> names;
    do {
      const TPos pos = Pos();
      names.emplace_back(Identifier(), pos);
    } while (Accept(ptComma));
    Expect(ptColon, "\":\"");
    const TType type = TypeRef();
    for (const auto& [name, pos] : names) {
      const std::u16string key = Upper(name);
      if (FLocals.count(key) || FEngine.HostVariables.count(key)) {
        Fail(pos, "Identifier redeclared: \"" + Utf8(name) + "\"");
      }
    }
    Expect(ptSemiColon, "\";\"");
    // The storage and the record go into the engine, where they live until the next Compile or
    // Reset. FLocals maps names only, and only for this module.
    for (const auto& [name, pos] : names) {
      const std::u16string key = Upper(name);
      auto storage = std::make_unique<TScriptValue>(InitialValue(type));
      auto variable = std::make_unique<TVariable>(TVariable{name, type, storage.get()});
      FLocals[key] = variable.get();
      FEngine.Locals.push_back(std::move(storage));
      FEngine.LocalVariables.push_back(std::move(variable));
    }
  }

  // An object starts with a null Instance, so reading or setting one of its properties before the
  // host gives it a value is a run error.
  static TScriptValue InitialValue(const TType& AType) {
    switch (AType.Kind) {
      case TType::Integer: return int64_t{0};
      case TType::Boolean: return false;
      case TType::String: return std::u16string();
      case TType::Object: return TScriptObject{AType.ClassName, nullptr};
      case TType::Void: break;
    }
    return {};
  }

  // Counts one nesting level for the scope it lives in, and fails once MaxNesting is passed.
  struct TNest {
    explicit TNest(TCompiler& A) : C(A) {
      if (++C.FDepth > MaxNesting) C.Fail("Nesting too deep");
    }
    ~TNest() { --C.FDepth; }
    TCompiler& C;
  };

  // Levels added one by one (the properties of a chain), all given back at the end.
  struct TNestRun {
    explicit TNestRun(TCompiler& A) : C(A) {}
    void Enter() {
      ++Levels;
      if (++C.FDepth > MaxNesting) C.Fail("Nesting too deep");
    }
    ~TNestRun() { C.FDepth -= Levels; }
    TCompiler& C;
    int Levels = 0;
  };

  // ---- statements ----

  std::unique_ptr<TStmt> Compound() {
    const TPos pos = Pos();
    Expect(ptBegin, "\"begin\"");
    auto block = std::make_unique<TStmt>(TStmt::Block, pos);
    StatementList(block->Body, ptEnd);
    Expect(ptEnd, "\"end\"");
    return block;
  }

  // Every pass takes at least one token or ends: a failed statement is skipped to a
  // stop token, and a stop token that is neither ";" nor AEnd ends the list.
  void StatementList(std::vector<std::unique_ptr<TStmt>>& AList, TptTokenKind AEnd) {
    for (;;) {
      try {
        AList.push_back(Statement());
      } catch (const TCompileError& e) {
        if (FStopped) throw;
        SkipStatement();
        if (At(ptNull)) throw;  // nothing left to go on with
        Record(e);
      }
      if (Accept(ptSemiColon)) continue;
      if (At(AEnd)) return;
      const TCompileError missing{Pos(), "\";\" expected but " + Found() + " found"};
      if (!StartsStatement(FLex.TokenID())) throw missing;
      Record(missing);  // a forgotten ";": the next statement is read all the same
    }
  }

  // ";", "end", "until" and "else" give an Empty statement without consuming anything, so "begin
  // end", "a;; b" and "if c then else d" all parse.
  std::unique_ptr<TStmt> Statement() {
    TNest nest(*this);
    const TPos pos = Pos();
    switch (FLex.TokenID()) {
      case ptBegin: return Compound();
      case ptIf: {
        Next();
        auto stmt = std::make_unique<TStmt>(TStmt::If, pos);
        stmt->Expr = Condition();
        Expect(ptThen, "\"then\"");
        stmt->Body.push_back(Statement());
        // The else is taken by the innermost if that is still open.
        if (Accept(ptElse)) stmt->Body.push_back(Statement());
        return stmt;
      }
      case ptWhile: {
        Next();
        auto stmt = std::make_unique<TStmt>(TStmt::While, pos);
        stmt->Expr = Condition();
        Expect(ptDo, "\"do\"");
        stmt->Body.push_back(Statement());
        return stmt;
      }
      case ptRepeat: {
        Next();
        auto stmt = std::make_unique<TStmt>(TStmt::Repeat, pos);
        StatementList(stmt->Body, ptUntil);
        Expect(ptUntil, "\"until\"");
        stmt->Expr = Condition();
        return stmt;
      }
      case ptFor: return ForStatement(pos);
      case ptIdentifier: return SimpleStatement(pos);
      case ptSemiColon:
      case ptEnd:
      case ptUntil:
      case ptElse: return std::make_unique<TStmt>(TStmt::Empty, pos);
      default: Fail("Statement expected but " + Found() + " found");
    }
  }

  // Only a Boolean expression is accepted; an Integer is never treated as a truth value.
  std::unique_ptr<TExpr> Condition() {
    auto expr = Expression();
    if (expr->Type.Kind != TType::Boolean) {
      Fail(expr->Pos, "Boolean expression expected, found " + TypeName(expr->Type));
    }
    return expr;
  }

  // The control variable must be a plain Integer variable, either local or host. A property or a
  // call is refused, and so is a chain, because it yields a Property node.
  std::unique_ptr<TStmt> ForStatement(TPos APos) {
    Next();
    auto stmt = std::make_unique<TStmt>(TStmt::For, APos);
    stmt->Target = Designator();
    if (stmt->Target->Kind != TExpr::Variable || stmt->Target->Type.Kind != TType::Integer) {
      Fail(stmt->Target->Pos, "For loop control variable must be an Integer variable");
    }
    Expect(ptAssign, "\":=\"");
    stmt->Expr = TypedExpression(TType{TType::Integer, {}});
    if (Accept(ptDownto)) {
      stmt->DownTo = true;
    } else {
      Expect(ptTo, "\"to\"");
    }
    stmt->Limit = TypedExpression(TType{TType::Integer, {}});
    Expect(ptDo, "\"do\"");
    stmt->Body.push_back(Statement());
    return stmt;
  }

  // Designator reads the whole chain first; the next token then decides. With ":=" the statement
  // is an assignment, whose value must have exactly the target's type. Without it, the target must
  // be a call, so a bare variable or property on its own is an error.
  std::unique_ptr<TStmt> SimpleStatement(TPos APos) {
    auto target = Designator();
    if (At(ptAssign)) {
      if (target->Kind == TExpr::Call) Fail("Cannot assign to a function call");
      if (target->Kind == TExpr::Property && !target->Prop->Set) {
        Fail(target->Pos, "Cannot assign to the read-only property \"" + Utf8(target->Prop->Name) + "\"");
      }
      Next();
      auto stmt = std::make_unique<TStmt>(TStmt::Assign, APos);
      stmt->Expr = TypedExpression(target->Type);
      stmt->Target = std::move(target);
      return stmt;
    }
    if (target->Kind != TExpr::Call) Fail("\":=\" expected but " + Found() + " found");
    auto stmt = std::make_unique<TStmt>(TStmt::CallStmt, APos);
    stmt->Expr = std::move(target);
    return stmt;
  }

  // ---- expressions ----

  std::unique_ptr<TExpr> TypedExpression(const TType& AType) {
    auto expr = Expression();
    if (!(expr->Type == AType)) {
      Fail(expr->Pos, "Incompatible types: \"" + TypeName(AType) + "\" and \"" + TypeName(expr->Type) + "\"");
    }
    return expr;
  }

  // At most one comparison is taken. In "a < b < c" the second "<" is left to the caller, where it
  // is a syntax error. Integer, string and Boolean allow all six operators, an object allows only
  // = and <>, and a side with no value is refused.
  std::unique_ptr<TExpr> Expression() {
    TNest nest(*this);
    auto left = SimpleExpression();
    switch (FLex.TokenID()) {
      case ptEqual:
      case ptNotEqual:
      case ptLower:
      case ptGreater:
      case ptLowerEqual:
      case ptGreaterEqual: {
        const TPos pos = Pos();
        const TptTokenKind op = FLex.TokenID();
        Next();
        auto right = SimpleExpression();
        const bool ordered = left->Type.Kind == TType::Integer || left->Type.Kind == TType::String ||
                             left->Type.Kind == TType::Boolean;
        if (!(left->Type == right->Type) || (!ordered && op != ptEqual && op != ptNotEqual) ||
            left->Type.Kind == TType::Void) {
          Fail(pos, "Incompatible types: \"" + TypeName(left->Type) + "\" and \"" + TypeName(right->Type) + "\"");
        }
        return Binary(op, pos, std::move(left), std::move(right), TType{TType::Boolean, {}});
      }
      default: return left;
    }
  }

  std::unique_ptr<TExpr> Binary(TptTokenKind AOp, TPos APos, std::unique_ptr<TExpr> ALeft,
                                std::unique_ptr<TExpr> ARight, TType AType) {
    auto expr = std::make_unique<TExpr>(TExpr::Binary, APos);
    expr->Op = AOp;
    expr->Type = std::move(AType);
    expr->Args.push_back(std::move(ALeft));
    expr->Args.push_back(std::move(ARight));
    return expr;
  }

  // The result type of an arithmetic or logical operator, or a compile error.
  TType OperatorType(TptTokenKind AOp, TPos APos, const TType& ALeft, const TType& ARight) {
    const bool ints = ALeft.Kind == TType::Integer && ARight.Kind == TType::Integer;
    const bool bools = ALeft.Kind == TType::Boolean && ARight.Kind == TType::Boolean;
    const bool strings = ALeft.Kind == TType::String && ARight.Kind == TType::String;
    switch (AOp) {
      case ptPlus:
        if (ints || strings) return ALeft;
        break;
      case ptMinus:
      case ptStar:
      case ptDiv:
      case ptMod:
        if (ints) return ALeft;
        break;
      case ptAnd:
      case ptOr:
      case ptXor:
        if (ints || bools) return ALeft;
        break;
      default: break;
    }
    Fail(APos, "Operator not applicable to \"" + TypeName(ALeft) + "\" and \"" + TypeName(ARight) + "\"");
  }

  // Pascal's adding level: + - or xor. Together with the multiplying level below it, this gives
  // "and" precedence over "or".
  static bool AddingOperator(TptTokenKind AKind) {
    return AKind == ptPlus || AKind == ptMinus || AKind == ptOr || AKind == ptXor;
  }
  static bool MultiplyingOperator(TptTokenKind AKind) {
    return AKind == ptStar || AKind == ptDiv || AKind == ptMod || AKind == ptAnd;
  }

  std::unique_ptr<TExpr> SimpleExpression() {
    return OperatorRun(&TCompiler::AddingOperator, &TCompiler::Term);
  }

  std::unique_ptr<TExpr> Term() { return OperatorRun(&TCompiler::MultiplyingOperator, &TCompiler::Factor); }

  // Operands joined by operators of one level, left-associative, as one flat Chain
  // (a single operand stands alone). Every operator keeps the left operand's type.
  std::unique_ptr<TExpr> OperatorRun(bool (*AIsOperator)(TptTokenKind),
                                     std::unique_ptr<TExpr> (TCompiler::*AOperand)()) {
    auto first = (this->*AOperand)();
    if (!AIsOperator(FLex.TokenID())) return first;
    auto chain = std::make_unique<TExpr>(TExpr::Chain, first->Pos);
    chain->Type = first->Type;
    chain->Args.push_back(std::move(first));
    while (AIsOperator(FLex.TokenID())) {
      const TLink link{FLex.TokenID(), Pos()};
      if (chain->Args.size() >= MaxChainOperands) {
        Fail("Expression too long (more than " + std::to_string(MaxChainOperands) + " operands)");
      }
      Next();
      auto operand = (this->*AOperand)();
      chain->Type = OperatorType(link.Op, link.Pos, chain->Type, operand->Type);
      chain->Links.push_back(link);
      chain->Args.push_back(std::move(operand));
    }
    return chain;
  }

  // A parenthesized expression returns its inner node, with no node added; the TNest of this call
  // and of Expression still count the depth. A leading "+" leaves no node either, and "not" on an
  // Integer is bitwise.
  std::unique_ptr<TExpr> Factor() {
    TNest nest(*this);
    const TPos pos = Pos();
    switch (FLex.TokenID()) {
      case ptIntegerConst: return IntegerLiteral(pos);
      case ptStringConst:
      case ptAsciiChar: return StringLiteral(pos);
      case ptRoundOpen: {
        Next();
        auto expr = Expression();
        Expect(ptRoundClose, "\")\"");
        return expr;
      }
      case ptNot:
      case ptMinus:
      case ptPlus: {
        const TptTokenKind op = FLex.TokenID();
        Next();
        auto operand = Factor();
        const bool fits = op == ptNot ? (operand->Type.Kind == TType::Boolean || operand->Type.Kind == TType::Integer)
                                      : operand->Type.Kind == TType::Integer;
        if (!fits) Fail(pos, "Operator not applicable to \"" + TypeName(operand->Type) + "\"");
        if (op == ptPlus) return operand;
        auto expr = std::make_unique<TExpr>(TExpr::Unary, pos);
        expr->Op = op;
        expr->Type = operand->Type;
        expr->Args.push_back(std::move(operand));
        return expr;
      }
      case ptIdentifier: {
        // True and False are recognized, in any case, before any variable or function lookup.
        const std::u16string name = Upper(FLex.TokenView());
        if (name == u"TRUE" || name == u"FALSE") {
          Next();
          auto expr = std::make_unique<TExpr>(TExpr::Literal, pos);
          expr->Type = {TType::Boolean, {}};
          expr->Value = name == u"TRUE";
          return expr;
        }
        auto expr = Designator();
        if (expr->Type.Kind == TType::Void) Fail(pos, "The call gives no value");
        return expr;
      }
      default: Fail("Expression expected but " + Found() + " found");
    }
  }

  // A "$" prefix means hexadecimal. The guard runs before each digit is added, so value * base +
  // digit can never wrap around. Any value above INT64_MAX is refused as well, so
  // "9223372036854775808" fails.
  std::unique_ptr<TExpr> IntegerLiteral(TPos APos) {
    const std::u16string text = FLex.Token();
    uint64_t value = 0;
    const bool hex = !text.empty() && text[0] == u'$';
    for (size_t i = hex ? 1 : 0; i < text.size(); ++i) {
      const char16_t c = text[i];
      const int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                        : c >= u'a' && c <= u'f' ? c - u'a' + 10
                        : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                 : -1;
      if (digit < 0) Fail(APos, "Bad number " + Utf8(text));
      const uint64_t base = hex ? 16 : 10;
      if (value > (UINT64_MAX - static_cast<uint64_t>(digit)) / base) Fail(APos, "Number too large " + Utf8(text));
      value = value * base + static_cast<uint64_t>(digit);
    }
    if (value > static_cast<uint64_t>(INT64_MAX)) Fail(APos, "Number too large " + Utf8(text));
    Next();
    auto expr = std::make_unique<TExpr>(TExpr::Literal, APos);
    expr->Type = {TType::Integer, {}};
    expr->Value = static_cast<int64_t>(value);
    return expr;
  }

  // 'a''b', #13, #$0A, ^M and runs of them without blanks between.
  void AppendCharLiteral(std::u16string& AOut, TPos APos) {
    const std::u16string text = FLex.Token();
    if (!text.empty() && text[0] == u'\'') {
      if (text.size() < 2 || text.back() != u'\'') Fail(APos, "Unterminated string");
      for (size_t i = 1; i + 1 < text.size(); ++i) {
        AOut += text[i];
        if (text[i] == u'\'') ++i;  // a doubled quote stands for one
      }
      return;
    }
    if (text.size() == 2 && text[0] == u'^') {
      AOut += static_cast<char16_t>(text[1] & 0x1F);
      return;
    }
    uint32_t code = 0;
    const bool hex = text.size() > 1 && text[1] == u'$';
    for (size_t i = hex ? 2 : 1; i < text.size(); ++i) {
      const char16_t c = text[i];
      const uint32_t digit = c >= u'0' && c <= u'9'   ? c - u'0'
                             : c >= u'a' && c <= u'f' ? c - u'a' + 10u
                             : c >= u'A' && c <= u'F' ? c - u'A' + 10u
                                                      : 99;
      if (digit >= (hex ? 16u : 10u)) Fail(APos, "Bad character code " + Utf8(text));
      code = code * (hex ? 16 : 10) + digit;
      if (code > 0xFFFF) Fail(APos, "Character code out of range " + Utf8(text));
    }
    AOut += static_cast<char16_t>(code);
  }

  // FLex.Next() is called rather than Next(), so junk right after a piece is seen and ends the
  // literal. 'a'#13 is one literal, while in 'a' #13 the #13 is left as the next token.
  std::unique_ptr<TExpr> StringLiteral(TPos APos) {
    std::u16string value;
    while (At(ptStringConst) || At(ptAsciiChar)) {
      AppendCharLiteral(value, Pos());
      FLex.Next();
      // Only pieces written together form one literal.
      if (FLex.IsJunk()) {
        SkipJunk();
        break;
      }
    }
    auto expr = std::make_unique<TExpr>(TExpr::Literal, APos);
    expr->Type = {TType::String, {}};
    expr->Value = std::move(value);
    return expr;
  }

  // A variable or a call, then any property chain.
  std::unique_ptr<TExpr> Designator() {
    const TPos pos = Pos();
    const std::u16string name = Identifier();
    const std::u16string key = Upper(name);
    std::unique_ptr<TExpr> expr;
    if (const auto local = FLocals.find(key); local != FLocals.end()) {
      expr = std::make_unique<TExpr>(TExpr::Variable, pos);
      expr->Var = local->second;
      expr->Type = local->second->Type;
    } else if (const auto host = FEngine.HostVariables.find(key); host != FEngine.HostVariables.end()) {
      expr = std::make_unique<TExpr>(TExpr::Variable, pos);
      expr->Var = &host->second;
      expr->Type = host->second.Type;
    } else if (const auto function = FEngine.Functions.find(key); function != FEngine.Functions.end()) {
      expr = CallExpression(pos, function->second);
    } else {
      Fail(pos, "Undeclared identifier: \"" + Utf8(name) + "\"");
    }
    TNestRun levels(*this);
    while (At(ptPoint)) {
      const TPos dot = Pos();
      levels.Enter();
      Next();
      if (expr->Type.Kind != TType::Object) Fail(dot, "\"" + TypeName(expr->Type) + "\" has no properties");
      const TPos propertyPos = Pos();
      const std::u16string property = Identifier();
      const TClassInfo& info = FEngine.Classes.at(expr->Type.ClassName);
      const auto it = info.Properties.find(Upper(property));
      if (it == info.Properties.end()) {
        Fail(propertyPos, "\"" + Utf8(info.Name) + "\" has no property \"" + Utf8(property) + "\"");
      }
      auto access = std::make_unique<TExpr>(TExpr::Property, propertyPos);
      access->Prop = &it->second;
      if (!FEngine.ResolveType(it->second.TypeName, access->Type)) {
        Fail(propertyPos, "Unknown type \"" + Utf8(it->second.TypeName) + "\"");
      }
      access->Args.push_back(std::move(expr));
      expr = std::move(access);
    }
    return expr;
  }

  // The parentheses are optional, so "F" and "F()" are both calls without arguments. All arguments
  // are parsed first; then their count is checked, and then each type is checked against its
  // parameter.
  std::unique_ptr<TExpr> CallExpression(TPos APos, const TFunctionInfo& AFunction) {
    auto expr = std::make_unique<TExpr>(TExpr::Call, APos);
    expr->Function = &AFunction;
    expr->Type = AFunction.Result;
    if (Accept(ptRoundOpen)) {
      if (!At(ptRoundClose)) {
        do expr->Args.push_back(Expression());
        while (Accept(ptComma));
      }
      Expect(ptRoundClose, "\")\"");
    }
    if (expr->Args.size() != AFunction.Parameters.size()) {
      Fail(APos, "\"" + Utf8(AFunction.Name) + "\" takes " + std::to_string(AFunction.Parameters.size()) +
                     " argument(s), " + std::to_string(expr->Args.size()) + " given");
    }
    for (size_t i = 0; i < expr->Args.size(); ++i) {
      if (!(expr->Args[i]->Type == AFunction.Parameters[i])) {
        Fail(expr->Args[i]->Pos, "Incompatible types: \"" + TypeName(AFunction.Parameters[i]) + "\" and \"" +
                                     TypeName(expr->Args[i]->Type) + "\"");
      }
    }
    return expr;
  }

  TScriptEngine::TImpl& FEngine;
  TpqBasePasLex FLex;
  std::map<std::u16string, TVariable*> FLocals;
  int FDepth = 0;
  std::vector<TCompileError> FErrors;
  bool FStopped = false;
};

// ---- interpreter ------------------------------------------------------------------------

struct TRunError {
  // The position of the statement, call or operator that stopped the run.
  TPos Pos;
  std::string Text;
};

int64_t SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Every budget is charged by the work done: a step per statement, loop round, call
// and operator; two bytes per code unit of text copied, joined, compared or handed
// between the script and the host. The clock is read at least every ClockEverySteps
// steps, every ClockEveryBytes bytes and after every host call, so no run goes far
// past MaxMilliseconds, and the text a run can make (and so its memory) is bounded
// by MaxStringBytes.
class TInterpreter {
 public:
  // FStart is read once, and Run uses one interpreter for every module, so the step, byte and time
  // budgets cover all modules of a run together. With no Clock set, the steady clock is used.
  explicit TInterpreter(const TScriptEngine& AEngine)
      : FMaxSteps(AEngine.MaxSteps), FMaxMilliseconds(AEngine.MaxMilliseconds),
        FMaxStringLength(AEngine.MaxStringLength), FMaxStringBytes(AEngine.MaxStringBytes),
        FClock(AEngine.Clock ? AEngine.Clock : SteadyMilliseconds), FStart(FClock()) {}

  // Each statement costs one step before it runs. The std::get calls below cannot fail, because
  // the compiler allowed only Boolean conditions.
  void Execute(const TStmt& AStmt) {
    Step(AStmt.Pos);
    switch (AStmt.Kind) {
      case TStmt::Empty: return;
      case TStmt::Assign: return Assign(*AStmt.Target, Evaluate(*AStmt.Expr));
      case TStmt::CallStmt: Evaluate(*AStmt.Expr); return;
      case TStmt::Block:
        for (const auto& stmt : AStmt.Body) Execute(*stmt);
        return;
      case TStmt::If:
        if (std::get<bool>(Evaluate(*AStmt.Expr))) {
          Execute(*AStmt.Body[0]);
        } else if (AStmt.Body.size() > 1) {
          Execute(*AStmt.Body[1]);
        }
        return;
      case TStmt::While:
        while (std::get<bool>(Evaluate(*AStmt.Expr))) {
          Execute(*AStmt.Body[0]);
          // Each round also costs a step of its own, so even "while True do ;" uses up the budget.
          Step(AStmt.Pos);
        }
        return;
      case TStmt::Repeat:
        do {
          for (const auto& stmt : AStmt.Body) Execute(*stmt);
          Step(AStmt.Pos);
        } while (!std::get<bool>(Evaluate(*AStmt.Expr)));
        return;
      case TStmt::For: return ExecuteFor(AStmt);
    }
  }

 private:
  // The step that goes past FMaxSteps throws. The clock is read at steps 1024, 2048 and so on.
  void Step(TPos APos) {
    if (++FSteps > FMaxSteps) {
      throw TRunError{APos, "The script was stopped after " + std::to_string(FMaxSteps) +
                                " steps (does a loop never end?)"};
    }
    if (FSteps % ClockEverySteps == 0) CheckClock(APos);
  }

  // FBytes adds up all the text handled during the run, not the memory held at one time: a
  // 1000-unit string read three times is charged 6000 bytes.
  void Charge(TPos APos, size_t ALength) {
    FBytes += static_cast<int64_t>(ALength) * 2;
    if (FBytes > FMaxStringBytes) {
      throw TRunError{APos, "The script was stopped after handling more than " + std::to_string(FMaxStringBytes) +
                                " bytes of text"};
    }
    if (FBytes - FBytesAtClock >= ClockEveryBytes) CheckClock(APos);
  }

  void Charge(TPos APos, const TScriptValue& AValue) {
    if (const auto* text = std::get_if<std::u16string>(&AValue)) Charge(APos, text->size());
  }

  // Resets the byte mark, so the next read driven by bytes comes another ClockEveryBytes later.
  void CheckClock(TPos APos) {
    FBytesAtClock = FBytes;
    if (FClock() - FStart > FMaxMilliseconds) {
      throw TRunError{APos, "The script was stopped after running for more than " +
                                std::to_string(FMaxMilliseconds) + " ms (does a loop never end?)"};
    }
  }

  // Both bounds are evaluated once, before the first round. The loop stops when i equals last,
  // before i would move past it, so a last bound of INT64_MAX is never passed. Example: 1 to 3
  // runs with 1, 2 and 3, and the variable keeps 3 afterwards. Each round writes i back into the
  // variable, so changes the body makes to it do not change the count.
  void ExecuteFor(const TStmt& AStmt) {
    const int64_t first = std::get<int64_t>(Evaluate(*AStmt.Expr));
    const int64_t last = std::get<int64_t>(Evaluate(*AStmt.Limit));
    TScriptValue& control = *AStmt.Target->Var->Storage;
    if (AStmt.DownTo ? first < last : first > last) return;
    for (int64_t i = first;; AStmt.DownTo ? --i : ++i) {
      control = i;
      Execute(*AStmt.Body[0]);
      Step(AStmt.Pos);
      if (i == last) break;
    }
  }

  // The value has already been evaluated by Execute before the object expression is. A variable is
  // stored directly, while a property's value is charged, because the host reads it, and is passed
  // through HostCall.
  void Assign(const TExpr& ATarget, TScriptValue AValue) {
    if (ATarget.Kind == TExpr::Variable) {
      *ATarget.Var->Storage = std::move(AValue);
      return;
    }
    const TScriptObject object = ObjectOf(*ATarget.Args[0]);
    Charge(ATarget.Pos, AValue);
    HostCall(ATarget.Pos, [&] {
      ATarget.Prop->Set(object.Instance, AValue);
      return TScriptValue();
    });
  }

  // Reading or writing a property of an object whose Instance is null stops the run.
  TScriptObject ObjectOf(const TExpr& AExpr) {
    TScriptValue value = Evaluate(AExpr);
    const auto* object = std::get_if<TScriptObject>(&value);
    if (!object || !object->Instance) throw TRunError{AExpr.Pos, "Access to a property of a nil object"};
    return *object;
  }

  // A TRunError passes through unchanged. Any other std::exception from the host becomes a run
  // error at the call's position. The clock is read after every host call, since the host's time
  // counts against the run.
  template <class F>
  TScriptValue HostCall(TPos APos, F&& ACall) {
    TScriptValue result;
    try {
      result = ACall();
    } catch (const TRunError&) {
      throw;
    } catch (const std::exception& e) {
      throw TRunError{APos, e.what()};
    }
    CheckClock(APos);
    return result;
  }

  // The host hands back a value of the declared type; anything else is its fault,
  // reported rather than trusted.
  TScriptValue Checked(TPos APos, const TType& AType, TScriptValue AValue) {
    bool ok = false;
    switch (AType.Kind) {
      case TType::Void: ok = true; break;
      case TType::Integer: ok = std::holds_alternative<int64_t>(AValue); break;
      case TType::Boolean: ok = std::holds_alternative<bool>(AValue); break;
      case TType::String: ok = std::holds_alternative<std::u16string>(AValue); break;
      case TType::Object: ok = std::holds_alternative<TScriptObject>(AValue); break;
    }
    if (!ok) throw TRunError{APos, "The host gave a value that is not of type " + TypeName(AType)};
    if (const auto* text = std::get_if<std::u16string>(&AValue)) {
      CheckLength(APos, text->size());
      Charge(APos, text->size());
    }
    return AValue;
  }

  void CheckLength(TPos APos, size_t ALength) {
    if (ALength > FMaxStringLength) {
      throw TRunError{APos, "String too long (" + std::to_string(ALength) + " characters)"};
    }
  }

  // Reading a literal or a variable copies the value, so its text is charged. A call evaluates its
  // arguments left to right, takes one step, and charges every argument before the host sees them.
  TScriptValue Evaluate(const TExpr& AExpr) {
    switch (AExpr.Kind) {
      case TExpr::Literal:
        Charge(AExpr.Pos, AExpr.Value);
        return AExpr.Value;
      case TExpr::Variable:
        Charge(AExpr.Pos, *AExpr.Var->Storage);
        return *AExpr.Var->Storage;
      case TExpr::Call: {
        std::vector<TScriptValue> arguments;
        for (const auto& arg : AExpr.Args) arguments.push_back(Evaluate(*arg));
        Step(AExpr.Pos);
        for (const TScriptValue& argument : arguments) Charge(AExpr.Pos, argument);  // the host reads them
        return Checked(AExpr.Pos, AExpr.Type,
                       HostCall(AExpr.Pos, [&] { return AExpr.Function->Call(arguments); }));
      }
      case TExpr::Property: {
        const TScriptObject object = ObjectOf(*AExpr.Args[0]);
        return Checked(AExpr.Pos, AExpr.Type, HostCall(AExpr.Pos, [&] { return AExpr.Prop->Get(object.Instance); }));
      }
      // For a Boolean the result is logical not. For an Integer, "not" is the bitwise complement
      // and "-" negates, and negating INT64_MIN has no Int64 result, so it is an overflow.
      case TExpr::Unary: {
        TScriptValue value = Evaluate(*AExpr.Args[0]);
        Step(AExpr.Pos);
        if (const bool* b = std::get_if<bool>(&value)) return !*b;
        const int64_t i = std::get<int64_t>(value);
        if (AExpr.Op == ptNot) return ~i;
        if (i == INT64_MIN) throw TRunError{AExpr.Pos, "Integer overflow"};
        return -i;
      }
      case TExpr::Binary: return EvaluateComparison(AExpr);
      case TExpr::Chain: return EvaluateChain(AExpr);
    }
    return {};
  }

  // A run of operators of one level, in a loop; "and" and "or" on Booleans skip
  // their right operand when the value so far decides.
  TScriptValue EvaluateChain(const TExpr& AExpr) {
    TScriptValue value = Evaluate(*AExpr.Args[0]);
    for (size_t i = 0; i < AExpr.Links.size(); ++i) {
      const TLink& link = AExpr.Links[i];
      const TExpr& operand = *AExpr.Args[i + 1];
      Step(link.Pos);
      if (const bool* b = std::get_if<bool>(&value); b && (link.Op == ptAnd || link.Op == ptOr)) {
        if (link.Op == ptAnd ? *b : !*b) value = Evaluate(operand);  // True and X, False or X: X
        continue;
      }
      value = Combine(link, std::move(value), Evaluate(operand));
    }
    return value;
  }

  // For strings, the new length is checked before the append. Only the tail is charged, because
  // the left string is moved in rather than copied: 3 units plus 2 are checked as 5 and charged 4
  // bytes.
  TScriptValue Combine(const TLink& ALink, TScriptValue ALeft, const TScriptValue& ARight) {
    if (auto* text = std::get_if<std::u16string>(&ALeft)) {  // "+" is the only string operator
      const auto& tail = std::get<std::u16string>(ARight);
      CheckLength(ALink.Pos, text->size() + tail.size());
      Charge(ALink.Pos, tail.size());
      *text += tail;
      return ALeft;
    }
    if (const bool* b = std::get_if<bool>(&ALeft)) return *b != std::get<bool>(ARight);  // xor
    return Arithmetic(ALink, std::get<int64_t>(ALeft), std::get<int64_t>(ARight));
  }

  // Both sides are always evaluated. For strings, the shorter length is charged, which is the most
  // a comparison reads. Objects reach this only through = and <>.
  TScriptValue EvaluateComparison(const TExpr& AExpr) {
    const TScriptValue left = Evaluate(*AExpr.Args[0]);
    const TScriptValue right = Evaluate(*AExpr.Args[1]);
    Step(AExpr.Pos);
    if (const auto* a = std::get_if<std::u16string>(&left)) {
      Charge(AExpr.Pos, std::min(a->size(), std::get<std::u16string>(right).size()));
    }
    switch (AExpr.Op) {
      case ptEqual: return left == right;
      case ptNotEqual: return left != right;
      case ptLower: return Less(left, right);
      case ptGreater: return Less(right, left);
      case ptLowerEqual: return !Less(right, left);
      case ptGreaterEqual: return !Less(left, right);
      default: break;
    }
    throw TRunError{AExpr.Pos, "Not a comparison"};
  }

  // False sorts before True. Strings compare by UTF-16 code unit, so the comparison is
  // case-sensitive.
  static bool Less(const TScriptValue& A, const TScriptValue& B) {
    if (const auto* a = std::get_if<int64_t>(&A)) return *a < std::get<int64_t>(B);
    if (const auto* a = std::get_if<bool>(&A)) return !*a && std::get<bool>(B);
    return std::get<std::u16string>(A) < std::get<std::u16string>(B);
  }

  // "div" truncates toward zero and "mod" takes the sign of A: -7 div 2 = -3 and -7 mod 2 = -1.
  // INT64_MIN div -1 is an overflow, while INT64_MIN mod -1 breaks out early and leaves result at
  // 0.
  int64_t Arithmetic(const TLink& ALink, int64_t A, int64_t B) {
    int64_t result = 0;
    bool overflow = false;
    switch (ALink.Op) {
      case ptPlus: overflow = __builtin_add_overflow(A, B, &result); break;
      case ptMinus: overflow = __builtin_sub_overflow(A, B, &result); break;
      case ptStar: overflow = __builtin_mul_overflow(A, B, &result); break;
      case ptDiv:
      case ptMod:
        if (B == 0) throw TRunError{ALink.Pos, "Division by zero"};
        if (A == INT64_MIN && B == -1) {
          overflow = ALink.Op == ptDiv;
          break;
        }
        result = ALink.Op == ptDiv ? A / B : A % B;
        break;
      case ptAnd: result = A & B; break;
      case ptOr: result = A | B; break;
      case ptXor: result = A ^ B; break;
      default: break;
    }
    if (overflow) throw TRunError{ALink.Pos, "Integer overflow"};
    return result;
  }

  // FSteps and FBytes only grow during a run; neither is reset between modules.
  int64_t FSteps = 0;
  int64_t FBytes = 0;
  int64_t FBytesAtClock = 0;
  int64_t FMaxSteps;
  int64_t FMaxMilliseconds;
  size_t FMaxStringLength;
  int64_t FMaxStringBytes;
  std::function<int64_t()> FClock;
  int64_t FStart;
};

std::string Where(const std::u16string& AModule, TPos APos) {
  return "[" + Utf8(AModule) + "] line " + std::to_string(APos.Line) + ", column " + std::to_string(APos.Column) +
         ": ";
}

}  // namespace

TScriptEngine::TScriptEngine() : FImpl(std::make_unique<TImpl>()) {}
TScriptEngine::~TScriptEngine() = default;

// Discards all modules, registrations and programs along with any errors. Storage owned by the
// host is left as it is.
void TScriptEngine::Reset() {
  FImpl = std::make_unique<TImpl>();
  FErrors.clear();
}

// The name is not checked for duplicates. AddCode adds to the first module with a given name, and
// every module is compiled.
void TScriptEngine::AddModule(const std::u16string& AName) {
  FImpl->Modules.emplace_back(AName, std::u16string());
  FImpl->Compiled = false;
}

// Each line gets CR LF after it, so the lexer's line numbers match the lines as added. The module
// name must match exactly, case included.
void TScriptEngine::AddCode(const std::u16string& AModule, const std::u16string& ALine) {
  for (auto& [name, text] : FImpl->Modules) {
    if (name != AModule) continue;
    text += ALine;
    text += u"\r\n";
    FImpl->Compiled = false;
    return;
  }
  throw EScriptError("Unknown module \"" + Utf8(AModule) + "\"");
}

// Registering a class again replaces it whole. For two properties with the same upper-cased name,
// emplace keeps the first.
void TScriptEngine::RegisterClassType(const std::u16string& AName, std::vector<TScriptProperty> AProperties) {
  TClassInfo info;
  info.Name = AName;
  for (TScriptProperty& property : AProperties) {
    const std::u16string key = Upper(property.Name);
    info.Properties.emplace(key, std::move(property));
  }
  FImpl->Classes[Upper(AName)] = std::move(info);
  FImpl->Compiled = false;  // the program points into the registrations
}

// The type, a class included, must already be registered. The engine keeps only the pointer, so
// the host's storage must outlive every compile and run that uses it.
void TScriptEngine::RegisterVariable(const std::u16string& AName, const std::u16string& ATypeName,
                                     TScriptValue* AStorage) {
  TType type;
  if (!FImpl->ResolveType(ATypeName, type)) throw EScriptError("Unknown type \"" + Utf8(ATypeName) + "\"");
  if (!AStorage) throw EScriptError("The variable \"" + Utf8(AName) + "\" has no storage");
  // The storage starts as a value of its type, so a script reads no empty value.
  if (type.Kind == TType::Integer && !std::holds_alternative<int64_t>(*AStorage)) *AStorage = int64_t{0};
  if (type.Kind == TType::Boolean && !std::holds_alternative<bool>(*AStorage)) *AStorage = false;
  if (type.Kind == TType::String && !std::holds_alternative<std::u16string>(*AStorage)) *AStorage = std::u16string();
  // An existing object keeps its Instance, and only its ClassName is set to the upper-cased name
  // that the compiler compares against.
  if (type.Kind == TType::Object) {
    auto* object = std::get_if<TScriptObject>(AStorage);
    if (!object) {
      *AStorage = TScriptObject{type.ClassName, nullptr};
    } else {
      object->ClassName = type.ClassName;
    }
  }
  // Registering a name again replaces the earlier registration.
  FImpl->HostVariables[Upper(AName)] = TVariable{AName, type, AStorage};
  FImpl->Compiled = false;  // the program points into the registrations
}

// The header is parsed with the script compiler, so the classes it names must be registered first;
// any error becomes an EScriptError that quotes the header.
void TScriptEngine::RegisterFunction(const std::u16string& AHeader, TScriptFunction AFunction) {
  try {
    TCompiler compiler(*FImpl, AHeader);
    TFunctionInfo info = compiler.ParseHeader();
    info.Call = std::move(AFunction);
    FImpl->Functions[Upper(info.Name)] = std::move(info);
    FImpl->Compiled = false;  // the program points into the registrations
  } catch (const TCompileError& e) {
    throw EScriptError("Bad function header \"" + Utf8(AHeader) + "\": " + e.Text);
  }
}

// Old programs and locals are dropped first, since the programs point into those locals. Each
// module gets its own compiler, so its variables are visible only in it, while host variables and
// functions are shared. A module with any error adds no program, and the engine counts as compiled
// only when no module had an error.
bool TScriptEngine::Compile() {
  FErrors.clear();
  FImpl->Programs.clear();
  FImpl->Locals.clear();
  FImpl->LocalVariables.clear();
  FImpl->Compiled = false;
  if (FImpl->Modules.empty()) FErrors.push_back("There is no module to compile");
  for (const auto& [name, text] : FImpl->Modules) {
    TCompiler module(*FImpl, text);
    std::vector<TCompileError> errors;
    try {
      auto program = module.ParseProgram();
      errors = module.Errors();
      if (errors.empty()) FImpl->Programs.emplace_back(name, std::move(program));
    } catch (const TCompileError& e) {
      errors = module.Errors();
      errors.push_back(e);
    }
    for (const TCompileError& error : errors) FErrors.push_back(Where(name, error.Pos) + error.Text);
  }
  FImpl->Compiled = FErrors.empty();
  return FImpl->Compiled;
}

// The modules run in the order they were added. The first run error stops the whole run, carrying
// the module's name and position, and the modules after it do not run.
void TScriptEngine::Run() {
  if (!FImpl->Compiled) throw EScriptError("The script has not been compiled");
  TInterpreter interpreter(*this);
  for (const auto& [name, body] : FImpl->Programs) {
    try {
      interpreter.Execute(*body);
    } catch (const TRunError& e) {
      throw EScriptError(Where(name, e.Pos) + e.Text);
    }
  }
}

}  // namespace iw
