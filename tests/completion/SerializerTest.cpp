// The unit cache file: key order, round trip, refused texts and file writes.
#include "completion/Serializer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "ModelDump.h"
#include "common/TempFolder.h"
#include "XmlFixtures.h"
#include "completion/SerializerUtils.h"
#include "platform/TextFile.h"

using namespace iw::completion;
using iw::completion::test::Dump;
using iw::test::TTempFolder;

namespace {

const TSerializerJDO kJdo;

TEST(Serializer, GoldenKeyOrderAndOmittedEmptyArrays) {
  TUnit bare;
  bare.SetName("Bare");
  EXPECT_EQ(kJdo.Marshal(bare), R"({"FName":"Bare","FType":"","FParent":"","FUnitType":0})");

  TUnit unit;
  unit.SetName("U");
  unit.SetUsesList({"A", "B"});
  auto section = std::make_unique<TUnit::TUnitSection>(scNone);
  section->SetConsts({{"C", "", "1"}});
  auto method = std::make_unique<TMethod>();
  method->SetName("P");
  method->SetKind("procedure");
  section->AddMethod(std::move(method));
  auto type = std::make_unique<TUnit>();
  type->SetName("TE");
  type->SetUnitType(utEnum);
  type->SetTypeA("enum");
  type->SetIdentifiers({"a", "b"});
  section->AddUnit(std::move(type));
  unit.AddSection(std::move(section));
  EXPECT_EQ(kJdo.Marshal(unit),
            R"({"FName":"U","FType":"","FParent":"","FUnitType":0,"FUsesList":["A","B"],)"
            R"("FSections":[{"FSection":4,"FConsts":[{"FName":"C","FType":"","FValue":"1"}],)"
            R"("FMethods":[{"FName":"P","FReturnTypeType":"","FKind":"procedure","FClass":false,)"
            R"("FStatements":{"FBeginX":0,"FBeginY":0,"FEndX":0,"FEndY":0}}],)"
            R"("FClasses":[{"FName":"TE","FType":"enum","FParent":"","FUnitType":4,)"
            R"("FIdentifiers":["a","b"]}]}]})");
}

TEST(Serializer, RoundTripKeepsEveryEntry) {
  const std::unique_ptr<TUnit> unit = TUnit::LoadFromASTXml(std::string_view(test::kShapesXml));
  ASSERT_TRUE(unit);
  const std::string text = kJdo.Marshal(*unit);
  const std::unique_ptr<TUnit> back = kJdo.UnMarshal(text);
  EXPECT_EQ(Dump(*back), Dump(*unit));
  EXPECT_EQ(kJdo.Marshal(*back), text);
  // Back links are restored from the nesting.
  const TUnit& shape = *back->Sections()[0]->Classes()[0];
  EXPECT_EQ(shape.ParentSection(), back->Sections()[0].get());
  EXPECT_EQ(back->Sections()[0]->Parent(), back.get());

  // An indexed property keeps its index list, a class property its mark.
  TUnit indexed;
  indexed.SetName("Indexed");
  auto properties = std::make_unique<TUnit::TUnitSection>(scNone);
  properties->SetProperties(
      {{"Items", "TKey", "", "[I: Integer]; default"}, {"Total", "Integer", "", "", true}});
  indexed.AddSection(std::move(properties));
  const std::unique_ptr<TUnit> indexedBack = kJdo.UnMarshal(kJdo.Marshal(indexed));
  EXPECT_EQ(Dump(*indexedBack), Dump(indexed));
  EXPECT_EQ(indexedBack->ToList(true, false), std::vector<std::string>{"Total^:  Integer^property"});

  // The uses clauses' own order comes back beside the sorted list.
  TUnit ordered;
  ordered.SetName("Ordered");
  ordered.SetUsesList({"Alpha", "Zeta"});
  ordered.SetUsesOrder({"Zeta", "Alpha"});
  const std::unique_ptr<TUnit> orderedBack = kJdo.UnMarshal(kJdo.Marshal(ordered));
  EXPECT_EQ(Dump(*orderedBack), Dump(ordered));
  EXPECT_EQ(orderedBack->UsesOrder(), (std::vector<std::string>{"Zeta", "Alpha"}));
}

// Every text here must be refused as a whole: a cache file holding it counts
// as unreadable, so the unit is parsed from source again.
TEST(Serializer, RefusesMalformedAndCraftedTexts) {
  const std::string valid = R"({"FName":"Good","FType":"","FParent":"","FUnitType":0})";
  std::string deep = R"({"FName":"Deep","FSections":[)";
  for (int i = 0; i < 1000; ++i) deep += R"({"FClasses":[{"FName":"T","FSections":[)";
  const struct {
    const char* Why;
    std::string Text;
  } cases[] = {
      {"not JSON", "unit Foo;"},
      {"truncated", valid.substr(0, valid.size() - 9)},
      {"trailing garbage", valid + "x"},
      {"top-level array", "[" + valid + "]"},
      {"parent folder in name", R"({"FName":"../../x"})"},
      {"leading dot", R"({"FName":".hidden"})"},
      {"empty part", R"({"FName":"a..b"})"},
      {"separator", R"({"FName":"a/b"})"},
      {"backslash", R"({"FName":"a\\b"})"},
      {"empty name", R"({"FName":""})"},
      {"no name", R"({"FUnitType":0})"},
      {"over-long name", R"({"FName":")" + std::string(300, 'a') + R"("})"},
      {"crafted uses name", R"({"FName":"U","FUsesList":["../../etc/x"]})"},
      {"uses order of other units", R"({"FName":"U","FUsesList":["A","B"],"FUsesOrder":["B","C"]})"},
      {"uses order of more units", R"({"FName":"U","FUsesList":["A"],"FUsesOrder":["A","A"]})"},
      {"unit kind out of range", R"({"FName":"U","FUnitType":6})"},
      {"negative unit kind", R"({"FName":"U","FUnitType":-1})"},
      {"unit kind as text", R"({"FName":"U","FUnitType":"1"})"},
      {"section out of range", R"({"FName":"U","FSections":[{"FSection":7}]})"},
      {"sections not an array", R"({"FName":"U","FSections":{}})"},
      {"item not an object", R"({"FName":"U","FSections":[{"FConsts":[1]}]})"},
      {"name not a string", R"({"FName":7})"},
      {"huge unit kind", R"({"FName":"U","FUnitType":99999999999999999999})"},
      {"unit kind beyond any number", R"({"FName":"U","FUnitType":1e999})"},
      {"huge section", R"({"FName":"U","FSections":[{"FSection":4294967296}]})"},
      {"fractional section", R"({"FName":"U","FSections":[{"FSection":1.5}]})"},
      {"huge position",
       R"({"FName":"U","FSections":[{"FMethods":[{"FName":"P","FStatements":{"FBeginX":1e300}}]}]})"},
      {"class flag not Boolean",
       R"({"FName":"U","FSections":[{"FMethods":[{"FName":"P","FClass":1}]}]})"},
      {"invalid UTF-8", "{\"FName\":\"U\",\"FType\":\"\xC3\x28\"}"},
      {"nested too deeply", deep},
  };
  for (const auto& c : cases)
    EXPECT_THROW(kJdo.UnMarshal(c.Text), EUnitCacheError) << c.Why;
  EXPECT_EQ(kJdo.UnMarshal(valid)->Name(), "Good");
  // Non-ASCII identifier characters are fine.
  EXPECT_EQ(kJdo.UnMarshal(R"({"FName":"Größe.Maß_2"})")->Name(), "Größe.Maß_2");
}

TEST(Serializer, CacheFilesAreReplacedWholeAndBadOnesReadAsMissing) {
  TTempFolder temp;
  const std::string folder = TSerializerUtils::CacheFolder(temp.Path(), "MSWINDOWS");
  EXPECT_EQ(folder, temp.Path() + "/Cache/MSWINDOWS/");

  const std::unique_ptr<TUnit> unit = TUnit::LoadFromASTXml(std::string_view(test::kShapesXml));
  const std::string text = kJdo.MarshalToFile(*unit, folder + unit->Name());
  const std::string fileName = folder + "Demo.Shapes.JDO";
  EXPECT_EQ(iw::ReadFileBytes(fileName), text);  // UTF-8, no BOM, no line break
  std::string error;
  const std::unique_ptr<TUnit> back = kJdo.UnMarshalFromFile(fileName, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(Dump(*back), Dump(*unit));

  // A file cut short (a crash or a full disk) is not a model and says why.
  iw::WriteFileBytes(fileName, text.substr(0, text.size() / 2));
  EXPECT_EQ(kJdo.UnMarshalFromFile(fileName, &error), nullptr);
  EXPECT_NE(error.find("Demo.Shapes.JDO"), std::string::npos) << error;
  EXPECT_EQ(kJdo.UnMarshalFromFile(folder + "Missing.JDO", &error), nullptr);
  iw::WriteFileBytes(fileName, text + std::string(1, '\0') + "junk");
  EXPECT_EQ(kJdo.UnMarshalFromFile(fileName, &error), nullptr);

  // Writing again replaces it; no temporary file stays behind.
  kJdo.MarshalToFile(*unit, folder + unit->Name());
  EXPECT_TRUE(kJdo.UnMarshalFromFile(fileName));
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
  EXPECT_EQ(files, 1u);
}

// Links planted where a cache write puts its temporary file (the fixed name of
// earlier versions, and a name a guess might try) are never written through:
// the file they point to keeps its bytes, and the links stay links.
TEST(Serializer, PlantedLinksAtTheTemporaryNameAreNotFollowed) {
  TTempFolder temp;
  const std::string folder = TSerializerUtils::CacheFolder(temp.Path(), "MSWINDOWS");
  std::filesystem::create_directories(folder);
  const std::string victim = temp.Write("victim.txt", "precious");
  const std::string target = folder + "U.JDO";
  const std::vector<std::string> planted{target + ".iwtmp", target + ".iwtmp.0",
                                         target + ".iwtmp." + std::to_string(::getpid()) + ".0"};
  for (const std::string& link : planted) std::filesystem::create_symlink(victim, link);
  TUnit unit;
  unit.SetName("U");
  for (int i = 0; i < 3; ++i) kJdo.MarshalToFile(unit, folder + "U");
  EXPECT_EQ(iw::ReadFileBytes(victim), "precious");
  EXPECT_TRUE(kJdo.UnMarshalFromFile(target));
  EXPECT_FALSE(std::filesystem::is_symlink(target));
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    ++files;
    const bool expected = entry.path() == target || std::filesystem::is_symlink(entry.path());
    EXPECT_TRUE(expected) << entry.path();  // no temporary file stays behind
  }
  EXPECT_EQ(files, planted.size() + 1);
}

TEST(Serializer, WriteFailuresAreErrorsNotSuccess) {
  TTempFolder temp;
  TUnit unit;
  unit.SetName("U");
  // A file stands where the cache folder should be made.
  temp.Write("Cache", "not a folder");
  EXPECT_THROW(kJdo.MarshalToFile(unit, temp.Path("Cache/MSWINDOWS/U")), iw::EFileError);
  // A model whose name cannot name a file is never written.
  unit.SetName("../U");
  EXPECT_THROW(kJdo.MarshalToFile(unit, temp.Path("U")), EUnitCacheError);
  EXPECT_FALSE(std::filesystem::exists(temp.Path("U.JDO")));
  EXPECT_EQ(kJdo.SEARCH_PATTERN(), "*.JDO");
}

}  // namespace
