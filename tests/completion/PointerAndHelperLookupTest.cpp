// Pointer types and class helpers at the caret: a pointer declared in a
// class points at the type its own declaration names (a nested one first),
// in both dialects' spellings and with or without "^"; a class helper serves
// the helped class's descendants unless a nearer one helps them.
#include <gtest/gtest.h>

#include "EngineFixture.h"

using namespace iw::completion;
using namespace iw::completion::test;

namespace {

// Each case's whole list; a lookup that lists nothing must also answer false.
void ExpectNames(TCodeCompleteInfo& AEngine, const std::vector<TNamesCase>& ACases) {
  for (const TNamesCase& c : ACases) {
    SCOPED_TRACE(c.Expression);
    AEngine.FindMethod(c.Caret);
    std::vector<std::string> entries;
    EXPECT_EQ(AEngine.TryGetValue(c.Expression, entries, true, false), !c.Expected.empty());
    EXPECT_EQ(EntryNames(entries), c.Expected);
  }
}

// The same declarations in each dialect: «generic» and «specialize» in one,
// bare type arguments in the other. The unit's own TNode and TWalker have
// other members, so a name looked up alone lists the wrong type.
std::string Nodes(bool AObjFpc) {
  const std::string generic = AObjFpc ? "generic " : "";
  const std::string specialize = AObjFpc ? "specialize " : "";
  return std::string("unit Nodes;\n") + (AObjFpc ? "{$mode objfpc}\n" : "{$mode delphi}\n") +
         "interface\n"
         "type\n"
         "  TNode = record\n"
         "    Unrelated: Integer;\n"
         "  end;\n"
         "  TWalker = class\n"
         "  public\n"
         "    Unrelated: Integer;\n"
         "  end;\n"
         "  " +
         generic +
         "TRec<K, V> = record\n"
         "    Key: K;\n"
         "    Value: V;\n"
         "  end;\n"
         "  TMap = class\n"
         "  public type\n"
         "    TNode = record\n"
         "      Balance: Integer;\n"
         "    end;\n"
         "    PNode = ^TNode;\n"
         "    TSameNode = TNode;\n"
         "    TWalker = class\n"
         "    public\n"
         "      Steps: Integer;\n"
         "    end;\n"
         "    TDeepWalker = class(TWalker)\n"
         "    end;\n"
         "  public\n"
         "    Root: PNode;\n"
         "    procedure Remove(ANode: PNode);\n"
         "  end;\n"
         "  " +
         generic +
         "TTree<K, V> = class\n"
         "  public type\n"
         "    PNode = ^TNode;\n"
         "    PPNode = ^PNode;\n"
         "    TNode = " +
         specialize +
         "TRec<K, V>;\n"
         "  public\n"
         "    First: PNode;\n"
         "    FirstRef: PPNode;\n"
         "    procedure Add(ANode: PNode);\n"
         "  end;\n"
         "  TTop = record\n"
         "    Depth: Integer;\n"
         "  end;\n"
         "  PTop = ^TTop;\n"
         "  PPTop = ^PTop;\n"
         "var\n"
         "  Top: PTop;\n"
         "  TopRef: PPTop;\n"
         "  Plain: TTop;\n"
         "  Map: TMap;\n"
         "  Qualified: TMap.PNode;\n"
         "  Same: TMap.TSameNode;\n"
         "  Walker: TMap.TDeepWalker;\n"
         "  Tree: " +
         specialize +
         "TTree<Integer, string>;\n"
         "implementation\n"
         "procedure TMap.Remove(ANode: PNode);\n"
         "var\n"
         "  Local: PNode;\n"
         "begin\n"
         "  // in-remove\n"
         "end;\n"
         "procedure TTree" +
         (AObjFpc ? "" : "<K, V>") +
         ".Add(ANode: PNode);\n"
         "begin\n"
         "  // in-add\n"
         "end;\n"
         "end.\n";
}

// A type named in a class's declaration means the class's own type first: a
// pointer's target, an alias's, an ancestor's. «ANode^.» reaches the lookup
// as «ANode.», as the implicit dereference does, and «Ref^^.» as «Ref.»: a
// pointer to a pointer leads to what the last one points at.
TEST(PointerLookup, NamesInAClassMeanItsOwnTypesFirst) {
  const std::vector<std::string> balance{"Balance"}, pair{"Key", "Value"};
  for (const bool objFpc : {false, true}) {
    SCOPED_TRACE(objFpc ? "objfpc" : "delphi");
    TTempFolder folder;
    TCodeCompleteInfo engine(folder.Path());
    const std::string text = Nodes(objFpc);
    ASSERT_TRUE(ParseText(engine, text));
    const TPoint outside{1, 2}, inRemove = CaretAt(text, "in-remove"), inAdd = CaretAt(text, "in-add");
    const std::vector<TNamesCase> cases = {
        {inRemove, "ANode.", balance},  // a parameter of the class's pointer type
        {inRemove, "Local.", balance},  // a local of it
        {inRemove, "Root.", balance},   // Self's field
        {inRemove, "Self.Root.", balance},
        {outside, "Map.Root.", balance},   // a field, through an expression
        {outside, "Qualified.", balance},  // «TMap.PNode» written at unit level
        {inAdd, "ANode.", pair},           // a generic class's pointer to an alias of a specialization
        {inAdd, "First.", pair},
        {inAdd, "FirstRef.", pair},  // «FirstRef^^.»: a pointer to the class's pointer
        {outside, "Tree.First.", pair},
        {outside, "Top.", {"Depth"}},  // controls at unit level: a pointer and the record itself
        {outside, "TopRef.", {"Depth"}},  // and a pointer to the pointer
        {outside, "Plain.", {"Depth"}},
        {outside, "Same.", balance},              // an alias declared beside its target
        {outside, "Walker.", Rooted({"Steps"})},  // an ancestor declared beside its class
        {outside, "Map.",
         Rooted({"Root", "Remove", "TNode", "PNode", "TSameNode", "TWalker", "TDeepWalker"})},
    };
    ExpectNames(engine, cases);
  }
}

// A variable, field or element declared with «^TR» written out lists TR's
// members as one of a named «PR = ^TR» does, in both dialects («v^.» and the
// implicit dereference «v.» both reach the lookup as «v.»).
TEST(PointerLookup, AnUnnamedPointerTypeListsWhatItPointsAt) {
  for (const char* mode : {"objfpc", "delphi"}) {
    SCOPED_TRACE(mode);
    const std::string text = std::string("unit Unnamed;\n{$mode ") + mode +
                             "}\n"
                             "interface\n"
                             "type\n"
                             "  TR = record\n"
                             "    A: Integer;\n"
                             "    B: string;\n"
                             "  end;\n"
                             "  THolder = record\n"
                             "    Ref: ^TR;\n"
                             "  end;\n"
                             "  TList = class\n"
                             "  public type\n"
                             "    TR = record\n"
                             "      Own: Integer;\n"
                             "    end;\n"
                             "  public\n"
                             "    Head: ^TR;\n"
                             "    Outer: ^Unnamed.TR;\n"
                             "    procedure Walk;\n"
                             "  end;\n"
                             "var\n"
                             "  V: ^TR;\n"
                             "  Holder: THolder;\n"
                             "  List: TList;\n"
                             "  Refs: array[0..3] of ^TR;\n"
                             "implementation\n"
                             "procedure TList.Walk;\n"
                             "var\n"
                             "  Local: ^TR;\n"
                             "begin\n"
                             "  // in-walk\n"
                             "end;\n"
                             "end.\n";
    TTempFolder folder;
    TCodeCompleteInfo engine(folder.Path());
    ASSERT_TRUE(ParseText(engine, text));
    const TPoint outside{1, 2}, inWalk = CaretAt(text, "in-walk");
    const std::vector<std::string> members{"A", "B"}, own{"Own"};
    ExpectNames(engine, {
                            {outside, "V.", members},
                            {outside, "V.b", {"B"}},
                            {outside, "Holder.Ref.", members},  // a record's field
                            {outside, "List.Head.", own},       // a class's field: its own TR first
                            {outside, "List.Outer.", members},  // the unit's, named with the unit
                            {outside, "Refs[].", members},      // an element of an array of them
                            {inWalk, "Local.", own},            // a routine's local
                            {inWalk, "Head.", own},             // Self's field
                        });
  }
}

// Broken code: nested classes that name each other as ancestors, an alias
// and a pointer that name themselves, two pointers that point at each other.
// Every walk ends.
TEST(PointerLookup, CyclesAmongNestedTypesEnd) {
  TTempFolder folder;
  TCodeCompleteInfo engine(folder.Path());
  ASSERT_TRUE(ParseText(engine,
                        "unit Cycles;\n"
                        "interface\n"
                        "type\n"
                        "  TOuter = class\n"
                        "  public type\n"
                        "    TA = class(TB)\n"
                        "    public\n"
                        "      A: Integer;\n"
                        "    end;\n"
                        "    TB = class(TA)\n"
                        "    public\n"
                        "      B: Integer;\n"
                        "    end;\n"
                        "    TSelf = TSelf;\n"
                        "    PSelf = ^PSelf;\n"
                        "    PRing = ^PRound;\n"
                        "    PRound = ^PRing;\n"
                        "  end;\n"
                        "var\n"
                        "  A: TOuter.TA;\n"
                        "  S: TOuter.TSelf;\n"
                        "  P: TOuter.PSelf;\n"
                        "  R: TOuter.PRing;\n"
                        "implementation\n"
                        "end.\n"));
  ExpectNames(engine,
              {{{1, 2}, "A.", {"A", "B"}}, {{1, 2}, "S.", {}}, {{1, 2}, "P.", {}}, {{1, 2}, "R.", {}}});
}

const char* const KPainting =
    "unit Painting;\n"
    "interface\n"
    "type\n"
    "  TBase = class\n"
    "  public\n"
    "    Width: Integer;\n"
    "  end;\n"
    "  TDerived = class(TBase)\n"
    "  public\n"
    "    Extra: Integer;\n"
    "    procedure Paint;\n"
    "  end;\n"
    "  TLeaf = class(TDerived)\n"
    "  end;\n"
    "  TOwnHelped = class(TDerived)\n"
    "  public\n"
    "    Own: Integer;\n"
    "  end;\n"
    "  TOwnChild = class(TOwnHelped)\n"
    "  end;\n"
    "  TBaseHelper = class helper for TBase\n"
    "    procedure DrawFor(AControl: TObject);\n"
    "    class function Default: TBase;\n"
    "  end;\n"
    "  TOwnHelper = class helper for TOwnHelped\n"
    "    procedure Nearer;\n"
    "  end;\n"
    "  TText = string;\n"
    "  TTextHelper = type helper for AnsiString\n"
    "    function Shout: string;\n"
    "  end;\n"
    "  TNumberHelper = type helper for Integer\n"
    "    function Twice: Integer;\n"
    "  end;\n"
    "var\n"
    "  B: TBase;\n"
    "  D: TDerived;\n"
    "  L: TLeaf;\n"
    "  O: TOwnHelped;\n"
    "  C: TOwnChild;\n"
    "  S: string;\n"
    "  T: TText;\n"
    "  N: LongInt;\n"
    "implementation\n"
    "procedure TDerived.Paint;\n"
    "begin\n"
    "  // in-paint\n"
    "end;\n"
    "end.\n";

// The nearest helper in scope for the class or, failing one, for its nearest
// ancestor that has one: one helper, never two. A built-in type is helped
// under any of its names.
TEST(HelperLookup, AnAncestorsHelperServesItsDescendants) {
  TTempFolder folder;
  TCodeCompleteInfo engine(folder.Path());
  ASSERT_TRUE(ParseText(engine, KPainting));
  const auto helped = [](std::vector<std::string> AOwn, const char* AHelper) {
    std::vector<std::string> names = Rooted(std::move(AOwn));
    if (std::string(AHelper) == "TBaseHelper") {
      names.push_back("DrawFor");
      names.push_back("Default");
    } else {
      names.push_back("Nearer");
    }
    return names;
  };
  const TPoint outside{1, 2}, inPaint = CaretAt(KPainting, "in-paint");
  const std::vector<TNamesCase> cases = {
      {outside, "B.", helped({"Width"}, "TBaseHelper")},                    // the helped class
      {outside, "D.", helped({"Extra", "Paint", "Width"}, "TBaseHelper")},  // a descendant
      {outside, "L.", helped({"Extra", "Paint", "Width"}, "TBaseHelper")},  // two levels down
      {inPaint, "Self.", helped({"Extra", "Paint", "Width"}, "TBaseHelper")},
      {outside, "O.", helped({"Own", "Extra", "Paint", "Width"}, "TOwnHelper")},  // its own helper wins
      {outside, "C.", helped({"Own", "Extra", "Paint", "Width"}, "TOwnHelper")},  // the nearer one
      {outside, "D.Dr", {"DrawFor"}},
      {outside, "TDerived.Default.", helped({"Width"}, "TBaseHelper")},  // a helper's class function
      // The runtime library helps string as AnsiString, LongInt as Integer.
      {outside, "S.", {"Shout"}},
      {outside, "T.", {"Shout"}},  // an alias of string
      {outside, "N.", {"Twice"}},
  };
  ExpectNames(engine, cases);
  // A call of the inherited helper's routine shows its parameters.
  engine.FindMethod(outside);
  std::vector<std::string> params;
  ASSERT_TRUE(engine.TryGetValue("D.DrawFor", params, true, true));
  EXPECT_EQ(params, std::vector<std::string>{" AControl: TObject"});
}

// The current unit's own helper for a class hides a used unit's.
TEST(HelperLookup, TheUnitsOwnHelperWins) {
  TTempFolder folder;
  TCodeCompleteInfo engine(folder.Path());
  ASSERT_TRUE(ParseText(engine,
                        "unit Base; interface type TBase = class end; THelper = class helper for TBase "
                        "procedure DrawUsed; end; implementation end.",
                        false));
  ASSERT_TRUE(ParseText(engine,
                        "unit U; interface uses Base; type TOwn = class helper for TBase procedure DrawOwn; "
                        "end; var X: TBase; implementation end."));
  ExpectNames(engine, {{{1, 2}, "X.Dr", {"DrawOwn"}}});
}

}  // namespace
