// libFuzzer target: arbitrary bytes read as the completion engine reads a used unit
// (decoded as a file is, cut to its interface in place, parsed with the brackets of
// array and record values passed over, made into a model straight from the syntax
// tree). Beside the sanitizers it checks:
// - the model from the tree is the model from the tree's XML;
// - a text the usual parse accepts is accepted with the values passed over too, and
//   gives the same model (a model keeps no array or record value);
// - the same for the whole text, parsed as the current text is (no values passed
//   over), where the models also keep the «with» blocks of routine bodies.
// The second pass reads every include file name as the input itself.
#include "completion/CodeModel.h"
#include "completion/InterfacePart.h"
#include "pascal/IncludeHandler.h"
#include "pascal/ParseToXml.h"
#include "pascal/SimplePasPar.h"
#include "pascal/SyntaxNode.h"
#include "pascal/SyntaxTreeException.h"
#include "pascal/SyntaxTreeWriter.h"
#include "platform/TextFile.h"
#include "../../pascal/SelfIncludes.h"
#include "../../../bench/common/ModelText.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

using iw::completion::TUnit;

void Fail(const char* AWhat) {
  std::fprintf(stderr, "fuzz_used_unit: %s\n", AWhat);
  __builtin_trap();
}

// The cache file's text of a model and its «with» blocks; "-" for no model.
std::string ModelText(const std::unique_ptr<TUnit>& AUnit) {
  if (!AUnit)
    return "-";
  return iw::bench::ModelText(*AUnit);
}

struct TParsed {
  bool Accepted = false;
  std::string Model;  // ModelText of the model from the tree
};

// Parses as the engine does and checks the tree's model against its XML's model.
TParsed Parse(const std::u16string& AText, bool ASkipValues,
              const std::shared_ptr<iw::pascal::IIncludeHandler>& AIncludes) {
  iw::TParseOptions Options;
  Options.IncludeHandler = AIncludes;
  Options.IncludeRoom = CFuzzIncludeRoom;
  Options.SkipBracketedValues = ASkipValues;
  // The engine listens for warnings, so errors reach the builder as messages too.
  Options.OnMessage = [](iw::pascal::TMessageEventType, const std::u16string&, int, int) {};
  std::unique_ptr<iw::TSyntaxNode> Tree;
  try {
    Tree = iw::ParseTextToTree(AText, u"LINUX", Options);
  } catch (const iw::ESyntaxTreeException& E) {
    if (!E.SyntaxTree())
      Fail("a syntax error without its tree");
    return {};
  } catch (const iw::pascal::ESyntaxError&) {
    return {};
  } catch (const iw::pascal::EIncludeError&) {
    if (!AIncludes)
      Fail("an include error without includes");
    return {};
  }
  TParsed Result;
  Result.Accepted = true;
  std::unique_ptr<TUnit> FromTree, FromXml;
  bool TreeThrew = false, XmlThrew = false;
  try {
    FromTree = TUnit::LoadFromSyntaxTree(*Tree);
  } catch (const std::exception&) {
    TreeThrew = true;
  }
  std::string Xml = iw::SyntaxTreeToXmlUtf8(*Tree, false);
  try {
    FromXml = TUnit::LoadFromASTXmlInPlace(Xml);
  } catch (const std::exception&) {
    XmlThrew = true;
  }
  if (TreeThrew != XmlThrew)
    Fail("one loader threw, the other did not");
  Result.Model = ModelText(FromTree);
  if (Result.Model != ModelText(FromXml))
    Fail("the model from the tree differs from the model from its XML");
  return Result;
}

void Check(const std::u16string& AText,
           const std::shared_ptr<iw::pascal::IIncludeHandler>& AIncludes) {
  std::u16string Interface = AText;
  iw::completion::CutToInterfacePart(Interface);
  if (Interface != iw::completion::InterfacePart(AText))
    Fail("the cut in place differs from the copying cut");
  const TParsed Used = Parse(Interface, true, AIncludes);
  const TParsed Usual = Parse(Interface, false, AIncludes);
  if (Usual.Accepted && !Used.Accepted)
    Fail("passing over bracketed values rejects a text the usual parse accepts");
  if (Usual.Accepted && Used.Model != Usual.Model)
    Fail("passing over bracketed values changes the model");
  Parse(AText, false, AIncludes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  std::string_view Bytes(reinterpret_cast<const char*>(AData), ASize);
  const std::u16string Text = iw::DecodeText(Bytes).Text;
  Check(Text, nullptr);
  Check(Text, std::make_shared<TSelfIncludes>(Text));
  return 0;
}
