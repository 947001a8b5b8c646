// What a class declares for itself at the caret: types nested in a class or
// record, class constants and class variables, indexed and default
// properties, named arrays of several dimensions, and the detail texts of
// open arrays and redeclared properties.
#include <gtest/gtest.h>

#include <algorithm>

#include "EngineFixture.h"
#include "completion/MemberLists.h"

using namespace iw::completion;
using namespace iw::completion::test;

namespace {

const char* const KStore =
    "unit Store;\n"
    "interface\n"
    "type\n"
    "  TKey = class\n"
    "  public\n"
    "    Code: Integer;\n"
    "  end;\n"
    "  TStore = class\n"
    "  public type\n"
    "    TEntry = record\n"
    "      Key: string;\n"
    "      Size: Integer;\n"
    "    end;\n"
    "  private type\n"
    "    TSlot = class\n"
    "    public\n"
    "      Used: Boolean;\n"
    "    end;\n"
    "  private\n"
    "    FLast: TEntry;\n"
    "    function GetItem(I: Integer): TKey;\n"
    "    function GetCell(X, Y: Integer): TEntry;\n"
    "  public\n"
    "    Slot: TSlot;\n"
    "    property Items[I: Integer]: TKey read GetItem; default;\n"
    "    property Cells[X, Y: Integer]: TEntry read GetCell;\n"
    "    property Last: TEntry read FLast;\n"
    "    procedure AddStrings(const TheStrings: array of string; Args: array of const);\n"
    "  end;\n"
    "  TBase = class\n"
    "  protected\n"
    "    property Caption: string read FCaption;\n"
    "    property Owner: TKey read FOwner;\n"
    "  end;\n"
    "  TLabel = class(TBase)\n"
    "  published\n"
    "    property Caption;\n"
    "    property Owner;\n"
    "  end;\n"
    "implementation\n"
    "end.\n";

const char* const KDirs =
    "unit Dirs;\n"
    "interface\n"
    "uses Store;\n"
    "type\n"
    "  TKey = Store.TKey;\n"
    "  TInfo = record\n"
    "    Outer: Integer;\n"
    "  end;\n"
    "  TDirs = class\n"
    "  private type\n"
    "    TInfo = record\n"
    "      Filename: string;\n"
    "      Dir: Integer;\n"
    "    end;\n"
    "  protected type\n"
    "    TWalker = class\n"
    "    public\n"
    "      Depth: Integer;\n"
    "      procedure Step;\n"
    "    end;\n"
    "  strict private type\n"
    "    TMark = (mkNone, mkSeen);\n"
    "  public type\n"
    "    TLevel = class\n"
    "    public type\n"
    "      TDeep = record\n"
    "        Bottom: Integer;\n"
    "      end;\n"
    "    public\n"
    "      class function Make: TLevel;\n"
    "    end;\n"
    "  private const\n"
    "    DefaultSize: Integer = 10;\n"
    "    PlainConst = 5;\n"
    "    Origin: TInfo = (Filename: ''; Dir: 0);\n"
    "  private\n"
    "    FList: TInfo;\n"
    "    class var Count: Integer;\n"
    "  public\n"
    "    class var\n"
    "      Shared: TInfo;\n"
    "    class property Total: Integer read Count;\n"
    "    property Size: Integer read FSize;\n"
    "    procedure Scan(AInfo: TInfo);\n"
    "  end;\n"
    "  TSubDirs = class(TDirs)\n"
    "  public\n"
    "    procedure Again;\n"
    "  end;\n"
    "  TGrid = array[0..3, 0..3] of TInfo;\n"
    "  TMat = array of array of TInfo;\n"
    "var\n"
    "  Dirs: TDirs;\n"
    "  Qualified: TDirs.TLevel;\n"
    "  Deep: TDirs.TLevel.TDeep;\n"
    "  St: TStore;\n"
    "  UnitQualified: Store.TStore;\n"
    "  UnitNested: Store.TStore.TEntry;\n"
    "  Lb: TLabel;\n"
    "  Reexported: TKey;\n"
    "  G: TGrid;\n"
    "  M: TMat;\n"
    "implementation\n"
    "procedure TDirs.Scan(AInfo: TInfo);\n"
    "var\n"
    "  L: TInfo;\n"
    "  W: TWalker;\n"
    "begin\n"
    "  // in-scan\n"
    "end;\n"
    "procedure TDirs.TWalker.Step;\n"
    "var\n"
    "  N: TInfo;\n"
    "begin\n"
    "  // in-step\n"
    "end;\n"
    "procedure TSubDirs.Again;\n"
    "var\n"
    "  A: TInfo;\n"
    "begin\n"
    "  // in-again\n"
    "end;\n"
    "end.\n";

class ClassLocalLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    FEngine = std::make_unique<TCodeCompleteInfo>(FFolder.Path());
    ASSERT_TRUE(ParseText(*FEngine, KStore, false));
    ASSERT_TRUE(ParseText(*FEngine, KDirs, true));
  }

  std::vector<std::string> Entries(TPoint ACaret, const std::string& AExpression) {
    FEngine->FindMethod(ACaret);
    std::vector<std::string> entries;
    FEngine->TryGetValue(AExpression, entries, true, false);
    return entries;
  }

  std::vector<std::string> Names(TPoint ACaret, const std::string& AExpression) {
    return EntryNames(Entries(ACaret, AExpression));
  }

  TTempFolder FFolder;
  std::unique_ptr<TCodeCompleteInfo> FEngine;
};

const TPoint KOutside{1, 2};
const TPoint KInScan = CaretAt(KDirs, "in-scan");
const TPoint KInStep = CaretAt(KDirs, "in-step");
const TPoint KInAgain = CaretAt(KDirs, "in-again");

// A type name written inside a class means the class's own type first (its
// ancestors', its outer classes'), then the unit's.
TEST_F(ClassLocalLookup, NestedAndQualifiedTypeNames) {
  const std::vector<std::string> info{"Filename", "Dir"};
  const TNamesCase cases[] = {
      {KInScan, "AInfo.", info},  // a parameter of the class's private type
      {KInScan, "L.", info},      // a local of it; the unit's TInfo is hidden
      {KInScan, "FList.", info},  // a field of it
      {KInScan, "Self.FList.", info},
      {KInScan, "W.", Rooted({"Depth", "Step"})},  // a protected nested class
      {KInScan, "TMark.", {"mkNone", "mkSeen"}},         // a strict private enumeration
      {KInStep, "N.", info},                             // a nested class's routine: the outer class's type
      {KInAgain, "A.", info},                            // a descendant's routine: the ancestor's type
      {KOutside, "Dirs.FList.", info},                   // through an expression, in the declaring unit
      {KOutside, "Qualified.", Rooted({"Make", "TDeep"})},  // «TDirs.TLevel» as a declared type
      {KOutside, "Deep.", {"Bottom"}},                    // two levels
      {KOutside, "TDirs.TLevel.", Rooted({"Make", "TDeep"}, true)},  // as an expression: the type itself
      {KOutside, "TDirs.TLevel.Make.", Rooted({"Make", "TDeep"})},   // a result type named inside its class
      {KOutside, "St.Slot.", Rooted({"Used"})},  // a used unit's private nested type, through a field
      {KOutside, "St.Last.", {"Key", "Size"}},
      {KOutside, "UnitQualified.Last.", {"Key", "Size"}},  // a type named with its unit
      {KOutside, "UnitNested.", {"Key", "Size"}},
      {KOutside, "Reexported.", Rooted({"Code"})},  // an alias of a used unit's type of the same name
      {KOutside, "L.", {}},  // a routine's local, outside it
  };
  for (const TNamesCase& c : cases) {
    SCOPED_TRACE(c.Expression);
    EXPECT_EQ(Names(c.Caret, c.Expression), c.Expected);
  }
}

// Class constants (typed and plain) and class variables: in Self's list, in
// the type's own list (which has no instance fields), and a typed
// constant's members.
TEST_F(ClassLocalLookup, ClassConstantsAndClassVariables) {
  const std::vector<std::string> info{"Filename", "Dir"};
  const std::vector<std::string> classLocal{"DefaultSize", "PlainConst", "Origin",
                                            "Count", "Shared", "Total"};
  struct TCase {
    TPoint Caret;
    const char* Expression;
    std::vector<std::string> Listed;
    std::vector<std::string> NotListed;
  };
  const TCase cases[] = {
      {KInScan, "Self.", classLocal, {}},
      {KInScan, "Def", {"DefaultSize"}, {}},
      {KOutside, "Dirs.", classLocal, {}},
      {KOutside, "TDirs.", classLocal, {"FList", "Scan", "Size"}},
      {KOutside, "TSubDirs.", {"Shared"}, {"FList", "Again"}},
      {KInScan, "Origin.", info, {}},
      {KInScan, "Shared.", info, {}},
      {KOutside, "TDirs.Shared.", info, {}},
      {KOutside, "TDirs.Origin.", info, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Expression);
    const std::vector<std::string> names = Names(c.Caret, c.Expression);
    for (const std::string& name : c.Listed)
      EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
    for (const std::string& name : c.NotListed)
      EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
  }
}

// As many index levels as are written: through an indexed property's type,
// a class's default property, and named arrays of several dimensions
// written with one index list or several.
TEST_F(ClassLocalLookup, IndexShapes) {
  const std::vector<std::string> key = Rooted({"Code"}), entry{"Key", "Size"}, outer{"Outer"};
  const TNamesCase cases[] = {
      {KOutside, "St.Items[].", key},     // an indexed property
      {KOutside, "St[].", key},           // the default property
      {KOutside, "St.Cells[,].", entry},  // two indexes
      {KOutside, "St.Items[][].", {}},    // TKey has no default property
      {KOutside, "St.Cells[].", {}},      // one index of two
      {KOutside, "St.Last[].", {}},       // no index at all
      {KOutside, "G[,].", outer},         // a named array of two dimensions
      {KOutside, "G[][].", outer},
      {KOutside, "G[].", {}},  // still an array
      {KOutside, "M[][].", outer},  // a named array of arrays
      {KOutside, "M[,].", outer},
      {KOutside, "M[].", {}},
  };
  for (const TNamesCase& c : cases) {
    SCOPED_TRACE(c.Expression);
    EXPECT_EQ(Names(c.Caret, c.Expression), c.Expected);
  }
}

// Details read as the declarations do: open arrays, array of const, an index
// list, and a property redeclared without its type shows the inherited type.
TEST_F(ClassLocalLookup, DetailTexts) {
  const auto entryOf = [&](const std::string& AExpression, const std::string& AName) {
    for (const std::string& entry : Entries(KOutside, AExpression))
      if (EntryName(entry) == AName) return entry;
    return std::string("missing");
  };
  EXPECT_EQ(entryOf("St.", "AddStrings"),
            "AddStrings^(const TheStrings: array of string; Args: array of const);^procedure");
  EXPECT_EQ(entryOf("St.", "Items"), "Items^[I: Integer]: TKey; default^property");
  EXPECT_EQ(entryOf("St.", "Cells"), "Cells^[X, Y: Integer]: TEntry^property");
  EXPECT_EQ(entryOf("St.", "Last"), "Last^:  TEntry^property");
  EXPECT_EQ(entryOf("Lb.", "Caption"), "Caption^:  string^property");
  EXPECT_EQ(entryOf("Lb.", "Owner"), "Owner^:  TKey^property");
  // The redeclared property's type also resolves what follows it.
  EXPECT_EQ(Names(KOutside, "Lb.Owner."), Rooted({"Code"}));
}

}  // namespace

// A class helper's code sees the helped class as Self; a property declared
// at unit level is a name like a variable, and its type's members follow it.
TEST(ClassLocalDeclarations, HelpersAndUnitProperties) {
  TTempFolder folder;
  TCodeCompleteInfo engine(folder.Path());
  ASSERT_TRUE(ParseText(engine, KStore, false));
  const char* const helped =
      "unit Helped;\n"
      "interface\n"
      "type\n"
      "  TBox = class\n"
      "  public\n"
      "    Size: Integer;\n"
      "  end;\n"
      "  TBoxHelper = class helper for TBox\n"
      "    procedure Extra;\n"
      "  end;\n"
      "  TCrate = class\n"
      "  public\n"
      "    Lid: Integer;\n"
      "  end;\n"
      "  TCrateHelper = class helper(TBoxHelper) for TCrate\n"
      "    procedure Open;\n"
      "  end;\n"
      "  TTextHelper = record helper for string\n"
      "    function Shout: string;\n"
      "  end;\n"
      "var\n"
      "  Box: TBox;\n"
      "  Crate: TCrate;\n"
      "implementation\n"
      "procedure TBoxHelper.Extra;\n"
      "begin\n"
      "  // in-extra\n"
      "end;\n"
      "function TTextHelper.Shout: string;\n"
      "begin\n"
      "  // in-shout\n"
      "end;\n"
      "end.\n";
  ASSERT_TRUE(ParseText(engine, helped));
  const auto names = [&](TPoint ACaret, const std::string& AExpression) {
    engine.FindMethod(ACaret);
    std::vector<std::string> entries, list;
    engine.TryGetValue(AExpression, entries, true, false);
    for (const std::string& entry : entries) list.push_back(EntryName(entry));
    return list;
  };
  const TPoint inExtra = CaretAt(helped, "in-extra");
  std::vector<std::string> box = Rooted({"Size"});
  box.push_back("Extra");  // a helper's members follow the helped type's
  EXPECT_EQ(names(KOutside, "Box."), box);
  EXPECT_EQ(names(inExtra, "Self."), box);
  EXPECT_EQ(names(inExtra, "Si"), std::vector<std::string>{"Size"});
  // A helper of a type that has no model of its own: Self has the helper's members.
  EXPECT_EQ(names(CaretAt(helped, "in-shout"), "Self."), std::vector<std::string>{"Shout"});
  // A helper that names an ancestor helper helps the type after «for».
  std::vector<std::string> crate = Rooted({"Lid"});
  crate.push_back("Open");
  EXPECT_EQ(names(KOutside, "Crate."), crate);

  // The syntax tree of «property Current: TStore read GetCurrent;» in an interface.
  ASSERT_TRUE(engine.Parse(
      u"<UNIT name=\"Globals\"><INTERFACE><USES><UNIT name=\"Store\"/></USES>"
      u"<PROPERTY name=\"Current\"><TYPE name=\"TStore\"/><READ><IDENTIFIER name=\"GetCurrent\"/></READ>"
      u"</PROPERTY></INTERFACE><IMPLEMENTATION/></UNIT>",
      true));
  EXPECT_EQ(names(KOutside, "Curr"), std::vector<std::string>{"Current"});
  const std::vector<std::string> store = names(KOutside, "Current.");
  EXPECT_NE(std::find(store.begin(), store.end(), "Slot"), store.end());
  EXPECT_EQ(names(KOutside, "Current[]."), Rooted({"Code"}));
}

// Inside «with» blocks the names of the record or object come first,
// innermost block first; a block's expression sees the blocks around it. An
// exception handler's «on E: T» declares E for its statement.
TEST(ClassLocalDeclarations, WithBlocks) {
  TTempFolder folder;
  TCodeCompleteInfo engine(folder.Path());
  const char* const withs =
      "unit Withs;\n"
      "interface\n"
      "type\n"
      "  TBox = class;\n"
      "  TInner = record\n"
      "    Deep: TBox;\n"
      "  end;\n"
      "  TRec = record\n"
      "    A: Integer;\n"
      "    Inner: TInner;\n"
      "  end;\n"
      "  TBox = class\n"
      "  public\n"
      "    Size: Integer;\n"
      "    Rec: TRec;\n"
      "  end;\n"
      "var\n"
      "  R: TRec;\n"
      "  Box: TBox;\n"
      "  Boxes: array of TBox;\n"
      "implementation\n"
      "procedure P(X: TObject);\n"
      "begin\n"
      "  with R do\n"
      "  begin\n"
      "    // in-rec\n"
      "  end;\n"
      "  with Box, Rec do\n"
      "  begin\n"
      "    // in-box-rec\n"
      "    with Inner do\n"
      "      // in-inner\n"
      "      ;\n"
      "  end;\n"
      "  with TBox(X) do\n"
      "    // in-cast\n"
      "    ;\n"
      "  with Boxes[0].Rec.Inner.Deep do\n"
      "    // in-chain\n"
      "    ;\n"
      "  try\n"
      "  except\n"
      "    on E: TBox do\n"
      "      // in-on\n"
      "      ;\n"
      "    on Other: TRec do\n"
      "    begin\n"
      "      // in-other\n"
      "    end;\n"
      "  end;\n"
      "  // after\n"
      "end;\n"
      "end.\n";
  ASSERT_TRUE(ParseText(engine, withs));
  const auto names = [&](const char* AMarker, const std::string& AExpression) {
    engine.FindMethod(CaretAt(withs, AMarker));
    std::vector<std::string> entries, list;
    engine.TryGetValue(AExpression, entries, true, false);
    for (const std::string& entry : entries) list.push_back(EntryName(entry));
    return list;
  };
  const std::vector<std::string> rec{"A", "Inner"}, inner{"Deep"}, box = Rooted({"Size", "Rec"});
  const struct {
    const char* Marker;
    const char* Expression;
    std::vector<std::string> Expected;
  } cases[] = {
      {"in-rec", "Inner.", inner},
      {"in-box-rec", "Rec.", rec},      // Box's field
      {"in-box-rec", "Inner.", inner},  // Box.Rec's field
      {"in-inner", "Deep.", box},       // Box.Rec.Inner's field
      {"in-inner", "Rec.", rec},
      {"in-cast", "Rec.", rec},   // a type cast
      {"in-chain", "Rec.", rec},  // an element, fields and a field of it
      {"after", "Rec.", {}},
      {"after", "Inner.", {}},
      // An exception handler's variable.
      {"in-on", "E.", box},
      {"in-other", "Other.", rec},
      {"in-other", "E.", {}},
      {"after", "E.", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Marker) + " " + c.Expression);
    EXPECT_EQ(names(c.Marker, c.Expression), c.Expected);
  }
  // A bare name: the block's members are among the names in scope.
  const auto hasName = [](const std::vector<std::string>& AList, const char* AName) {
    return std::find(AList.begin(), AList.end(), AName) != AList.end();
  };
  EXPECT_TRUE(hasName(names("in-rec", "Inne"), "Inner"));
  EXPECT_TRUE(hasName(names("in-inner", "De"), "Deep"));
  EXPECT_FALSE(hasName(names("after", "Inne"), "Inner"));
  EXPECT_TRUE(hasName(names("in-other", "Oth"), "Other"));
  EXPECT_FALSE(hasName(names("after", "Oth"), "Other"));
}
