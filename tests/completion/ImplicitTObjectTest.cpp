// Every class descends from TObject, which the implicit System unit declares
// and no uses clause names: without a unit that declares it, the lookup knows
// TObject's public members all the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "EngineFixture.h"
#include "completion/MemberLists.h"

using namespace iw::completion;
using namespace iw::completion::test;

namespace {

const char* const KShapes =
    "unit Shapes;\n"
    "interface\n"
    "type\n"
    "  TShape = class\n"
    "  public\n"
    "    Width: Integer;\n"
    "    procedure Draw;\n"
    "  end;\n"
    "  TCircle = class(TShape)\n"
    "  public\n"
    "    Radius: Integer;\n"
    "    destructor Destroy; override;\n"
    "  end;\n"
    "  TPlain = class(TObject)\n"
    "    Tag: Integer;\n"
    "  end;\n"
    "  TDot = record\n"
    "    X: Integer;\n"
    "  end;\n"
    "  IShape = interface\n"
    "    procedure Paint;\n"
    "  end;\n"
    "  TOld = object\n"
    "    Size: Integer;\n"
    "  end;\n"
    "  TLost = class(TMissing)\n"
    "    Depth: Integer;\n"
    "  end;\n"
    "var\n"
    "  Shape: TShape;\n"
    "  Circle: TCircle;\n"
    "  Plain: TPlain;\n"
    "  Dot: TDot;\n"
    "  Intf: IShape;\n"
    "  Old: TOld;\n"
    "  Lost: TLost;\n"
    "  Obj: TObject;\n"
    "implementation\n"
    "procedure TShape.Draw;\n"
    "begin\n"
    "  // in-draw\n"
    "end;\n"
    "destructor TCircle.Destroy;\n"
    "begin\n"
    "end;\n"
    "end.\n";

// A unit that declares its own TObject: that one is every class's root.
const char* const KOwnRoot =
    "unit OwnRoot;\n"
    "interface\n"
    "type\n"
    "  TObject = class\n"
    "  public\n"
    "    procedure Free;\n"
    "    function Own: Integer;\n"
    "  end;\n"
    "  TThing = class\n"
    "    Size: Integer;\n"
    "  end;\n"
    "var\n"
    "  Thing: TThing;\n"
    "implementation\n"
    "end.\n";

struct TRootCase {
  const char* Expression;
  std::vector<std::string> Listed;     // each exactly once
  std::vector<std::string> NotListed;
};

std::vector<std::string> Names(TCodeCompleteInfo& AEngine, const std::string& AExpression) {
  std::vector<std::string> entries, names;
  AEngine.TryGetValue(AExpression, entries, true, false);
  for (const std::string& entry : entries) names.push_back(EntryName(entry));
  return names;
}

void Check(TCodeCompleteInfo& AEngine, const std::vector<TRootCase>& ACases) {
  for (const TRootCase& c : ACases) {
    SCOPED_TRACE(c.Expression);
    const std::vector<std::string> names = Names(AEngine, c.Expression);
    for (const std::string& name : c.Listed)
      EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
    for (const std::string& name : c.NotListed)
      EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
  }
}

// A unit using AUses whose class TThing has a method with the marker "in-run".
std::string ThingUnit(const std::string& AUses) {
  return "unit Main;\n"
         "interface\n"
         "uses " + AUses + ";\n"
         "type\n"
         "  TThing = class\n"
         "    procedure Run;\n"
         "  end;\n"
         "var\n"
         "  Thing: TThing;\n"
         "implementation\n"
         "procedure TThing.Run;\n"
         "begin\n"
         "  // in-run\n"
         "end;\n"
         "end.\n";
}

}  // namespace

TEST(ImplicitTObject, ClassesListTObjectsMembers) {
  TTempFolder folder;
  TCodeCompleteInfo engine(folder.Path());
  ASSERT_TRUE(ParseText(engine, KShapes));
  engine.FindMethod({1, 2});
  const std::vector<std::string> rootOnly{"Free", "ClassName", "ClassType", "InheritsFrom", "Destroy",
                                          "Create", "GetInterface", "ToString", "AfterConstruction"};
  std::vector<std::string> shape{"Width", "Draw"};
  shape.insert(shape.end(), rootOnly.begin(), rootOnly.end());
  Check(engine, {
                    {"Shape.", shape, {}},
                    {"Shape.Cl", {"ClassName", "ClassNameIs", "ClassType", "ClassParent", "ClassInfo"}, {"Free"}},
                    // An heir: its own Destroy hides TObject's.
                    {"Circle.", {"Radius", "Width", "Destroy", "Free", "InheritsFrom"}, {}},
                    {"Plain.", {"Tag", "Free", "ClassName"}, {}},
                    {"Obj.", rootOnly, {}},
                    // A type name: class routines and constructors only.
                    {"TShape.", {"ClassName", "InheritsFrom", "Create"}, {"Free", "Width"}},
                    {"TCircle.", {"ClassName", "Create"}, {"Free", "Radius"}},
                    // Neither records, interfaces, objects nor a class with an
                    // ancestor that is not found.
                    {"Dot.", {"X"}, {"Free", "ClassName"}},
                    {"Intf.", {"Paint"}, {"Free", "ClassName"}},
                    {"Old.", {"Size"}, {"Free", "ClassName"}},
                    {"Lost.", {"Depth"}, {"Free", "ClassName"}},
                });
  // A method's code: Self and the bare names.
  engine.FindMethod(CaretAt(KShapes, "in-draw"));
  Check(engine, {
                    {"Self.", {"Width", "Draw", "Free", "ClassType", "InheritsFrom"}, {}},
                    {"Self.Fr", {"Free"}, {"Width"}},
                    {"Inherits", {"InheritsFrom"}, {}},
                });
}

TEST(ImplicitTObject, ADeclaredTObjectWins) {
  TTempFolder folder;
  TCodeCompleteInfo engine(folder.Path());
  ASSERT_TRUE(ParseText(engine, KOwnRoot));
  engine.FindMethod({1, 2});
  Check(engine, {
                    {"Thing.", {"Size", "Free", "Own"}, {"ClassName", "InheritsFrom"}},
                });
}

// The runtime library's TObject, registered after the unit that uses it: it
// replaces the built-in one in the lists and among the names in a method.
TEST(ImplicitTObject, ALaterRegisteredTObjectReplacesTheBuiltInOne) {
  TTempFolder folder;
  TCodeCompleteInfo engine(folder.Path());
  const std::string main = ThingUnit("Rtl");
  ASSERT_TRUE(ParseText(engine, main));
  engine.FindMethod(CaretAt(main, "in-run"));
  Check(engine, {{"Thing.", {"Run", "Free", "ClassName"}, {"Own"}}, {"ClassNa", {"ClassName"}, {}}});
  ASSERT_TRUE(ParseText(engine,
                        "unit Rtl; interface type TObject = class public procedure Free; "
                        "function Own: Integer; end; implementation end.",
                        false));
  Check(engine, {
                    {"Thing.", {"Run", "Free", "Own"}, {"ClassName"}},
                    {"Self.", {"Run", "Free", "Own"}, {"ClassName"}},
                    {"Ow", {"Own"}, {}},
                    {"ClassNa", {}, {"ClassName"}},
                });
}

// Every unit uses the System unit without naming it: once one is found on the
// path it is loaded after the unit's own used units, and its TObject and
// routines serve. Units of the runtime library (the tree above the System
// unit's folder) have no {$mode} and are read as the compiler's default mode
// reads them, with nested comments; other units keep the engine's own rule.
TEST(ImplicitTObject, TheSystemUnitOnThePathIsUsedByEveryUnit) {
  TTempFolder product;
  TTempFolder tree;
  tree.Write("rtl/linux/system.pp",
             "unit System;\ninterface\n{ the runtime library { nests } its comments }\ntype\n"
             "  TObject = class\n  public\n    procedure Free;\n    function FromSystem: Integer;\n  end;\n"
             "procedure SysRoutine;\nimplementation\nend.\n");
  tree.Write("rtl/unix/unixbits.pp",
             "unit UnixBits;\ninterface\n{ a { b } c }\nvar InUnix: Integer;\nimplementation\nend.\n");
  tree.Write("project/user.pas",
             "unit User;\ninterface\n{ a { b }\nvar InUser: Integer;\nimplementation\nend.\n");
  const std::string main = ThingUnit("UnixBits, User");
  TCodeCompleteInfo engine(product.Path());
  engine.SetPathList(tree.Path("rtl/linux") + ";" + tree.Path("rtl/unix") + ";" + tree.Path("project"));
  ASSERT_TRUE(ParseText(engine, main));
  ASSERT_TRUE(WaitForLoader(engine));
  EXPECT_TRUE(engine.TakeUnitFailures().empty());
  int index = -1;
  EXPECT_TRUE(engine.FindUnit("System", index));
  engine.FindMethod(CaretAt(main, "in-run"));
  Check(engine, {
                    {"Thing.", {"Run", "Free", "FromSystem"}, {"ClassName"}},
                    {"Self.", {"Run", "FromSystem"}, {"ClassName"}},
                    {"SysRou", {"SysRoutine"}, {}},
                    {"InUni", {"InUnix"}, {}},
                    {"InUse", {"InUser"}, {}},
                });
}
