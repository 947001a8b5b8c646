// Entry texts, lists, keys and the caret test of the code model.
#include "completion/CodeModel.h"

#include <gtest/gtest.h>

using namespace iw::completion;

namespace {

std::unique_ptr<TMethod> MakeMethod(std::string AName, std::string AKind,
                                    std::vector<TParameter> AParams = {},
                                    std::string AReturnType = {}) {
  auto method = std::make_unique<TMethod>();
  method->SetName(std::move(AName));
  method->SetKind(std::move(AKind));
  for (TParameter& p : AParams) method->AddParametr(std::move(p));
  method->SetReturnType(std::move(AReturnType));
  return method;
}

std::unique_ptr<TUnit> MakeType(std::string AName, TUnitType AType, std::string AKind,
                                std::string AParent = {}) {
  auto unit = std::make_unique<TUnit>();
  unit->SetName(std::move(AName));
  unit->SetUnitType(AType);
  unit->SetTypeA(std::move(AKind));
  unit->SetParent(std::move(AParent));
  return unit;
}

TEST(CodeModel, ItemAndParameterTextsKeepTheirBlanks) {
  struct Case {
    TUnitItem Item;
    const char* Text;
  };
  const Case cases[] = {
      {{"Count", "Integer", ""}, "Count^:  Integer"},  // two blanks: the empty value's
      {{"MaxSize", "", "10"}, "MaxSize^: 10"},         // trailing blank trimmed
      {{"Greeting", "string", "Hi"}, "Greeting^: Hi string"},
      {{"  Padded", "", ""}, "Padded^:"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Item.GetText(), c.Text) << c.Text;

  EXPECT_EQ((TParameter{"A", "Integer", ""}.GetText()), " A: Integer");
  EXPECT_EQ((TParameter{"B", "", "var"}.GetText()), "var B: ");
}

TEST(CodeModel, SectionListsEntriesByKindInFixedOrder) {
  TUnit unit;
  unit.SetName("U");
  auto section = std::make_unique<TUnit::TUnitSection>(scNone);
  section->SetConsts({{"MaxSize", "", "10"}});
  section->SetVariables({{"Count", "Integer", ""}});
  section->SetFields({{"FX", "Integer", ""}});
  section->SetProperties({{"X", "Integer", ""}});
  section->AddMethod(MakeMethod("Foo", "procedure"));
  section->AddMethod(MakeMethod("Foo", "procedure", {{"A", "Integer", ""}}));
  section->AddMethod(MakeMethod("Bar", "function",
                                {{"A", "Integer", "const"}, {"B", "string", "var"}, {"C", "Byte", ""}},
                                "Boolean"));
  auto create = MakeMethod("Create", "constructor");
  section->AddMethod(std::move(create));
  auto make = MakeMethod("Make", "function", {}, "TFoo");
  make->SetClass(true);
  section->AddMethod(std::move(make));
  section->AddMethod(MakeMethod("Free", "Destructor"));  // not exactly "destructor"
  section->AddUnit(MakeType("TFoo", utClass, "class", "TObject"));
  unit.AddSection(std::move(section));

  const std::vector<std::string> all = {
      "MaxSize^: 10^const",
      "FX^:  Integer^field",
      "X^:  Integer^property",
      "Count^:  Integer^var",
      "Foo^();^procedure",
      "Foo^( A: Integer);^procedure",
      "Bar^(const A: Integer;var B: string; C: Byte): Boolean;^function",
      "Create^();^constructor",
      "Make^(): TFoo;^function",
      "Free^();^Destructor",
      "TFoo^: class TObject^type",
  };
  EXPECT_EQ(unit.ToList(false, false), all);

  // Variables belong to the type (class variables) or the unit, not to an instance.
  const std::vector<std::string> statics = {
      "MaxSize^: 10^const",
      "Count^:  Integer^var",
      "Create^();^constructor",
      "Make^(): TFoo;^function",
      "TFoo^: class TObject^type",
  };
  EXPECT_EQ(unit.ToList(true, false), statics);

  std::vector<std::string> names;
  for (const TUnitItem& item : unit.GetVariables(false, true)) names.push_back(item.FName);
  EXPECT_EQ(names, (std::vector<std::string>{"MaxSize", "Count", "Create", "Make", "TFoo"}));
}

TEST(CodeModel, KeysAndFullNamesOfNestedTypesAndHelpers) {
  TUnit unit;
  unit.SetName("Demo.Unit");
  auto section = std::make_unique<TUnit::TUnitSection>(scNone);
  auto outer = MakeType("TFoo", utClass, "class", "TObject");
  auto inner = MakeType("TBar", utRecord, "record");
  auto innerSection = std::make_unique<TUnit::TUnitSection>(scPublic);
  innerSection->AddUnit(std::move(inner));
  auto privateSection = std::make_unique<TUnit::TUnitSection>(scPrivate);
  privateSection->AddUnit(MakeType("THidden", utClass, "class"));
  outer->AddSection(std::move(privateSection));
  outer->AddSection(std::move(innerSection));
  section->AddUnit(std::move(outer));
  section->AddUnit(MakeType("TFooHelper", utClassHelper, "class", "TFoo"));
  unit.AddSection(std::move(section));

  const TUnit& foo = *unit.Sections()[0]->Classes()[0];
  const TUnit& bar = *foo.Sections()[1]->Classes()[0];
  const TUnit& helper = *unit.Sections()[0]->Classes()[1];
  const std::string helperKey = "TFoo" + std::string(TConst::GUID_CLASS_HELPER);

  EXPECT_EQ(unit.FullName(), "");
  EXPECT_EQ(unit.GetClassName(), "Demo.Unit");
  EXPECT_EQ(foo.FullName(), "TFoo");
  EXPECT_EQ(bar.FullName(), "TFoo.TBar");
  EXPECT_EQ(bar.GetClassName(), "TFoo.TBar");
  EXPECT_EQ(helper.GetClassName(), helperKey);
  EXPECT_EQ(helper.ToUnitItem().FName, helperKey);
  EXPECT_EQ(helper.ToUnitItem().FType, "TFoo");
  EXPECT_EQ(helper.ToUnitItem().FValue, TUnit::S_UNIT_VALUE);

  // The type trie gets the unit, each type, the nested types of every section,
  // and a helper under its key and its own name.
  std::vector<std::string> keys;
  for (const auto& [key, model] : unit.ToList(true)) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Demo.Unit", "TFoo", "TFoo.THidden", "TFoo.TBar", helperKey,
                                            "TFooHelper"}));
  EXPECT_EQ(foo.GetSections(true).size(), 1u);
  EXPECT_EQ(foo.GetSections(true)[0]->Section(), scPublic);
}

TEST(CodeModel, SharedNestedTypesKeepTheirUnitAlive) {
  auto unit = std::make_unique<TUnit>();
  unit->SetName("U");
  auto section = std::make_unique<TUnit::TUnitSection>(scNone);
  section->AddUnit(MakeType("TFoo", utClass, "class", "TBase"));
  unit->AddSection(std::move(section));
  std::shared_ptr<const TUnit> shared = std::move(unit);
  std::vector<TSharedTypeEntry> entries = SharedTypeList(shared, true);
  ASSERT_EQ(entries.size(), 2u);
  std::shared_ptr<const TUnit> foo = entries[1].second;
  entries.clear();
  shared.reset();  // the engine replaces the unit; a reader still holds a type of it
  EXPECT_EQ(foo->FullName(), "TFoo");
  EXPECT_EQ(foo->ParentSection()->Parent()->Name(), "U");
}

TEST(CodeModel, EnumListsBareValueNamesLast) {
  auto color = MakeType("TColor", utEnum, "enum");
  color->SetIdentifiers({"clRed", "clGreen"});
  EXPECT_EQ(color->ToList(false, true), (std::vector<std::string>{"clRed", "clGreen"}));
}

TEST(CodeModel, IsMePosAndParent) {
  TMethod method;
  method.SetStatements({{5, 10}, {8, 20}});  // begin line 10 col 5, end line 20 col 8
  struct Case {
    TPoint P;
    bool Inside;
  };
  const Case cases[] = {
      {{1, 15}, true},   // strictly between the lines
      {{1, 9}, false},   // before
      {{1, 21}, false},  // after
      {{8, 20}, true},   // end line: X - 1 < end column
      {{9, 20}, false},
      {{5, 10}, true},   // begin line: begin column < X + 1
      {{4, 10}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(method.IsMePos(c.P), c.Inside) << c.P.X << "," << c.P.Y;

  method.SetName("TFoo.TBar.Baz");
  EXPECT_EQ(method.Parent(), "TFoo.TBar");
  method.SetName("Baz");
  EXPECT_EQ(method.Parent(), "");
}

// A caret move finds its routine among thousands by trying a few bodies, not
// every one; the answer is the one a walk over all of them would give (the
// first body in order whose chain holds the caret), nested routines included,
// and a section whose bodies are out of text order is still searched right.
TEST(CodeModel, MethodChainTriesFewRoutinesOfALargeUnit) {
  const auto body = [](std::string AName, int ABegin, int AEnd) {
    auto method = MakeMethod(std::move(AName), "procedure");
    method->SetStatements({{3, ABegin}, {6, AEnd}});
    return method;
  };
  const auto build = [&](bool AShuffled) {
    auto unit = std::make_unique<TUnit>();
    TUnit::TUnitSection* section = unit->AddSection(std::make_unique<TUnit::TUnitSection>());
    // Routine I: begin on line 10I+5, end on 10I+8; every 10th has a routine
    // nested on lines 10I+2..10I+3 and a forward declaration without a body.
    std::vector<std::unique_ptr<TMethod>> methods;
    for (int i = 0; i < 5000; ++i) {
      auto outer = body("R" + std::to_string(i), 10 * i + 5, 10 * i + 8);
      if (i % 10 == 0) {
        outer->AddMethod(body("N" + std::to_string(i), 10 * i + 2, 10 * i + 3));
        outer->AddMethod(MakeMethod("F" + std::to_string(i), "procedure"));
      }
      methods.push_back(std::move(outer));
    }
    if (AShuffled) std::swap(methods[10], methods[4000]);
    for (auto& method : methods) section->AddMethodDescription(std::move(method));
    section->AddMethodDescription(MakeMethod("Forward", "procedure"));  // no body
    return unit;
  };
  const auto names = [](const std::vector<const TMethod*>& AChain) {
    std::string text;
    for (const TMethod* method : AChain) text += method->Name() + " ";
    return text;
  };
  struct Case {
    TPoint P;
    std::string Chain;
  };
  const Case cases[] = {
      {{4, 4006}, "R400 "},         {{5, 4002}, "R400 N400 "}, {{1, 4001}, ""},
      {{4, 49998}, "R4999 "},       {{1, 1}, ""},              {{1, 60000}, ""},
      {{1, 107}, "R10 "},           {{1, 40006}, "R4000 "},
  };
  for (const bool shuffled : {false, true}) {
    const auto unit = build(shuffled);
    for (const Case& c : cases) {
      size_t tried = 0;
      EXPECT_EQ(names(unit->MethodChain(c.P, &tried)), c.Chain) << c.P.Y << (shuffled ? " shuffled" : "");
      if (!shuffled) { EXPECT_LE(tried, 40u) << c.P.Y; }
    }
  }
}

TEST(CodeModel, PascalWordListKeepsSpellingAndOrder) {
  EXPECT_EQ(TConst::PASCAL_CONST.front(), "Absolute");
  EXPECT_EQ(TConst::PASCAL_CONST[77], "ABSTRACT");
  EXPECT_EQ(TConst::PASCAL_CONST.back(), "Writeonly");
  int resident = 0;
  for (std::string_view word : TConst::PASCAL_CONST)
    if (word == "RESIDENT" || word == "Resident") ++resident;
  EXPECT_EQ(resident, 2);
}

}  // namespace
