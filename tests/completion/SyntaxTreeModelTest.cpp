// A model read from the parser's syntax tree is the model its XML gives: the
// same names, types, values (escaped characters and NULs as the XML brings
// them back), routine bodies and «with» blocks, for every shape of
// declaration.
#include <gtest/gtest.h>

#include <string>

#include "ModelDump.h"
#include "completion/CodeModel.h"
#include "pascal/ParseToXml.h"
#include "pascal/SimplePasPar.h"
#include "pascal/SyntaxTreeWriter.h"

using namespace iw::completion;
using iw::completion::test::Dump;

namespace {

// Dump and the «with» blocks of every routine body.
void AppendWiths(std::string& AOut, const TMethod& AMethod) {
  // Each «with» block gives one line: the routine's name, the block's range as test::Pos writes
  // it, every expression of the block, then the text of each local the block brings into scope.
  for (const TWithBlock& block : AMethod.Withs()) {
    AOut += AMethod.Name() + " with " + test::Pos(block.FRange);
    for (const std::string& expression : block.FExpressions) AOut.append(" ").append(expression);
    for (const TUnitItem& local : block.FLocals) AOut.append(" ").append(local.GetText());
    AOut += "\n";
  }
  // Nested routines are walked after their parent's own blocks, so the block inside Inner
  // (declared in Area) is listed under Inner's name and compared too.
  for (const auto& local : AMethod.Methods()) AppendWiths(AOut, *local);
}

// Appends the «with» lines of every section's routine bodies to Dump's text, so two models only
// match when their blocks, ranges, expressions and locals agree as well.
std::string FullDump(const TUnit& AUnit) {
  std::string out = Dump(AUnit);
  for (const auto& section : AUnit.Sections())
    for (const auto& body : section->MethodsDescription()) AppendWiths(out, *body);
  return out;
}

}  // namespace

TEST(SyntaxTreeModel, TheTreeGivesTheModelOfItsXml) {
  using namespace std::string_literals;
  // The first source covers many declaration shapes, the second holds a NUL inside a constant, and
  // the third declares nothing. The s suffix makes each one a std::u16string of the literal's full
  // length, so the embedded \0 stays in the text instead of ending it.
  const std::u16string KSources[] = {
      u"unit Acme.Shapes;\ninterface\nuses Classes, Acme.Text;\n"
      u"const Greeting = 'a \"b\" & <c> ''d'' \u00e9\u4e2d'; Max = 10; Neg = -1;\n"
      u"resourcestring SHello = 'Hello';\n"
      u"type\n"
      u"  TColor = (clRed, clGreen = 5, clBlue);\n"
      u"  PPoint = ^TPoint;\n"
      u"  TPoint = record X, Y: Integer; case Kind: Byte of 0: (A: Word); 1: (B, C: Byte; case Boolean of True: (D: Char)); end;\n"
      u"  TGrid = array[0..1, 0..2] of array of TPoint;\n"
      u"  TBase = class(TObject)\n"
      u"  strict private FA: Integer;\n"
      u"  private FB: string;\n"
      u"  strict protected procedure Hidden; virtual; abstract;\n"
      u"  protected class var Count: Integer;\n"
      u"  public\n"
      u"    type TInner = class public Z: Byte; end;\n"
      u"    const K = 3;\n"
      u"    constructor Create(const AName: string; var B: Integer; out C; D: array of const; E: array of Byte = nil);\n"
      u"    function Get<T>(AIndex: Integer): T; overload;\n"
      u"    class function Make: TBase; static;\n"
      u"    property Items[I, J: Integer; S: string]: TPoint read GetItem write SetItem; default;\n"
      u"    property Name: string read FB;\n"
      u"    class property Total: Integer read Count;\n"
      u"  published property Tag: Integer read FA write FA default 0;\n"
      u"  public FC: Integer;\n"
      u"  end;\n"
      u"  TBaseHelper = class helper for TBase function Twice: Integer; end;\n"
      u"  TList<T> = class(TBase) procedure Add(const AItem: T); end;\n"
      u"  TProc = procedure(A: Integer) of object;\n"
      u"  IThing = interface ['{00000000-0000-0000-0000-000000000001}'] function Go: Boolean; end;\n"
      u"var Global: TBase; Shared: array[0..3] of Word = (1, 2, 3, 4);\n"
      u"function Area(AShape: TBase): Double;\n"
      u"operator + (A, B: TPoint) R: TPoint;\n"
      u"implementation\n"
      u"uses SysUtils;\n"
      u"type TLocalImpl = record Q: Int64; end;\n"
      u"var Hidden: Integer;\n"
      u"function Area(AShape: TBase): Double;\n"
      u"const Eps = 0.5;\n"
      u"type TLocal = record Z: Byte; end;\n"
      u"var I: Integer; P: TPoint;\n"
      u"  procedure Inner; var Deep: string; begin with P, Boxes[0, 1].Rec, TBox(X).Y do Deep := ''; end;\n"
      u"begin\n"
      u"  with P do\n"
      u"    X := 1;\n"
      u"  try\n"
      u"    Result := 0;\n"
      u"  except\n"
      u"    on E: EConvertError do Result := 1;\n"
      u"    on Exception do ;\n"
      u"  end;\n"
      u"  with A + B do ;\n"
      u"end;\n"
      u"procedure TBase.Hidden; begin end;\n"
      u"function TList<T>.Add(const AItem: T); begin with Self do begin end; end;\n"
      u"end.\n"s,
      // A character the XML text changes: a NUL in a value.
      u"unit Odd;\ninterface\nconst A = 'x\0y'; B = 'z';\nimplementation\nend.\n"s,
      u"unit Empty;\ninterface\nimplementation\nend.\n"s,
  };
  for (const std::u16string& source : KSources) {
    std::unique_ptr<iw::TSyntaxNode> tree;
    // The parse runs inside RunWithParserStack, which takes a callable, and the tree comes out
    // through the captured reference.
    iw::pascal::RunWithParserStack([&] { tree = iw::ParseTextToTree(source, u"MSWINDOWS"); });
    std::string xml = iw::SyntaxTreeToXmlUtf8(*tree, false);
    // Both models come from one tree, so any difference between the dumps comes from the two
    // loaders and not from parsing.
    const std::unique_ptr<TUnit> fromXml = TUnit::LoadFromASTXmlInPlace(xml);
    const std::unique_ptr<TUnit> fromTree = TUnit::LoadFromSyntaxTree(*tree);
    // The asserts end the test before a null model is dereferenced.
    ASSERT_TRUE(fromXml);
    ASSERT_TRUE(fromTree);
    EXPECT_EQ(FullDump(*fromTree), FullDump(*fromXml));
  }
}

// A tree whose root is no unit gives no model, as its XML gives none.
TEST(SyntaxTreeModel, ATreeWithoutAUnitGivesNoModel) {
  // A bare interface node stands where a unit node would be, so LoadFromSyntaxTree must return
  // null and not a partly built unit.
  iw::TSyntaxNode root(iw::ntInterface);
  EXPECT_EQ(TUnit::LoadFromSyntaxTree(root), nullptr);
}
