// The built-in TObject; see ImplicitSystem.h.
#include "completion/ImplicitSystem.h"

#include <exception>

#include "completion/UnitNames.h"
#include "pascal/ParseToXml.h"
#include "pascal/SimplePasPar.h"

namespace iw::completion {

namespace {

const char16_t* const KSystemInterface =
    u"unit System;\n"
    u"interface\n"
    u"type\n"
    u"  TObject = class\n"
    u"  public\n"
    u"    constructor Create;\n"
    u"    destructor Destroy; virtual;\n"
    u"    procedure Free;\n"
    u"    class function ClassName: string;\n"
    u"    class function ClassNameIs(const Name: string): Boolean;\n"
    u"    class function ClassType: TClass;\n"
    u"    class function ClassParent: TClass;\n"
    u"    class function ClassInfo: Pointer;\n"
    u"    class function InstanceSize: LongInt;\n"
    u"    class function InheritsFrom(AClass: TClass): Boolean;\n"
    u"    class function MethodAddress(const Name: string): Pointer;\n"
    u"    class function MethodName(Address: Pointer): string;\n"
    u"    class function UnitName: string;\n"
    u"    function FieldAddress(const Name: string): Pointer;\n"
    u"    function GetInterface(const IID: TGUID; out Obj): Boolean;\n"
    u"    function Equals(Obj: TObject): Boolean; virtual;\n"
    u"    function GetHashCode: PtrInt; virtual;\n"
    u"    function ToString: string; virtual;\n"
    u"    procedure AfterConstruction; virtual;\n"
    u"    procedure BeforeDestruction; virtual;\n"
    u"    procedure Dispatch(var Message); virtual;\n"
    u"    procedure DefaultHandler(var Message); virtual;\n"
    u"    procedure CleanupInstance;\n"
    u"  end;\n"
    u"implementation\n"
    u"end.\n";

std::shared_ptr<const TUnit> MakeBuiltinTObject() {
  std::shared_ptr<const TUnit> unit;
  try {
    std::u16string xml;
    TParseOptions options;
    options.Formatted = false;
    pascal::RunWithParserStack([&] { xml = ParseTextToXml(KSystemInterface, u"", options); });
    unit = TUnit::LoadFromASTXml(xml);
  } catch (const std::exception&) {
    return nullptr;  // the completion lists go without TObject's members
  }
  if (!unit) return nullptr;
  for (const auto& [key, model] : SharedTypeList(unit, true))
    if (model && IsRootClassName(model->Name())) return model;
  return nullptr;
}

}  // namespace

std::shared_ptr<const TUnit> BuiltinTObject() {
  static const std::shared_ptr<const TUnit> model = MakeBuiltinTObject();
  return model;
}

bool IsRootClassName(std::string_view AName) {
  return SameName(AName, "TObject") || SameName(AName, "System.TObject");
}

}  // namespace iw::completion
