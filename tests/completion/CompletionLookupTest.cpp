// The completion lookup at caret positions: tables of {caret, expression,
// expected entries} over one hand-written unit with a used unit registered.
#include <gtest/gtest.h>

#include <algorithm>

#include "EngineFixture.h"
#include "ModelDump.h"
#include "completion/FuzzyMatch.h"
#include "completion/MemberLists.h"
#include "completion/UnitNames.h"

using namespace iw::completion;
using namespace iw::completion::test;

namespace {

const char* const KUsedUnit =
    "unit Helpers;\n"
    "interface\n"
    "type\n"
    "  TStrHelper = record helper for string\n"
    "    function Upper: string;\n"
    "    function Len: Integer;\n"
    "  end;\n"
    "  TKinds = record\n"
    "    case Kind: Integer of\n"
    "      0: (A: Integer);\n"
    "      1: (B: Double; C: Char; case Boolean of True: (D: Byte));\n"
    "  end;\n"
    "var\n"
    "  Global: Integer;\n"
    "  Tagged: TKinds;\n"
    "implementation\n"
    "function TStrHelper.Upper: string; begin end;\n"
    "function TStrHelper.Len: Integer; begin end;\n"
    "end.\n";

const char* const KShapes =
    "unit Shapes;\n"                                                            // 1
    "interface\n"                                                               // 2
    "uses Helpers;\n"                                                           // 3
    "type\n"                                                                    // 4
    "  TShape = class\n"                                                        // 5
    "  private\n"                                                               // 6
    "    FSecret: Integer;\n"                                                   // 7
    "  public\n"                                                                // 8
    "    Caption: string;\n"                                                    // 9
    "    Count: Integer;\n"                                                     // 10
    "    function Area(const AScale: Integer; var ARound: Boolean): Double;\n"  // 11
    "    class function Make: TShape;\n"                                        // 12
    "    constructor Create;\n"                                                 // 13
    "  end;\n"                                                                  // 14
    "  TPoint3 = record\n"                                                      // 15
    "    X, Y, Z: Integer;\n"                                                   // 16
    "  end;\n"                                                                  // 17
    "  PPoint3 = ^TPoint3;\n"                                                   // 18
    "var\n"                                                                     // 19
    "  Shape: TShape;\n"                                                        // 20
    "  P: PPoint3;\n"                                                           // 21
    "  s: string;\n"                                                            // 22
    "implementation\n"                                                          // 23
    "function TShape.Area(const AScale: Integer; var ARound: Boolean): Double;\n"  // 24
    "var\n"                                                                     // 25
    "  LocalPoint: TPoint3;\n"                                                  // 26
    "begin\n"                                                                   // 27
    "  Result := 0;\n"                                                          // 28
    "end;\n"                                                                    // 29
    "class function TShape.Make: TShape;\n"                                     // 30
    "begin\n"                                                                   // 31
    "  Result := nil;\n"                                                        // 32
    "end;\n"                                                                    // 33
    "constructor TShape.Create;\n"                                              // 34
    "begin\n"                                                                   // 35
    "end;\n"                                                                    // 36
    "end.\n";

class CompletionLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    FEngine = std::make_unique<TCodeCompleteInfo>(FFolder.Path());
    ASSERT_TRUE(ParseText(*FEngine, KUsedUnit, false));
    ASSERT_TRUE(ParseText(*FEngine, KShapes, true));
  }
  TTempFolder FFolder;
  std::unique_ptr<TCodeCompleteInfo> FEngine;
};

struct TLookupCase {
  TPoint Caret;  // X column, Y line (1-based)
  const char* Expression;
  bool Params;
  std::vector<std::string> Expected;  // empty: the lookup gives false
};

// Runs each case's lookup at its caret: the entries it gives, or false for none.
void ExpectLookups(TCodeCompleteInfo& AEngine, const std::vector<TLookupCase>& ACases) {
  for (const TLookupCase& c : ACases) {
    SCOPED_TRACE(std::string(c.Expression) + " at line " + std::to_string(c.Caret.Y));
    AEngine.SetPrevListIsParams(false);
    AEngine.FindMethod(c.Caret);
    std::vector<std::string> entries;
    EXPECT_EQ(AEngine.TryGetValue(c.Expression, entries, true, c.Params), !c.Expected.empty());
    EXPECT_EQ(entries, c.Expected);
  }
}

const TPoint KOutside{1, 2};
const TPoint KInArea{3, 28};

TEST_F(CompletionLookup, EntriesAtTheCaret) {
  const std::vector<TLookupCase> cases = {
      {KOutside, "Shape.", false,
       WithRoot({"FSecret^:  Integer^field", "Caption^:  string^field", "Count^:  Integer^field",
                 "Area^(const AScale: Integer;var ARound: Boolean): Double;^function",
                 "Make^(): TShape;^function"})},
      {KOutside, "shape.ca", false, {"Caption^:  string^field"}},
      {KOutside, "Shape.cpation", false, {"Caption^:  string^field"}},  // two edits
      {KOutside, "Shape.Countx", false, {"Count^:  Integer^field"}},    // name + "^" compared
      {KOutside, "Shape.FS", false, {"FSecret^:  Integer^field"}},     // the unit's own class
      {KOutside, "P.", false, {"X^:  Integer^field", "Y^:  Integer^field", "Z^:  Integer^field"}},
      {KOutside, "TShape.", false, WithRoot({"Make^(): TShape;^function"}, true)},
      {KOutside, "s.", false, {"Upper^(): string;^function", "Len^(): Integer;^function"}},
      {KOutside, "Shape.Caption.le", false, {"Len^(): Integer;^function"}},
      {KOutside, "Sh", false, {"Shape"}},
      {KOutside, "gl", false, {"Global"}},  // a used unit's public name
      // A variant part's tag and the fields of every variant, nested ones too.
      {KOutside, "Tagged.", false,
       {"Kind^:  Integer^field", "A^:  Integer^field", "B^:  Double^field", "C^:  Char^field",
        "D^:  Byte^field"}},
      {KOutside, ".", false, {}},
      {KOutside, "", false, {}},
      {KOutside, "Nope.", false, {}},
      {KOutside, "Shape.Count.", false, {}},
      {KOutside, "Shape..", false, {}},
      {KOutside, "LocalPoint.", false, {}},
      {KInArea, "LocalPoint.", false,
       {"X^:  Integer^field", "Y^:  Integer^field", "Z^:  Integer^field"}},
      {KInArea, "FS", false, {"FSecret"}},
      {KInArea, "Lo", false, {"LocalPoint"}},
      // Two edits allowed, the names that begin with the filter first.
      {KInArea, "Loc", false, {"LocalPoint", "AScale", "Count", "Global", "ToString"}},
      {KOutside, "str", false, {"s", "Shape"}},  // the helper's key «STRING{B27E…}» is no name
      {KInArea, "AR", false, {"Area", "ARound"}},  // a parameter and the owner's routine
      {KOutside, "Shape.Area", true, {"const AScale: Integer;var ARound: Boolean"}},
  };
  for (const TLookupCase& c : cases) {
    SCOPED_TRACE(c.Expression);
    FEngine->SetPrevListIsParams(false);
    FEngine->FindMethod(c.Caret);
    std::vector<std::string> entries{"untouched"};
    const bool found = FEngine->TryGetValue(c.Expression, entries, true, c.Params);
    EXPECT_EQ(found, !c.Expected.empty());
    if (found) EXPECT_EQ(entries, c.Expected);
    else EXPECT_EQ(entries, std::vector<std::string>{"untouched"});
  }
}

// Parameter mode answers a call's routine only: the caller passes it when the
// caret follows the call's "(" or ","; anything else is a member or name list.
TEST_F(CompletionLookup, ParameterModeAnswersTheCallOnly) {
  std::vector<std::string> entries;
  ASSERT_TRUE(FEngine->TryGetValue("Shape.Area", entries, true, true));
  const std::vector<std::string> params{"const AScale: Integer;var ARound: Boolean"};
  EXPECT_EQ(entries, params);
  EXPECT_TRUE(FEngine->PrevList().FIsParams);
  // The same call asked again repeats the recorded list.
  entries.clear();
  ASSERT_TRUE(FEngine->TryGetValue("Shape.Area", entries, true, true));
  EXPECT_EQ(entries, params);
  // A member access inside the brackets («Area(Shape.Co») lists members,
  // never the recorded parameters; leaving the mode drops them.
  entries.clear();
  ASSERT_TRUE(FEngine->TryGetValue("Shape.Co", entries, true, false));
  EXPECT_EQ(entries, std::vector<std::string>{"Count^:  Integer^field"});
  EXPECT_FALSE(FEngine->PrevList().FIsParams);
  // Only a routine of exactly that name has a parameter list.
  EXPECT_FALSE(FEngine->TryGetValue("Shape.Ar", entries, true, true));
  EXPECT_FALSE(FEngine->TryGetValue("Shape.Count", entries, true, true));
  EXPECT_FALSE(FEngine->TryGetValue("Zzz", entries, true, true));
  EXPECT_FALSE(FEngine->TryGetValue("Shape", entries, true, true));
}

// Ancestors, cycles, a missing ancestor and a generic class; the carets are
// found by the comments that mark their lines.
const char* const KAnimals =
    "unit Animals;\n"
    "interface\n"
    "type\n"
    "  TAnimal = class\n"
    "  private\n"
    "    FSecret: Integer;\n"
    "  protected\n"
    "    FLegs: Integer;\n"
    "  public\n"
    "    Name: string;\n"
    "    procedure Speak; virtual;\n"
    "    class function Kingdom: string;\n"
    "    constructor Create;\n"
    "  end;\n"
    "  TDog = class(TAnimal)\n"
    "  public\n"
    "    Owner: string;\n"
    "    procedure Speak; override;\n"
    "    class function Breeds: Integer;\n"
    "  end;\n"
    "  TLoopA = class(TLoopB)\n"
    "  public\n"
    "    A: Integer;\n"
    "  end;\n"
    "  TLoopB = class(TLoopA)\n"
    "  public\n"
    "    B: Integer;\n"
    "  end;\n"
    "  TCustomer = class(TObject)\n"
    "  public\n"
    "    Age: Integer;\n"
    "    class function DefaultAge: Integer;\n"
    "    constructor Create;\n"
    "  end;\n"
    "  TPup = class(Animals.TDog)\n"
    "  public\n"
    "    Toy: string;\n"
    "  end;\n"
    "  TPack<T> = class(TAnimal)\n"
    "  private\n"
    "    FItems: Integer;\n"
    "  public\n"
    "    procedure Add(const AItem: T);\n"
    "  end;\n"
    "var\n"
    "  Dog: TDog;\n"
    "  Loop: TLoopA;\n"
    "  Customer: TCustomer;\n"
    "  Pack: TPack<Integer>;\n"
    "implementation\n"
    "procedure TDog.Speak;\n"
    "begin\n"
    "  // in-dog\n"
    "end;\n"
    "procedure TPack<T>.Add(const AItem: T);\n"
    "begin\n"
    "  // in-pack\n"
    "end;\n"
    "procedure Walk(AMiles: Integer);\n"
    "var\n"
    "  C: TCustomer;\n"
    "begin\n"
    "  // in-walk\n"
    "end;\n"
    "end.\n";

TEST(CompletionLookupTypes, AncestorsGenericsAndRoutineScopes) {
  TTempFolder folder;
  TCodeCompleteInfo engine(folder.Path());
  // The caret stood in a routine before the unit's first parse.
  engine.FindMethod(CaretAt(KAnimals, "in-walk"));
  ASSERT_TRUE(ParseText(engine, KAnimals));
  const TPoint outside{1, 2}, inDog = CaretAt(KAnimals, "in-dog"),
               inPack = CaretAt(KAnimals, "in-pack"), inWalk = CaretAt(KAnimals, "in-walk");
  const std::vector<std::string> animalPublic{"Name^:  string^field", "Speak^();^procedure",
                                              "Kingdom^(): string;^function"};
  const std::vector<std::string> packAll{"FItems^:  Integer^field", "Add^(const AItem: T);^procedure",
                                         "FSecret^:  Integer^field", "FLegs^:  Integer^field"};
  const auto with = [](std::vector<std::string> AHead, const std::vector<std::string>& ATail) {
    AHead.insert(AHead.end(), ATail.begin(), ATail.end());
    return AHead;
  };
  const std::vector<TLookupCase> cases = {
      {inWalk, "C.", false, WithRoot({"Age^:  Integer^field", "DefaultAge^(): Integer;^function"})},
      {inWalk, "AM", false, {"AMiles"}},
      // The heir's members, then the ancestor's; the heir's Speak hides the
      // ancestor's. The unit that declares both sees the private members too.
      {outside, "Dog.", false,
       WithRoot({"Owner^:  string^field", "Speak^();^procedure", "Breeds^(): Integer;^function",
                 "FSecret^:  Integer^field", "FLegs^:  Integer^field", "Name^:  string^field",
                 "Kingdom^(): string;^function"})},
      {outside, "Dog.na", false, {"Name^:  string^field"}},
      {outside, "TDog.", false,
       WithRoot({"Breeds^(): Integer;^function", "Kingdom^(): string;^function"}, true)},
      {outside, "TAnimal.", false, WithRoot({"Kingdom^(): string;^function"}, true)},
      // TObject named as the ancestor, declared by no unit here: the built-in one.
      {outside, "TCustomer.", false, WithRoot({"DefaultAge^(): Integer;^function"}, true)},
      {outside, "Loop.", false, {"A^:  Integer^field", "B^:  Integer^field"}},  // a cycle
      {outside, "TPup.", false,  // an ancestor named with its unit
       WithRoot({"Breeds^(): Integer;^function", "Kingdom^(): string;^function"}, true)},
      {outside, "Pack.", false, WithRoot(with(packAll, animalPublic))},
      // Inside a routine of the type: the same, and the same names in scope.
      {inPack, "Self.", false, WithRoot(with(packAll, animalPublic))},
      {inPack, "FI", false, {"FieldAddress", "FItems"}},  // the generic owner's own members, TObject's
      {inPack, "FL", false, {"FLegs"}},
      {inPack, "FS", false, {"FSecret"}},  // an ancestor of the same unit
      {inDog, "Self.Na", false, {"Name^:  string^field"}},
      {inDog, "Ow", false, {"Owner"}},
      {inDog, "Dog.FL", false, {"FLegs^:  Integer^field"}},
      {outside, "Dog.FL", false, {"FLegs^:  Integer^field"}},
  };
  ExpectLookups(engine, cases);
}

// Who sees which members: the unit that declares a class sees its private
// and protected members everywhere, through any variable and in a descendant
// of the same unit; another unit's class shows its public members, and its
// protected ones to a descendant's own code and, through a descendant declared
// in the unit, to all of its code. Strict private members are
// the class's own code's; strict protected ones also its descendants' code.
const char* const KZoo =
    "unit Zoo;\n"
    "interface\n"
    "type\n"
    "  TBeast = class\n"
    "  strict protected\n"
    "    Fang: Integer;\n"
    "  private\n"
    "    Hidden: Integer;\n"
    "  protected\n"
    "    Mane: Integer;\n"
    "  public\n"
    "    Tag: Integer;\n"
    "  end;\n"
    "implementation\n"
    "end.\n";

const char* const KFarm =
    "unit Farm;\n"
    "interface\n"
    "uses Zoo;\n"
    "type\n"
    "  TBarn = class\n"
    "  strict private\n"
    "    Key: Integer;\n"
    "  strict protected\n"
    "    Latch: Integer;\n"
    "  private\n"
    "    Hay: Integer;\n"
    "  protected\n"
    "    Door: Integer;\n"
    "  public\n"
    "    procedure Open;\n"
    "  end;\n"
    "  TShed = class(TBarn)\n"
    "  public\n"
    "    procedure Lock;\n"
    "  end;\n"
    "  TCage = class(TBeast)\n"
    "  public\n"
    "    procedure Feed;\n"
    "  end;\n"
    "var\n"
    "  Barn: TBarn;\n"
    "  Shed: TShed;\n"
    "  Cage: TCage;\n"
    "  Beast: TBeast;\n"
    "implementation\n"
    "procedure TBarn.Open;\n"
    "begin\n"
    "  // in-open\n"
    "end;\n"
    "procedure TShed.Lock;\n"
    "begin\n"
    "  // in-lock\n"
    "end;\n"
    "procedure TCage.Feed;\n"
    "begin\n"
    "  // in-feed\n"
    "end;\n"
    "end.\n";

TEST(CompletionLookupVisibility, DeclaringUnitDescendantsAndOtherUnits) {
  TTempFolder folder;
  TCodeCompleteInfo engine(folder.Path());
  ASSERT_TRUE(ParseText(engine, KZoo, false));
  ASSERT_TRUE(ParseText(engine, KFarm));
  const TPoint outside{1, 2}, inOpen = CaretAt(KFarm, "in-open"), inLock = CaretAt(KFarm, "in-lock"),
               inFeed = CaretAt(KFarm, "in-feed");
  const std::vector<std::string> barn =
      WithRoot({"Hay^:  Integer^field", "Door^:  Integer^field", "Open^();^procedure"});
  const std::vector<std::string> shed = WithRoot(
      {"Lock^();^procedure", "Hay^:  Integer^field", "Door^:  Integer^field", "Open^();^procedure"});
  const std::vector<TLookupCase> cases = {
      // The declaring unit, outside any routine and in another class's routine.
      {outside, "Barn.", false, barn},
      {inFeed, "Barn.Ha", false, {"Hay^:  Integer^field"}},
      // A descendant of the same unit: the ancestor's private members too.
      {outside, "Shed.", false, shed},
      {inLock, "Self.", false,
       WithRoot({"Lock^();^procedure", "Hay^:  Integer^field", "Door^:  Integer^field",
                 "Open^();^procedure", "Latch^:  Integer^field"})},
      {inLock, "Ha", false, {"Hay"}},
      {inOpen, "Shed.Do", false, {"Door^:  Integer^field"}},
      // Another unit's class: public only, also in a descendant's routine.
      {outside, "Beast.", false, WithRoot({"Tag^:  Integer^field"})},
      {inFeed, "Beast.", false, WithRoot({"Tag^:  Integer^field"})},
      // Through a class declared here, all of this unit's code sees the
      // protected members it inherits from another unit's class.
      {outside, "Cage.", false,
       WithRoot({"Feed^();^procedure", "Mane^:  Integer^field", "Tag^:  Integer^field"})},
      {inOpen, "Cage.Ma", false, {"Mane^:  Integer^field"}},
      // A descendant's own code sees the protected members, never the private.
      {inFeed, "Self.", false,
       WithRoot({"Feed^();^procedure", "Mane^:  Integer^field", "Tag^:  Integer^field",
                 "Fang^:  Integer^field"})},
      {inFeed, "Cage.Ma", false, {"Mane^:  Integer^field"}},
      {inFeed, "Ma", false, {"Mane"}},
      {inFeed, "Hi", false, {}},
      {inFeed, "Self.Hi", false, {}},
      // Strict private: the class's own code, through any variable of its type.
      {outside, "Barn.Ke", false, {}},
      {inLock, "Self.Ke", false, {}},
      {inOpen, "Self.Ke", false, {"Key^:  Integer^field"}},
      {inOpen, "Barn.Ke", false, {"Key^:  Integer^field"}},
      // Strict protected: the class's and its descendants' own code.
      {outside, "Barn.La", false, {}},
      {inFeed, "Barn.La", false, {}},
      {inLock, "Self.La", false, {"Latch^:  Integer^field"}},
      {inLock, "La", false, {"Latch"}},
      {inLock, "Barn.La", false, {}},
      {outside, "Cage.Fa", false, {}},
      {inFeed, "Fa", false, {"Fang"}},
  };
  ExpectLookups(engine, cases);
}

// A routine nested in a method of a class whose field types live in another
// unit: the nested routine's code sees its own locals, those of the routines
// around it, Self and the members of the method's class and its ancestors.
const char* const KDefs =
    "unit Defs;\n"
    "interface\n"
    "type\n"
    "  TFieldDefs = class\n"
    "  public\n"
    "    Version: Integer;\n"
    "    procedure Clear;\n"
    "  end;\n"
    "  TConfig = record\n"
    "    Width: Integer;\n"
    "  end;\n"
    "const\n"
    "  DefaultConfig: TConfig = (Width: 1);\n"
    "implementation\n"
    "procedure TFieldDefs.Clear; begin end;\n"
    "end.\n";

const char* const KFiles =
    "unit Files;\n"
    "interface\n"
    "uses Defs;\n"
    "type\n"
    "  TBase = class\n"
    "  protected\n"
    "    FBaseDefs: TFieldDefs;\n"
    "  end;\n"
    "  TFile = class(TBase)\n"
    "  protected\n"
    "    FFieldDefs: TFieldDefs;\n"
    "  public\n"
    "    property FieldDefs: TFieldDefs read FFieldDefs;\n"
    "    procedure Open;\n"
    "  end;\n"
    "var\n"
    "  Width: TFile;\n"
    "implementation\n"
    "procedure Helper(const AName: string);\n"
    "begin\n"
    "end;\n"
    "procedure TFile.Open;\n"
    "var\n"
    "  Outer: TConfig;\n"
    "\n"
    "  procedure GetVersion(AStep: Integer);\n"
    "  var\n"
    "    Inner: TFieldDefs;\n"
    "\n"
    "    function Deeper: TFieldDefs;\n"
    "    var\n"
    "      Width: TFieldDefs;\n"
    "    begin\n"
    "      // in-deeper\n"
    "    end;\n"
    "\n"
    "  begin\n"
    "    // in-nested\n"
    "  end;\n"
    "\n"
    "begin\n"
    "  // in-open\n"
    "end;\n"
    "end.\n";

TEST(CompletionLookupScopes, NestedRoutinesSeeTheirMethodsClassAndLocals) {
  TTempFolder folder;
  TCodeCompleteInfo engine(folder.Path());
  ASSERT_TRUE(ParseText(engine, KDefs, false));
  ASSERT_TRUE(ParseText(engine, KFiles));
  const TPoint inOpen = CaretAt(KFiles, "in-open"), inNested = CaretAt(KFiles, "in-nested"),
               inDeeper = CaretAt(KFiles, "in-deeper");
  const std::vector<std::string> defs = WithRoot({"Version^:  Integer^field", "Clear^();^procedure"});
  const std::vector<std::string> config{"Width^:  Integer^field"};
  std::vector<TLookupCase> cases;
  for (const TPoint caret : {inOpen, inNested, inDeeper}) {
    cases.push_back({caret, "FFieldDefs.", false, defs});  // a field of Self
    cases.push_back({caret, "Self.FFieldDefs.", false, defs});
    cases.push_back({caret, "FBaseDefs.", false, defs});  // a field of an ancestor
    cases.push_back({caret, "FieldDefs.", false, defs});  // a property typed in another unit
    cases.push_back({caret, "DefaultConfig.", false, config});  // a typed constant
    cases.push_back({caret, "Outer.", false, config});  // the method's own local
  }
  for (const TPoint caret : {inNested, inDeeper}) {
    cases.push_back({caret, "Inner.", false, defs});
    cases.push_back({caret, "AStep", false, {"AStep", "AfterConstruction"}});
  }
  cases.push_back({inDeeper, "Result.", false, defs});  // a function's result
  cases.push_back({inNested, "Result.", false, {}});
  cases.push_back({inOpen, "Inner.", false, {}});  // a nested routine's local stays inside it
  cases.push_back({inOpen, "AStep", false, {"AfterConstruction"}});  // TObject's, two edits
  // The nearest declaration of a name wins: a local hides the unit's variable.
  cases.push_back({inDeeper, "Width.", false, defs});
  cases.push_back({inNested, "Width.", false,
                   WithRoot({"FFieldDefs^:  TFieldDefs^field", "FieldDefs^:  TFieldDefs^property",
                             "Open^();^procedure", "FBaseDefs^:  TFieldDefs^field"})});
  // After a called routine's "(": its parameters, the nearest declaration's.
  cases.push_back({inOpen, "GetVersion", true, {" AStep: Integer"}});
  cases.push_back({inDeeper, "getversion", true, {" AStep: Integer"}});
  cases.push_back({inDeeper, "Open", true, {""}});  // a method of Self without parameters
  cases.push_back({inDeeper, "Deeper", true, {""}});
  cases.push_back({inOpen, "Deeper", true, {}});
  cases.push_back({inDeeper, "Helper", true, {"const AName: string"}});  // a routine of the implementation  // nested in GetVersion, not visible here
  ExpectLookups(engine, cases);
  // The routine the caret is in is the innermost one.
  ASSERT_TRUE(engine.FindMethod(inDeeper));
  EXPECT_EQ(engine.CurrentMethod()->Name(), "Deeper");
  EXPECT_FALSE(engine.FindMethod({1, 2}));
  EXPECT_TRUE(engine.ScopeValues("Inner").empty());  // leaving takes every routine's names away
  EXPECT_TRUE(engine.ScopeValues("FFieldDefs").empty());
}

// Declarations of the implementation part: the unit's own code sees them,
// a unit that uses it does not.
const char* const KPrivate =
    "unit Private;\n"
    "interface\n"
    "procedure Run;\n"
    "implementation\n"
    "type\n"
    "  TLookupRec = record\n"
    "    Depth: Integer;\n"
    "  end;\n"
    "  TWorker = class\n"
    "  private\n"
    "    FRec: TLookupRec;\n"
    "  public\n"
    "    procedure Work;\n"
    "  end;\n"
    "const\n"
    "  Start: TLookupRec = (Depth: 0);\n"
    "var\n"
    "  Hidden: TLookupRec;\n"
    "procedure TWorker.Work;\n"
    "begin\n"
    "  // in-work\n"
    "end;\n"
    "procedure Run;\n"
    "type\n"
    "  TLocal = record\n"
    "    Here: Integer;\n"
    "  end;\n"
    "var\n"
    "  Item: TLookupRec;\n"
    "  Loc: TLocal;\n"
    "  Locs: array of TLocal;\n"
    "begin\n"
    "  // in-run\n"
    "end;\n"
    "end.\n";

TEST(CompletionLookupScopes, ImplementationDeclarationsServeTheirOwnUnit) {
  TTempFolder folder;
  TCodeCompleteInfo engine(folder.Path());
  ASSERT_TRUE(ParseText(engine, KPrivate));
  const TPoint inRun = CaretAt(KPrivate, "in-run"), inWork = CaretAt(KPrivate, "in-work");
  const std::vector<std::string> rec{"Depth^:  Integer^field"};
  const std::vector<TLookupCase> cases = {
      {inRun, "Item.", false, rec},
      {inRun, "Hidden.", false, rec},
      {inRun, "Start.", false, rec},
      {inRun, "Hidd", false, {"Hidden"}},
      {inWork, "FRec.", false, rec},
      {inWork, "Self.FRec.", false, rec},
      {inWork, "Self.", false, WithRoot({"FRec^:  TLookupRec^field", "Work^();^procedure"})},
      // A routine's own type, for its own code only.
      {inRun, "Loc.", false, {"Here^:  Integer^field"}},
      {inRun, "Locs[].", false, {"Here^:  Integer^field"}},
      {inWork, "Loc.", false, {}},
  };
  ExpectLookups(engine, cases);
  // Another unit's code: only the interface.
  ASSERT_TRUE(ParseText(engine, "unit User; interface uses Private; implementation end."));
  EXPECT_TRUE(engine.ScopeValues("Hidden").empty());
  EXPECT_TRUE(engine.ScopeValues("Run").size() == 1);
  EXPECT_FALSE(engine.HasType("TLookupRec"));
}

// In the Mac dialect a unit may end after its interface part (the form of the
// compiler's Mac interface units): a unit that uses one sees its names.
const char* const KMacUnit =
    "{$mode macpas}\n"
    "unit MacThing;\n"
    "interface\n"
    "const\n"
    "  kMacLimit = 42;\n"
    "type\n"
    "  MacRec = record\n"
    "    alpha: Integer;\n"
    "  end;\n"
    "function MacAdd(a: Integer; ...): Integer; external name '_MacAdd';\n"
    "procedure MacSet(property: Integer); external name '_MacSet';\n"
    "var\n"
    "  gMacRec: MacRec;\n"
    "end.\n";

TEST(CompletionLookupScopes, AMacUnitWithoutImplementationServesItsUsers) {
  TTempFolder folder;
  TCodeCompleteInfo engine(folder.Path());
  ASSERT_TRUE(ParseText(engine, KMacUnit, false));
  const std::string user =
      "unit User; interface uses MacThing; implementation\n"
      "procedure Q;\n"
      "begin\n"
      "  // in-q\n"
      "end;\n"
      "end.\n";
  ASSERT_TRUE(ParseText(engine, user));
  engine.FindMethod(CaretAt(user, "in-q"));
  std::vector<std::string> entries;
  EXPECT_TRUE(engine.TryGetValue("gMacRec.", entries, true, false));
  EXPECT_EQ(entries, std::vector<std::string>{"alpha^:  Integer^field"});
  for (const char* name : {"kMacLimit", "MacRec", "MacAdd", "MacSet", "gMacRec"})
    EXPECT_EQ(engine.ScopeValues(name).size(), 1u) << name;
  entries.clear();
  EXPECT_TRUE(engine.TryGetValue("MacAdd", entries, true, true));
  EXPECT_EQ(entries, std::vector<std::string>{" a: Integer"});
  entries.clear();
  EXPECT_TRUE(engine.TryGetValue("MacSet", entries, true, true));
  EXPECT_EQ(entries, std::vector<std::string>{" property: Integer"});
}

// In the other dialect's modes a routine's body may leave out the parameter
// list and a function's result type that its declaration gives: its code sees
// the declaration's parameters and Result, as the compiler's does. Not where
// the name is overloaded: the compiler then takes the body as the declaration
// without parameters, or refuses it (a single declaration marked overload).
const char* const KShortBodies =
    "unit ShortBodies;\n"
    "{$mode delphi}\n"
    "interface\n"
    "type\n"
    "  TPt = record X: Integer; end;\n"
    "  TCanvas = class\n"
    "  public\n"
    "    procedure Draw(Pixf: TPt);\n"
    "    function Get(Slot: TPt): TPt;\n"
    "    procedure Pick; overload;\n"
    "    procedure Pick(Spot: TPt); overload;\n"
    "    procedure Once(Mark: TPt); overload;\n"
    "  end;\n"
    "procedure Plain(Q: TPt);\n"
    "implementation\n"
    "procedure TCanvas.Draw;\nbegin\n  // in-draw\nend;\n"
    "function TCanvas.Get;\nbegin\n  // in-get\nend;\n"
    "procedure TCanvas.Pick;\nbegin\n  // in-pick\nend;\n"
    "procedure TCanvas.Pick(Spot: TPt);\nbegin\nend;\n"
    "procedure TCanvas.Once;\nbegin\n  // in-once\nend;\n"
    "procedure Plain;\nbegin\n  // in-plain\nend;\n"
    "end.\n";

TEST(CompletionLookupScopes, ABodyWithoutItsParameterListHasTheDeclarations) {
  TTempFolder folder;
  TCodeCompleteInfo engine(folder.Path());
  ASSERT_TRUE(ParseText(engine, KShortBodies));
  const std::vector<std::string> pt{"X^:  Integer^field"};
  const std::vector<TLookupCase> cases = {
      {CaretAt(KShortBodies, "in-draw"), "Pixf.", false, pt},
      {CaretAt(KShortBodies, "in-get"), "Slot.", false, pt},
      {CaretAt(KShortBodies, "in-get"), "Result.", false, pt},
      {CaretAt(KShortBodies, "in-plain"), "Q.", false, pt},
      {CaretAt(KShortBodies, "in-pick"), "Spot.", false, {}},
      {CaretAt(KShortBodies, "in-once"), "Mark.", false, {}},
  };
  ExpectLookups(engine, cases);
}

// A method resolution clause maps an interface's routine to one of the
// class's; it declares no member: no list of the class or its descendants
// offers it, nor does a bare name.
const char* const KResolving =
    "unit Resolving;\n"
    "{$mode objfpc}{$interfaces corba}\n"
    "interface\n"
    "type\n"
    "  IFoo = interface\n"
    "    function GetComponent: TObject;\n"
    "  end;\n"
    "  TComp = class(TObject, IFoo)\n"
    "  public\n"
    "    function IFoo.GetComponent = IntfGetComponent;\n"
    "    function IntfGetComponent: TObject;\n"
    "  end;\n"
    "  TChild = class(TComp)\n"
    "  end;\n"
    "var\n"
    "  Child: TChild;\n"
    "implementation\n"
    "function TComp.IntfGetComponent: TObject;\nbegin\n  // in-comp\nend;\n"
    "end.\n";

TEST(CompletionLookupScopes, AMethodResolutionClauseIsNoMember) {
  TTempFolder folder;
  TCodeCompleteInfo engine(folder.Path());
  ASSERT_TRUE(ParseText(engine, KResolving));
  const TPoint inComp = CaretAt(KResolving, "in-comp");
  const std::vector<std::string> members = WithRoot({"IntfGetComponent^(): TObject;^function"});
  const std::vector<TLookupCase> cases = {
      {inComp, "Child.", false, members},
      {inComp, "Self.", false, members},
      {inComp, "IFoo", false, {"IFoo"}},
  };
  ExpectLookups(engine, cases);
}

TEST(CompletionLookupSteps, FilterAndParameterTexts) {
  std::vector<std::string> list{" Caption^:  string^field", "Count^:  Integer", "X", ""};
  TCodeCompleteInfo::FilterByPrefix(false, list, "zz");
  EXPECT_EQ(list.size(), 4u);  // without a tail nothing is filtered
  TCodeCompleteInfo::FilterByPrefix(true, list, "CA");
  EXPECT_EQ(list, std::vector<std::string>{" Caption^:  string^field"});
  // What begins with the typed text comes first, then what the tolerance lets through.
  std::vector<std::string> names{"IndexNames^(): Integer;^function", "Insert^(AValue: Integer);^procedure",
                                 "Inspect", "inSERTION"};
  TCodeCompleteInfo::FilterByPrefix(true, names, "Inse");
  EXPECT_EQ(names, (std::vector<std::string>{"Insert^(AValue: Integer);^procedure", "inSERTION",
                                             "IndexNames^(): Integer;^function", "Inspect"}));

  std::vector<std::string> routines{"Bar^(const A: Integer;var B: string): Boolean;^function",
                                    "Field^:  Integer^field", "Open^(A: Integer"};
  TCodeCompleteInfo::ExtractParams(true, routines);
  EXPECT_EQ(routines, (std::vector<std::string>{"const A: Integer;var B: string", "A: Integer"}));
}

// A member list is made level by level, nearest first: a name listed by a
// nearer level hides it in every farther one (letter case ignored), while
// the overloads of one level all stay.
TEST(CompletionLookupSteps, NearerLevelsHideTheNamesTheyDeclare) {
  std::vector<std::string> list;
  TEntryNames names;
  AppendNotHidden(list, names,
                  {"Add^(A: Integer);^procedure", "Add^(A: string);^procedure", "Size^:  Integer^field"});
  AppendNotHidden(list, names,
                  {"ADD^();^procedure", "Count^:  Integer^field", "Count^(): Integer;^function"});
  AppendNotHidden(list, names, {"count^:  Byte^field", "size^:  Byte^field", "Last^:  Byte^field"});
  EXPECT_EQ(list, (std::vector<std::string>{"Add^(A: Integer);^procedure", "Add^(A: string);^procedure",
                                            "Size^:  Integer^field", "Count^:  Integer^field",
                                            "Count^(): Integer;^function", "Last^:  Byte^field"}));
}

// Filtering reads only the head of an ASCII entry; one with other letters is
// widened whole and matched by its upper case the same way.
TEST(CompletionLookupSteps, FilterWidensOnlyEntriesBeyondAscii) {
  std::vector<std::string> list;
  for (int i = 0; i < 1000; ++i) list.push_back("  Routine" + std::to_string(i) + "^(A: Integer);^procedure");
  list.push_back("größe");
  list.push_back("RÖHRE");
  list.push_back("ro");
  const uint64_t before = TCodeCompleteInfo::WidenedEntries();
  TCodeCompleteInfo::FilterByPrefix(true, list, "rö");
  EXPECT_EQ(TCodeCompleteInfo::WidenedEntries() - before, 1u);  // «RÖHRE»
  EXPECT_EQ(list, std::vector<std::string>{"RÖHRE"});
  // Those that begin with the text, then those within the tolerance.
  list = {"Ro", "rOUTE^:  Integer", "  Routine7^(A: Integer);^procedure", "Rout", "Riutine", "Ztrail"};
  TCodeCompleteInfo::FilterByPrefix(true, list, "rout");
  EXPECT_EQ(list, (std::vector<std::string>{"rOUTE^:  Integer", "  Routine7^(A: Integer);^procedure", "Rout",
                                             "Ro", "Riutine"}));
  EXPECT_EQ(TCodeCompleteInfo::WidenedEntries() - before, 1u);
}

// Operators named by their symbol are declared like routines but never called
// by name: neither a bare name nor a member list offers them.
TEST(CompletionLookupSteps, OperatorsNamedBySymbolsAreNotListed) {
  TTempFolder folder;
  TCodeCompleteInfo engine(folder.Path());
  ASSERT_TRUE(ParseText(engine,
                        "unit Vectors;\n"
                        "interface\n"
                        "type\n"
                        "  TVec = record\n"
                        "    X: Integer;\n"
                        "    class operator +(const A, B: TVec): TVec;\n"
                        "    class operator Add(const A, B: TVec): TVec;\n"
                        "  end;\n"
                        "operator - (const A, B: TVec) R: TVec;\n"
                        "function VecLen(const V: TVec): Integer;\n"
                        "var\n"
                        "  Origin: TVec;\n"
                        "implementation\n"
                        "end.\n"));
  std::vector<std::string> members;
  ASSERT_TRUE(engine.TryGetValue("Origin.", members, true, false));
  std::vector<std::string> names;
  for (const std::string& entry : members) names.push_back(EntryName(entry));
  EXPECT_EQ(names, (std::vector<std::string>{"X", "Add"}));
  const std::vector<std::string> bare = engine.BareNames({});
  EXPECT_TRUE(std::find(bare.begin(), bare.end(), "VecLen") != bare.end());
  for (const std::string& name : bare) EXPECT_TRUE(name != "-" && name != "+") << name;
}

// Listing every name again while the scope stays as it was (the caret still in
// the same routine) reads none of the scope again; a caret moved into another
// routine lists that routine's names.
TEST(CompletionLookupSteps, BareNamesReadTheScopeOnlyAfterItChanged) {
  TTempFolder folder;
  TCodeCompleteInfo engine(folder.Path());
  ASSERT_TRUE(ParseText(engine,
                        "unit Scoped;\ninterface\nvar Shared: Integer;\nimplementation\n"
                        "procedure A;\nvar LocalA: Integer;\nbegin\n\nend;\n"
                        "procedure B;\nvar LocalB: Integer;\nbegin\n\nend;\nend.\n"));
  const auto has = [](const std::vector<std::string>& ANames, const char* AName) {
    return std::find(ANames.begin(), ANames.end(), AName) != ANames.end();
  };
  engine.FindMethod({3, 8});
  const std::vector<std::string> first = engine.BareNames({});
  EXPECT_TRUE(has(first, "LocalA") && has(first, "Shared") && !has(first, "LocalB"));
  const uint64_t read = TCodeCompleteInfo::ScopeNamesRead();
  EXPECT_EQ(engine.BareNames({}), first);
  engine.FindMethod({5, 8});  // typing on in the same routine
  EXPECT_EQ(engine.BareNames({}), first);
  EXPECT_EQ(TCodeCompleteInfo::ScopeNamesRead(), read);
  const std::vector<std::string> shared = engine.BareNames("Sha");
  EXPECT_TRUE(has(shared, "Shared") && !shared.empty() && shared.front() == "Shared");
  engine.FindMethod({3, 13});
  const std::vector<std::string> second = engine.BareNames({});
  EXPECT_TRUE(has(second, "LocalB") && has(second, "Shared") && !has(second, "LocalA"));
  EXPECT_GT(TCodeCompleteInfo::ScopeNamesRead(), read);
}

// A property redeclared without its type («property P3;») lists the type of
// its nearest typed declaration, found in one walk down the ancestors for the
// whole list: a chain in which each class redeclares one of its root's
// properties compares names as many times as it has levels, not their square.
TEST(CompletionLookupSteps, RedeclaredPropertiesTakeTheirTypesInOneWalk) {
  constexpr int KDepth = 300;
  constexpr int KMiddle = KDepth / 2;
  std::string text = "unit Chain;\ninterface\ntype\n  TC0 = class\n  public\n";
  for (int i = 1; i <= KDepth; ++i) text += "    property P" + std::to_string(i) + ": Integer read F;\n";
  text += "  end;\n";
  for (int i = 1; i <= KDepth; ++i) {
    text += "  TC" + std::to_string(i) + " = class(TC" + std::to_string(i - 1) + ")\n  published\n";
    text += "    property P" + std::to_string(i) + ";\n";
    // Nearer than the root's: the last property's type here.
    if (i == KMiddle) text += "    property P" + std::to_string(KDepth) + ": Word read F;\n";
    text += "  end;\n";
  }
  text += "var\n  a: TC" + std::to_string(KDepth) + ";\nimplementation\nend.\n";
  TTempFolder folder;
  TCodeCompleteInfo engine(folder.Path());
  ASSERT_TRUE(ParseText(engine, text));
  engine.FindMethod({1, 2});
  std::vector<std::string> entries;
  const uint64_t before = NameComparisons();
  ASSERT_TRUE(engine.TryGetValue("a.", entries, true, false));
  EXPECT_LT(NameComparisons() - before, 20u * KDepth);
  for (int i = 1; i <= KDepth; ++i) {
    const std::string entry =
        "P" + std::to_string(i) + "^:  " + (i == KDepth ? "Word" : "Integer") + "^property";
    EXPECT_NE(std::find(entries.begin(), entries.end(), entry), entries.end()) << entry;
  }
}

// A call's "(" finds its routine among thousands without comparing its name
// with each of theirs; one the unit does not declare is found in none.
TEST(CompletionLookupSteps, ParametersOfOneRoutineAmongManyComparesFewNames) {
  TTempFolder folder;
  TCodeCompleteInfo engine(folder.Path());
  std::string text = "unit Many;\ninterface\n";
  for (int i = 0; i < 2000; ++i) text += "procedure Routine" + std::to_string(i) + "(A: Integer);\n";
  text += "procedure Target(const AText: string; ACount: Integer);\nimplementation\n";
  for (int i = 0; i < 2000; ++i)
    text += "procedure Routine" + std::to_string(i) + "(A: Integer); begin end;\n";
  text += "procedure Target(const AText: string; ACount: Integer); begin end;\n";
  text += "procedure Hidden(B: Byte); begin end;\nend.\n";
  ASSERT_TRUE(ParseText(engine, text));
  const uint64_t before = NameComparisons();
  std::vector<std::string> entries;
  ASSERT_TRUE(engine.TryGetValue("target", entries, true, true));
  EXPECT_EQ(entries, std::vector<std::string>{"const AText: string; ACount: Integer"});
  EXPECT_TRUE(engine.TryGetValue("Hidden", entries, true, true));  // known by its body alone
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_NE(entries.front().find("B: Byte"), std::string::npos);
  EXPECT_FALSE(engine.TryGetValue("Length", entries, true, true));
  EXPECT_LE(NameComparisons() - before, 200u);
}

struct TFuzzyCase {
  const char* A;
  const char* B;
  bool Expected;
};

TEST(FuzzyMatch, PrefixForShortFiltersEditDistanceBeyond) {
  const TFuzzyCase cases[] = {
      {"", "X", true},          {"", "", false},           {"ca", "Caption", true},
      {"CA", "cAption", true},  {"cp", "Caption", false},  {"cpation", "Caption", true},
      {"captoin", "Caption", true}, {"cxxxion", "Caption", false}, {"abc", "a", true},
      {"abcd", "a", false},     {"äbc", "ÄBC", true},
      {"привет", "ПРИВЕТ", true}, {"c", "C", true},
  };
  for (const TFuzzyCase& c : cases) {
    SCOPED_TRACE(std::string(c.A) + " / " + c.B);
    EXPECT_EQ(FuzzyMatch(c.A, c.B, 2), c.Expected);
  }
}

}  // namespace
