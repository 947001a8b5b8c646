// Generic types at the caret: each shape written with the objfpc words
// («generic», «specialize») and in the other dialect's spelling (without
// them) lists the generic type's members; the type parameters themselves
// stay unresolved.
#include <gtest/gtest.h>

#include <algorithm>

#include "EngineFixture.h"
#include "completion/MemberLists.h"

using namespace iw::completion;
using namespace iw::completion::test;

namespace {

const char* const KContainers =
    "unit Containers;\n"
    "{$mode objfpc}\n"
    "interface\n"
    "type\n"
    "  generic TDictionary<K, V> = class\n"
    "  public\n"
    "    Count: Integer;\n"
    "    procedure AddPair(const AKey: K; const AValue: V);\n"
    "  end;\n"
    "  TList<T> = class\n"
    "  public\n"
    "    Items: T;\n"
    "    procedure Add(const AItem: T);\n"
    "  end;\n"
    "implementation\n"
    "procedure TDictionary.AddPair(const AKey: K; const AValue: V); begin end;\n"
    "procedure TList<T>.Add(const AItem: T); begin end;\n"
    "end.\n";

const char* const KBoxes =
    "unit Boxes;\n"
    "{$mode objfpc}\n"
    "interface\n"
    "uses Containers;\n"
    "type\n"
    "  generic TBox<T> = class\n"
    "  public\n"
    "    Value: T;\n"
    "    procedure Put(const A: T);\n"
    "  end;\n"
    "  TCrate<T> = class\n"
    "  public\n"
    "    Lid: T;\n"
    "  end;\n"
    "  TIntBox = specialize TBox<Integer>;\n"
    "  TIntCrate = TCrate<Integer>;\n"
    "  TAliasBox = TIntBox;\n"
    "  TBoxes = array of specialize TBox<string>;\n"
    "  TFromBox = class(specialize TBox<Integer>)\n"
    "  public\n"
    "    Own: Integer;\n"
    "  end;\n"
    "  TFromCrate = class(TIntCrate)\n"
    "  public\n"
    "    Mine: Integer;\n"
    "  end;\n"
    "  TRec = record\n"
    "    F: specialize TDictionary<string, Integer>;\n"
    "    G: TDictionary<string, Integer>;\n"
    "    L: specialize TList<Byte>;\n"
    "  end;\n"
    "  generic function MaxOf<T>(const A, B: T): T;\n"
    "  function MinOf<T>(const A, B: T): T;\n"
    "var\n"
    "  B1: specialize TBox<Integer>;\n"
    "  B2: TCrate<Integer>;\n"
    "  I1: TIntBox;\n"
    "  I2: TIntCrate;\n"
    "  I3: TAliasBox;\n"
    "  R: TRec;\n"
    "  A1: array of specialize TBox<string>;\n"
    "  A2: array of TCrate<string>;\n"
    "  A3: TBoxes;\n"
    "  A4: array[0..1, 0..1] of TCrate<string>;\n"
    "  A5: array of array of TCrate<string>;\n"
    "  H1: TFromBox;\n"
    "  H2: TFromCrate;\n"
    "implementation\n"
    "procedure TBox.Put(const A: T); begin end;\n"
    "generic function MaxOf<T>(const A, B: T): T; begin end;\n"
    "function MinOf<T>(const A, B: T): T; begin end;\n"
    "end.\n";

std::vector<std::string> Names(const std::vector<std::string>& AEntries) {
  std::vector<std::string> names;
  for (const std::string& entry : AEntries) names.push_back(EntryName(entry));
  return names;
}

// A class's own names, then those of TObject's members it does not hide.
std::vector<std::string> Rooted(std::vector<std::string> ANames, bool AStatic = false) {
  for (std::string& name : Names(RootEntries(AStatic)))
    if (std::find(ANames.begin(), ANames.end(), name) == ANames.end()) ANames.push_back(std::move(name));
  return ANames;
}

TEST(GenericLookup, BothSpellingsListTheGenericTypesMembers) {
  TTempFolder folder;
  TCodeCompleteInfo engine(folder.Path());
  ASSERT_TRUE(ParseText(engine, KContainers, false));
  ASSERT_TRUE(ParseText(engine, KBoxes));
  const std::vector<std::string> box = Rooted({"Value", "Put"}), crate = Rooted({"Lid"});
  struct TCase {
    const char* Expression;
    std::vector<std::string> Expected;
  };
  const TCase cases[] = {
      {"B1.", box},  // a variable of a specialized type
      {"B2.", crate},
      {"I1.", box},  // a type that names a specialization
      {"I2.", crate},
      {"I3.", box},                    // an alias of that
      {"R.F.", Rooted({"Count", "AddPair"})},  // a used unit's generic, two type arguments
      {"R.G.", Rooted({"Count", "AddPair"})},
      {"R.L.", Rooted({"Items", "Add"})},
      {"A1[].", box},  // an element of an array of a specialization
      {"A2[].", crate},
      {"A3[].", box},     // of a named array type
      {"A4[,].", crate},  // two dimensions, one index list
      {"A5[][].", crate},
      {"A5[].", {}},  // still an array
      {"A1.", {}},
      {"H1.", Rooted({"Own", "Value", "Put"})},  // an ancestor written as a specialization
      {"H2.", Rooted({"Mine", "Lid"})},          // an ancestor that names one
      {"TBox.Create.", box},             // a constructor's result: the type's members
      {"TIntBox.Create.", box},
      {"TCrate.Create.", crate},
      {"TIntCrate.Create.", crate},
      {"I1.Put.", {}},   // a procedure gives nothing
      {"TIntBox.", Rooted({}, true)},  // the type itself: TObject's class routines
  };
  engine.FindMethod({1, 2});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Expression);
    std::vector<std::string> entries;
    const bool found = engine.TryGetValue(c.Expression, entries, true, false);
    EXPECT_EQ(found, !c.Expected.empty());
    EXPECT_EQ(Names(entries), c.Expected);
  }
}

TEST(GenericLookup, GenericRoutinesAreCalledByTheirBareName) {
  TTempFolder folder;
  TCodeCompleteInfo engine(folder.Path());
  ASSERT_TRUE(ParseText(engine, KContainers, false));
  ASSERT_TRUE(ParseText(engine, KBoxes));
  engine.FindMethod({1, 2});
  for (const char* routine : {"MaxOf", "MinOf"}) {
    SCOPED_TRACE(routine);
    std::vector<std::string> entries;
    ASSERT_TRUE(engine.TryGetValue(routine, entries, true, true));
    EXPECT_EQ(entries, std::vector<std::string>{"const A: T;const B: T"});
    const std::vector<std::string> names = engine.BareNames(routine);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), routine);  // what Enter inserts
  }
}

}  // namespace
