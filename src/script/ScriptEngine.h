// A small Pascal script engine (no Qt): modules of script lines are compiled into a
// checked tree and interpreted. The host registers class types with properties,
// variables bound to its own storage, and functions given by their Pascal header;
// a script reaches nothing else (no files, no processes).
//
// Language: an optional "var" section, then "begin ... end."; statements are
// assignment, a function call, begin/end, if/then/else, while/do, repeat/until and
// for/to/downto; expressions over Integer (64-bit, overflow checked), Boolean and
// string with + - * div mod, and or xor not, the six comparisons, literals ('..',
// #13, True, False), variables, function calls and property chains (Memo1.Lines.Text).
//
// Runs are bounded by the work they do: every statement, loop round, call and
// operator is a step, and every code unit of text copied, joined, compared or handed
// to or from the host costs two bytes. A run stops with an EScriptError after
// MaxSteps steps, MaxStringBytes bytes of text or MaxMilliseconds (the clock is read
// every 1,024 steps, every MiB of text and after every host call), so a loop that
// never ends cannot hang the window, and the text it makes, so its memory, stays
// within MaxStringBytes; one string holds at most MaxStringLength code units.
// Nesting (parentheses, calls, property chains, statements) is bounded, and so is a
// run of operators such as "1+1+1..."; deeper or longer text is a compile error.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace iw {

// An instance of a registered class: its class name and the host's object.
struct TScriptObject {
  std::u16string ClassName;
  void* Instance = nullptr;
  // The same host object, whatever class name it was reached under.
  bool operator==(const TScriptObject& A) const { return Instance == A.Instance; }
};

using TScriptValue = std::variant<std::monostate, int64_t, bool, std::u16string, TScriptObject>;

// A compile or run-time error; the message names the module, line and column.
class EScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TScriptProperty {
  std::u16string Name;
  std::u16string TypeName;  // "Integer", "Boolean", "string" or a registered class
  std::function<TScriptValue(void* AInstance)> Get;
  std::function<void(void* AInstance, const TScriptValue& AValue)> Set;  // none: read-only
};

using TScriptFunction = std::function<TScriptValue(const std::vector<TScriptValue>& AArguments)>;

class TScriptEngine {
 public:
  static constexpr int64_t DefaultMaxSteps = 50'000'000;
  static constexpr int64_t DefaultMaxMilliseconds = 5'000;
  // 64 Mi code units: the built-in script handles a text of that length five times
  // (read, copied, passed to UpperCase, given back, written): 640 MiB of the text budget.
  static constexpr size_t DefaultMaxStringLength = size_t{64} * 1024 * 1024;
  static constexpr int64_t DefaultMaxStringBytes = int64_t{1024} * 1024 * 1024;

  TScriptEngine();
  ~TScriptEngine();
  TScriptEngine(const TScriptEngine&) = delete;
  TScriptEngine& operator=(const TScriptEngine&) = delete;

  // Forgets every module, registration and compiled program.
  void Reset();
  void AddModule(const std::u16string& AName);
  // Appends one line to a module (EScriptError for an unknown module).
  void AddCode(const std::u16string& AModule, const std::u16string& ALine);

  void RegisterClassType(const std::u16string& AName, std::vector<TScriptProperty> AProperties);
  // A variable whose value lives in the host's AStorage (kept alive by the host
  // until the run ends); ATypeName as for properties.
  void RegisterVariable(const std::u16string& AName, const std::u16string& ATypeName, TScriptValue* AStorage);
  // AHeader: "function Name(const A: string; B: Integer): string;".
  void RegisterFunction(const std::u16string& AHeader, TScriptFunction AFunction);

  // Compiles every module; false with Errors() filled on failure.
  bool Compile();
  const std::vector<std::string>& Errors() const { return FErrors; }
  // Runs the compiled program; throws EScriptError on a run-time error or when a
  // budget is spent. The program must have compiled.
  void Run();

  int64_t MaxSteps = DefaultMaxSteps;
  int64_t MaxMilliseconds = DefaultMaxMilliseconds;
  size_t MaxStringLength = DefaultMaxStringLength;
  int64_t MaxStringBytes = DefaultMaxStringBytes;
  // Milliseconds of a monotonic clock; empty: the system's steady clock.
  std::function<int64_t()> Clock;

  struct TImpl;

 private:
  std::unique_ptr<TImpl> FImpl;
  std::vector<std::string> FErrors;
};

}  // namespace iw
