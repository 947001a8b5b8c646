// The parser's own XML writer and the loader agree on the format.
#include <gtest/gtest.h>

#include "completion/CodeModel.h"
#include "pascal/SyntaxNode.h"
#include "pascal/SyntaxTreeWriter.h"
#include "platform/TextFile.h"

using namespace iw::completion;

namespace {

// Appends a plain child of the given type to AParent and sets each listed attribute on it. It
// returns the child, so calls nest: Add(Add(intf, ntTypeSection), ntTypeDecl, ...) yields the
// declaration under a new type section.
iw::TSyntaxNode* Add(iw::TSyntaxNode* AParent, iw::TSyntaxNodeType ATyp,
                     std::initializer_list<std::pair<iw::TAttributeName, const char16_t*>> AAttrs = {}) {
  iw::TSyntaxNode* node = AParent->AddChild(ATyp);
  for (const auto& [name, value] : AAttrs) node->SetAttribute(name, value);
  return node;
}

// Builds a valued node, sets its value and passes ownership to the parent through AddChild. The
// returned pointer lets the caller add attributes afterwards, as the literal's type attribute is
// added below.
iw::TSyntaxNode* AddValued(iw::TSyntaxNode* AParent, iw::TSyntaxNodeType ATyp,
                           std::u16string AValue) {
  auto node = std::make_unique<iw::TValuedSyntaxNode>(ATyp);
  node->SetValue(std::move(AValue));
  return AParent->AddChild(std::move(node));
}

// Builds a compound node that carries both a start and an end position, line and column each. The
// loader reads method and statement ranges from these positions.
iw::TSyntaxNode* AddCompound(iw::TSyntaxNode* AParent, iw::TSyntaxNodeType ATyp, int ALine,
                             int ACol, int AEndLine, int AEndCol) {
  auto node = std::make_unique<iw::TCompoundSyntaxNode>(ATyp);
  node->SetLine(ALine);
  node->SetCol(ACol);
  node->SetEndLine(AEndLine);
  node->SetEndCol(AEndCol);
  return AParent->AddChild(std::move(node));
}

TEST(WriterXml, WrittenTreeLoadsWithEscapesAndPositions) {
  // The root lives on the stack; every descendant is owned by its parent through AddChild.
  iw::TSyntaxNode root(iw::ntUnit);
  root.SetAttribute(iw::anName, u"Demo.Writer");
  iw::TSyntaxNode* intf = AddCompound(&root, iw::ntInterface, 2, 1, 9, 1);
  iw::TSyntaxNode* decl =
      Add(Add(intf, iw::ntTypeSection), iw::ntTypeDecl, {{iw::anName, u"TFoo"}});
  iw::TSyntaxNode* type = Add(decl, iw::ntType, {{iw::anType, u"class"}});
  Add(type, iw::ntType, {{iw::anName, u"TObject"}});
  iw::TSyntaxNode* field =
      Add(Add(type, iw::ntPrivate, {{iw::anVisibility, u"true"}}), iw::ntField);
  AddValued(field, iw::ntName, u"FA");
  Add(field, iw::ntType, {{iw::anName, u"Integer"}});
  iw::TSyntaxNode* get = AddCompound(Add(type, iw::ntPublic, {{iw::anVisibility, u"true"}}),
                                     iw::ntMethod, 5, 5, 6, 5);
  get->SetAttribute(iw::anKind, u"function");
  get->SetAttribute(iw::anName, u"Get");
  Add(Add(get, iw::ntReturnType), iw::ntType, {{iw::anName, u"string"}});
  iw::TSyntaxNode* constant = Add(Add(intf, iw::ntConstants), iw::ntConstant);
  AddValued(constant, iw::ntName, u"Sep");
  // The literal holds the XML-special characters &, < and >, a tab, both quote kinds and a
  // non-ASCII letter. The expected constant below shows them unchanged, so the writer's escaping
  // and the loader's unescaping must undo each other exactly.
  iw::TSyntaxNode* literal = AddValued(Add(Add(constant, iw::ntValue), iw::ntExpression),
                                       iw::ntLiteral, u"a&b<c>\t'\"\u00e9");
  literal->SetAttribute(iw::anType, u"string");
  iw::TSyntaxNode* impl = AddCompound(&root, iw::ntImplementation, 10, 1, 20, 1);
  iw::TSyntaxNode* body = AddCompound(impl, iw::ntMethod, 11, 1, 15, 1);
  body->SetAttribute(iw::anKind, u"function");
  body->SetAttribute(iw::anName, u"TFoo.Get");
  AddCompound(body, iw::ntStatements, 12, 1, 14, 4);

  // Indented, unformatted, and unformatted read in the text's own buffer.
  for (const int way : {0, 1, 2}) {
    SCOPED_TRACE(way);
    // Only way 0 passes true and writes indented XML; ways 1 and 2 write it unformatted.
    const std::u16string xml = iw::SyntaxTreeToXml(root, way == 0);
    std::string utf8 = iw::Utf16ToUtf8(xml);
    // Way 2 loads from the UTF-8 copy itself, so utf8 is kept as a non-const local that lives
    // through the whole iteration; the other ways read the UTF-16 text.
    const std::unique_ptr<TUnit> unit =
        way == 2 ? TUnit::LoadFromASTXmlInPlace(utf8) : TUnit::LoadFromASTXml(std::u16string_view(xml));
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->Name(), "Demo.Writer");
    EXPECT_EQ(unit->ToList(false, false),
              (std::vector<std::string>{"Sep^: a&b<c>\t'\"\u00e9^const", "TFoo^: class TObject^type"}));
    const TUnit& foo = *unit->Sections()[0]->Classes()[0];
    EXPECT_EQ(foo.ToList(false, false),
              (std::vector<std::string>{"FA^:  Integer^field", "Get^(): string;^function"}));
    const TMethod* current = unit->MethodsDescription({2, 13});
    ASSERT_TRUE(current);
    // The expected range mirrors AddCompound(body, ntStatements, 12, 1, 14, 4) with column first:
    // {1, 12} to {4, 14}.
    EXPECT_EQ(current->Statements(), (TStatements{{1, 12}, {4, 14}}));
  }
}

}  // namespace
