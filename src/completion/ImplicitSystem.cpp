// The built-in TObject; see ImplicitSystem.h.
#include "completion/ImplicitSystem.h"

#include <exception>

#include "completion/UnitNames.h"
#include "pascal/ParseToXml.h"
#include "pascal/SimplePasPar.h"

namespace iw::completion {

namespace {

// The root class's public interface, in its declaration order: creation and
// destruction, instance management, class information, message dispatch,
// interface queries and the overridable basics.
const char16_t* const KSystemInterface =
    u"unit System;\n"
    u"interface\n"
    u"type\n"
    u"  TObject = class\n"
    u"  public\n"
    u"    constructor Create;\n"
    u"    destructor Destroy; virtual;\n"
    u"    class function NewInstance: TObject; virtual;\n"
    u"    procedure FreeInstance; virtual;\n"
    u"    function SafeCallException(ExceptObject: TObject; ExceptAddr: CodePointer): HResult; virtual;\n"
    u"    procedure DefaultHandler(var Message); virtual;\n"
    u"    procedure Free;\n"
    u"    class function InitInstance(Instance: Pointer): TObject;\n"
    u"    procedure CleanupInstance;\n"
    u"    class function ClassType: TClass;\n"
    u"    class function ClassInfo: Pointer;\n"
    u"    class function ClassName: ShortString;\n"
    u"    class function ClassNameIs(const Name: string): Boolean;\n"
    u"    class function ClassParent: TClass;\n"
    u"    class function InstanceSize: SizeInt;\n"
    u"    class function InheritsFrom(AClass: TClass): Boolean;\n"
    u"    class function StringMessageTable: PStringMessageTable;\n"
    u"    class function MethodAddress(const Name: ShortString): CodePointer;\n"
    u"    class function MethodName(Address: CodePointer): ShortString;\n"
    u"    function FieldAddress(const Name: ShortString): Pointer;\n"
    u"    procedure AfterConstruction; virtual;\n"
    u"    procedure BeforeDestruction; virtual;\n"
    u"    procedure DefaultHandlerStr(var Message); virtual;\n"
    u"    procedure Dispatch(var Message); virtual;\n"
    u"    procedure DispatchStr(var Message); virtual;\n"
    u"    function GetInterface(const IID: TGUID; out Obj): Boolean;\n"
    u"    function GetInterfaceByStr(const IIDStr: ShortString; out Obj): Boolean;\n"
    u"    function GetInterfaceWeak(const IID: TGUID; out Obj): Boolean;\n"
    u"    class function GetInterfaceEntry(const IID: TGUID): PInterfaceEntry;\n"
    u"    class function GetInterfaceEntryByStr(const IIDStr: ShortString): PInterfaceEntry;\n"
    u"    class function GetInterfaceTable: PInterfaceTable;\n"
    u"    class function UnitName: RawByteString;\n"
    u"    class function QualifiedClassName: string;\n"
    u"    function Equals(Obj: TObject): Boolean; virtual;\n"
    u"    function GetHashCode: PtrInt; virtual;\n"
    u"    function ToString: string; virtual;\n"
    u"  end;\n"
    u"implementation\n"
    u"end.\n";

// Builds the model once: the interface text is parsed to unformatted XML, the XML is loaded as a
// unit, and the first type whose name IsRootClassName accepts is returned, not the unit around it.
// A throwing parse or load, a null unit, or a unit with no such type each give null.
std::shared_ptr<const TUnit> MakeBuiltinTObject() {
  std::shared_ptr<const TUnit> unit;
  try {
    std::u16string xml;
    TParseOptions options;
    options.Formatted = false;
    // The parse runs inside pascal::RunWithParserStack; the lambda fills xml by reference, and the
    // loader reads it only after the call has returned.
    pascal::RunWithParserStack([&] { xml = ParseTextToXml(KSystemInterface, u"", options); });
    unit = TUnit::LoadFromASTXml(xml);
  } catch (const std::exception&) {
    return nullptr;  // the completion lists go without TObject's members
  }
  // LoadFromASTXml can return null without throwing, so this check is needed as well as the catch.
  if (!unit) return nullptr;
  // The second argument of SharedTypeList is passed as true. A null model is skipped before its
  // name is read.
  for (const auto& [key, model] : SharedTypeList(unit, true))
    if (model && IsRootClassName(model->Name())) return model;
  return nullptr;
}

}  // namespace

// A function-local static runs MakeBuiltinTObject once, on the first call, and C++ makes that
// first run thread-safe. A null result is kept as well, so a failed build is never tried again.
std::shared_ptr<const TUnit> BuiltinTObject() {
  static const std::shared_ptr<const TUnit> model = MakeBuiltinTObject();
  return model;
}

// Accepts the bare and the System-qualified form only, as SameName compares them. For example,
// «System.TObject» matches and «Acme.TObject» does not.
bool IsRootClassName(std::string_view AName) {
  return SameName(AName, "TObject") || SameName(AName, "System.TObject");
}

}  // namespace iw::completion
