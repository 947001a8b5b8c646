// The parse entry point and the unit-model loader agree: a unit parsed from
// source loads into the model with its names, members and routine bodies.
#include <gtest/gtest.h>

#include <algorithm>

#include "completion/CodeModel.h"
#include "pascal/ParseToXml.h"

using namespace iw::completion;

TEST(ParsedUnit, SourceParsesAndLoadsIntoTheModel) {
  const char16_t* source =
      u"unit Demo.Parsed;\n"
      u"interface\n"
      u"uses SysUtils, Classes;\n"
      u"type\n"
      u"  TFoo = class(TObject)\n"
      u"  private\n"
      u"    FA, FB: Integer;\n"
      u"  public\n"
      u"    function Get(const AIndex: Integer): string;\n"
      u"  end;\n"
      u"const Sep = ',';\n"
      u"implementation\n"
      u"function TFoo.Get(const AIndex: Integer): string;\n"
      u"begin\n"
      u"  Result := Sep;\n"
      u"end;\n"
      u"end.\n";
  // The source is parsed to AST XML with the "MSWINDOWS" argument, and that XML is then loaded.
  // This tests that the parser and the loader fit together, not either one alone.
  const std::u16string xml = iw::ParseTextToXml(source, u"MSWINDOWS");
  const std::unique_ptr<TUnit> unit = TUnit::LoadFromASTXml(std::u16string_view(xml));
  ASSERT_TRUE(unit);
  EXPECT_EQ(unit->Name(), "Demo.Parsed");
  // The list is sorted before comparing, so the test holds whether UsesList keeps the source order
  // or sorts it.
  std::vector<std::string> uses = unit->UsesList();
  std::sort(uses.begin(), uses.end());
  EXPECT_EQ(uses, (std::vector<std::string>{"Classes", "SysUtils"}));
  ASSERT_FALSE(unit->Sections().empty());
  ASSERT_EQ(unit->Sections()[0]->Classes().size(), 1u);
  const TUnit& foo = *unit->Sections()[0]->Classes()[0];
  // "FA, FB: Integer" must give two entries. Only each entry's name prefix up to '^' is checked,
  // so the type and kind text that follows is free to change.
  const std::vector<std::string> members = foo.ToList(false, false);
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].substr(0, 3), "FA^");
  EXPECT_EQ(members[1].substr(0, 3), "FB^");
  EXPECT_EQ(members[2].substr(0, 4), "Get^");
  const TMethod* body = unit->MethodsDescription({3, 15});
  ASSERT_TRUE(body);
  EXPECT_EQ(body->Name(), "TFoo.Get");
  EXPECT_EQ(body->Statements(), (TStatements{{1, 14}, {4, 16}}));
}

// An old-style object type loads like a class: its ancestor, and its fields,
// methods and properties in their visibility sections.
TEST(ParsedUnit, ObjectTypeMembersLoadLikeAClass) {
  // The same declaration is loaded with either keyword, and the ancestor and type keyword are
  // returned through the references. A failed load returns an empty list instead of dereferencing.
  auto membersOf = [](const char16_t* AKind, std::string& AParent, std::string& AType) {
    const std::u16string source =
        u"unit U; interface type TShape = " + std::u16string(AKind) +
        u"(TBase) X, Y: Integer; procedure Move(DX, DY: Integer); virtual;"
        u" private FHidden: Byte; public constructor Init; function Area: Double;"
        u" property Hidden: Byte read FHidden; end; implementation end.";
    const std::u16string xml = iw::ParseTextToXml(source, u"MSWINDOWS");
    const std::unique_ptr<TUnit> unit = TUnit::LoadFromASTXml(std::u16string_view(xml));
    if (!unit || unit->Sections().empty() || unit->Sections()[0]->Classes().size() != 1)
      return std::vector<std::string>{};
    const TUnit& shape = *unit->Sections()[0]->Classes()[0];
    AParent = shape.Parent();
    AType = shape.TypeA();
    return shape.ToList(false, false);
  };
  std::string classParent, classType, objectParent, objectType;
  const std::vector<std::string> asClass = membersOf(u"class", classParent, classType);
  const std::vector<std::string> asObject = membersOf(u"object", objectParent, objectType);
  // Seven entries are expected: X, Y, Move, FHidden, Init, Area and Hidden. The size is checked
  // first so that two failed loads, both empty, cannot pass the equality below.
  ASSERT_EQ(asObject.size(), 7u);
  EXPECT_EQ(asObject, asClass);
  EXPECT_EQ(objectParent, "TBase");
  EXPECT_EQ(objectType, "object");
  EXPECT_EQ(classType, "class");
}
