// Code model: entry texts, lists and lookups over a built unit.
#include "completion/CodeModel.h"

#include <algorithm>
#include <vector>

#include "completion/UnitNames.h"

namespace iw::completion {

namespace {

void AppendItems(std::vector<TUnitItem>& ATarget, const std::vector<TUnitItem>& ASource) {
  ATarget.insert(ATarget.end(), ASource.begin(), ASource.end());
}

// Each entry is the item's text, a delimiter and the kind: a field gives «Count^:  Integer^field».
void AppendEntries(std::vector<std::string>& AList, const std::vector<TUnitItem>& AItems,
                   std::string_view AKind) {
  for (const TUnitItem& item : AItems) {
    std::string text = item.GetText();
    text += TConst::DELIMITER;
    text += AKind;
    AList.push_back(std::move(text));
  }
}

}  // namespace

// --- TMethod ---------------------------------------------------------------

TMethod::~TMethod() = default;

// Parameters are joined by ';' with no blank. An unmodified parameter's own leading blank supplies
// it: «(const A: Integer; B: Byte)». With no parameters and no return type the text is «Bar^();».
std::string TMethod::Text() const {
  std::string text = FName;
  text += TConst::DELIMITER;
  text += '(';
  for (size_t i = 0; i < FPARAMETERS.size(); ++i) {
    if (i > 0) text += ';';
    text += FPARAMETERS[i].GetText();
  }
  text += ')';
  if (!FReturnType.empty()) {
    text += ": ";
    text += FReturnType;
  }
  text += ';';
  return text;
}

std::string TMethod::Parent() const {
  const size_t dot = FName.rfind('.');
  return dot == std::string::npos ? std::string() : FName.substr(0, dot);
}

bool TMethod::IsStatic() const {
  return FClass || FKind == "constructor" || FKind == "destructor";
}

TUnitItem TMethod::ToUnitItem() const {
  return TUnitItem{FName, FReturnType, {}};
}

// The reserve is an upper bound, since unnamed record types are counted but skipped.
std::vector<TUnitItem> TMethod::GetVariables() const {
  std::vector<TUnitItem> list;
  list.reserve(FConsts.size() + FVariables.size() + FMethods.size() + FClasses.size() +
               FPARAMETERS.size());
  AppendItems(list, FConsts);
  AppendItems(list, FVariables);
  for (const auto& method : FMethods) list.push_back(method->ToUnitItem());
  for (const auto& type : FClasses)
    if (!type->IsUnnamed()) list.push_back(type->ToUnitItem());
  for (const TParameter& parameter : FPARAMETERS) list.push_back(parameter.ToUnitItem());
  return list;
}

bool TMethod::IsMePos(TPoint P) const {
  const TPoint& b = FStatements.FBegin;
  const TPoint& e = FStatements.FEnd;
  if (P.Y > b.Y && P.Y < e.Y) return true;
  if (P.Y == e.Y && P.X - 1 < e.X) return true;
  return P.Y == b.Y && b.X < P.X + 1;
}

void TMethod::AddMethod(std::unique_ptr<TMethod> AValue) {
  if (AValue) FMethods.push_back(std::move(AValue));
}

void TMethod::AddUnit(std::unique_ptr<TUnit> AValue) {
  if (!AValue) return;
  // Clearing the back link makes FullName empty, so GetClassName gives an empty key for a local
  // type that is neither a unit nor a helper.
  AValue->FParentSection = nullptr;
  FClasses.push_back(std::move(AValue));
}

// --- TUnit::TUnitSection ---------------------------------------------------

std::vector<std::string> TUnit::TUnitSection::ToList(bool AIsStatic) const {
  std::vector<std::string> list;
  AppendEntries(list, FConsts, "const");
  if (!AIsStatic) AppendEntries(list, FFields, "field");
  // Each property passes through a one-element copy so that AppendEntries can format it.
  for (const TUnitItem& property : FProperties)
    if (!AIsStatic || property.FClass) AppendEntries(list, {property}, "property");
  // A type's variables are its class variables: the type itself has them.
  AppendEntries(list, FVariables, "var");
  for (const auto& method : FMethods) {
    if (AIsStatic && !method->IsStatic()) continue;
    // Gives «Bar^(…);^procedure», with the routine's kind as the last field.
    list.push_back(method->Text() + TConst::DELIMITER + method->Kind());
  }
  for (const auto& type : FClasses)
    if (!type->IsUnnamed()) list.push_back(type->Text() + TConst::DELIMITER + "type");
  return list;
}

// Unlike ToList, constants and variables come first here and fields follow them.
std::vector<TUnitItem> TUnit::TUnitSection::GetVariables(bool AOnlyStatic) const {
  std::vector<TUnitItem> list;
  AppendItems(list, FConsts);
  AppendItems(list, FVariables);
  if (!AOnlyStatic) AppendItems(list, FFields);
  for (const TUnitItem& property : FProperties)
    if (!AOnlyStatic || property.FClass) list.push_back(property);
  for (const auto& method : FMethods) {
    if (!AOnlyStatic || method->IsStatic()) list.push_back(method->ToUnitItem());
  }
  for (const auto& type : FClasses)
    if (!type->IsUnnamed()) list.push_back(type->ToUnitItem());
  return list;
}

bool TUnit::TUnitSection::IsEmpty() const {
  // Bodies and their spans are not looked at, so a section holding only bodies counts as empty.
  return FConsts.empty() && FVariables.empty() && FFields.empty() && FMethods.empty() &&
         FClasses.empty() && FProperties.empty();
}

std::string_view TUnit::TUnitSection::SectionName() const {
  switch (FSection) {
    case scPrivate:
    case scStrictPrivate: return "PRIVATE";
    case scProtected:
    case scStrictProtected: return "PROTECTED";
    case scPublic: return "PUBLIC";
    case scPublished:
    case scNone: break;
  }
  // scPublished, scNone and any value outside the enumeration all end here.
  return "PUBLISHED";
}

namespace {

// Equal for names SameName takes as equal.
uint64_t NameHash(std::string_view AName) {
  // Starts from a fixed seed and, for each byte, xors it in and multiplies. ASCII lower-case
  // letters are raised by 32 first, so «tfoo» and «TFoo» hash alike.
  uint64_t hash = 1469598103934665603ull;
  for (const char c : AName)
    hash = (hash ^ static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c)) * 1099511628211ull;
  return hash;
}

}  // namespace

void TUnit::TUnitSection::AddMethod(std::unique_ptr<TMethod> AValue) {
  if (!AValue) return;
  // Key and routine are pushed together, so FMethodKeys[i] belongs to FMethods[i]. MethodsNamed
  // reads them by the same index.
  FMethodKeys.push_back(NameHash(AValue->Name()));
  FMethods.push_back(std::move(AValue));
}

std::vector<const TMethod*> TUnit::TUnitSection::MethodsNamed(std::string_view AName, bool ABodies) const {
  const auto& methods = ABodies ? FMethodsDescription : FMethods;
  const auto& keys = ABodies ? FDescriptionKeys : FMethodKeys;
  const uint64_t key = NameHash(AName);
  std::vector<const TMethod*> list;
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key && SameName(methods[i]->Name(), AName)) list.push_back(methods[i].get());
  return list;
}

namespace {

// The lines a routine and its nested routines may hold the caret on (IsMePos
// never holds it outside its begin and end lines); a routine without a body
// (both lines 0) adds none. False when none of them has a body.
bool BodyLines(const TMethod& AMethod, int32_t& ALo, int32_t& AHi) {
  bool any = false;
  std::vector<const TMethod*> stack{&AMethod};
  while (!stack.empty()) {
    const TMethod* method = stack.back();
    stack.pop_back();
    const TStatements& s = method->Statements();
    if (s.FBegin.Y != 0 || s.FEnd.Y != 0) {
      const int32_t lo = std::min(s.FBegin.Y, s.FEnd.Y), hi = std::max(s.FBegin.Y, s.FEnd.Y);
      ALo = any ? std::min(ALo, lo) : lo;
      AHi = any ? std::max(AHi, hi) : hi;
      any = true;
    }
    for (const auto& nested : method->Methods()) stack.push_back(nested.get());
  }
  return any;
}

}  // namespace

void TUnit::TUnitSection::AddMethodDescription(std::unique_ptr<TMethod> AValue) {
  if (!AValue) return;
  int32_t lo = 0, hi = 0;
  if (BodyLines(*AValue, lo, hi)) {
    // Only the last span is compared. Spans 10–20 then 15–30 clear the flag, while 10–20 then
    // 20–30, sharing a line, keep it.
    if (!FBodySpans.empty() && lo < FBodySpans.back().Hi) FBodiesInOrder = false;
    // The index is taken before the push, so it is the position the body is about to get.
    FBodySpans.push_back({lo, hi, FMethodsDescription.size()});
  }
  // A body with no lines gets a key but no span, which keeps the keys parallel to
  // FMethodsDescription.
  FDescriptionKeys.push_back(NameHash(AValue->Name()));
  FMethodsDescription.push_back(std::move(AValue));
}

void TUnit::TUnitSection::AddUnit(std::unique_ptr<TUnit> AValue) {
  if (!AValue) return;
  AValue->FParentSection = this;
  FClasses.push_back(std::move(AValue));
}

// --- TUnit -----------------------------------------------------------------

TUnit::~TUnit() = default;

std::string TUnit::Text() const {
  // «TFoo», «class» and «TBase» give «TFoo^: class TBase». Without an ancestor the trailing blank
  // is trimmed.
  return Trim(FName + TConst::DELIMITER + ": " + FType + " " + FParent);
}

TUnitItem TUnit::ToUnitItem() const {
  // A helper gets the same key GetClassName gives it, and S_UNIT_VALUE marks the item as a type.
  std::string name = FUnitType == utClassHelper ? FParent + std::string(TConst::GUID_CLASS_HELPER)
                                                : FName;
  return TUnitItem{std::move(name), FParent, std::string(S_UNIT_VALUE)};
}

std::string TUnit::FullName() const {
  if (!FParentSection) return {};
  // Recurses through each enclosing type. The unit at the root has no section, so it adds nothing:
  // a type nested in a unit's class reads «TOuter.TInner».
  std::string owner = FParentSection->Parent() ? FParentSection->Parent()->FullName() : "";
  return owner.empty() ? FName : owner + "." + FName;
}

std::string TUnit::GetClassName() const {
  switch (FUnitType) {
    case utUnit: return FName;
    case utClassHelper: return FParent + std::string(TConst::GUID_CLASS_HELPER);
    default: return FullName();
  }
}

std::vector<const TUnit::TUnitSection*> TUnit::GetSections(bool AOnlyPublic) const {
  std::vector<const TUnitSection*> list;
  list.reserve(FSections.size());
  for (const auto& section : FSections) {
    const TSection visibility = section->Section();
    if (!AOnlyPublic || visibility == scPublic || visibility == scPublished ||
        visibility == scNone)
      list.push_back(section.get());
  }
  return list;
}

std::vector<TUnitItem> TUnit::GetVariables(bool AOnlyPublic, bool AOnlyStatic) const {
  std::vector<TUnitItem> list;
  for (const TUnitSection* section : GetSections(AOnlyPublic))
    AppendItems(list, section->GetVariables(AOnlyStatic));
  return list;
}

std::vector<std::string> TUnit::ToList(bool AIsStatic, bool AOnlyPublic) const {
  std::vector<std::string> list;
  for (const TUnitSection* section : GetSections(AOnlyPublic)) {
    std::vector<std::string> entries = section->ToList(AIsStatic);
    list.insert(list.end(), std::make_move_iterator(entries.begin()),
                std::make_move_iterator(entries.end()));
  }
  // Enumeration values are appended bare, with no delimiter or kind.
  if (FUnitType == utEnum) list.insert(list.end(), FIdentifiers.begin(), FIdentifiers.end());
  return list;
}

std::vector<TUnit::TTypeEntry> TUnit::ToList(bool AOnlyPublic) const {
  std::vector<TTypeEntry> list;
  list.emplace_back(GetClassName(), this);
  // A helper is also known by its own name: its routines' bodies name it.
  if (FUnitType == utClassHelper && !FullName().empty()) list.emplace_back(FullName(), this);
  for (const TUnitSection* section : GetSections(AOnlyPublic)) {
    for (const auto& type : section->Classes()) {
      // A nested type of any visibility: a public member may be of a private
      // nested type, and the class's own code sees them all.
      std::vector<TTypeEntry> nested = type->ToList(false);
      list.insert(list.end(), std::make_move_iterator(nested.begin()),
                  std::make_move_iterator(nested.end()));
    }
  }
  return list;
}

const TMethod* TUnit::MethodsDescription(TPoint P) const {
  for (const auto& section : FSections) {
    // Only outer bodies are tested, in section order. A nested routine's body is not reached here.
    for (const auto& method : section->MethodsDescription())
      if (method->IsMePos(P)) return method.get();
  }
  return nullptr;
}

namespace {

// Completes AChain (holding one routine) down to the routine whose own body
// holds the caret; false when none does. Depth-first with an explicit stack
// of sibling positions; the loader bounds the nesting (MaxModelNesting).
bool CompleteMethodChain(std::vector<const TMethod*>& AChain, TPoint P, size_t* ATried) {
  // next runs parallel to AChain. A zero means the routine on top is visited for the first time,
  // so it is counted and tested once before its nested routines are entered in order.
  std::vector<size_t> next{0};  // per chain entry: the next nested routine to try
  while (!AChain.empty()) {
    const TMethod* method = AChain.back();
    if (ATried && next.back() == 0) ++*ATried;
    if (next.back() == 0 && method->IsMePos(P)) return true;
    if (next.back() < method->Methods().size()) {
      AChain.push_back(method->Methods()[next.back()++].get());
      next.push_back(0);
    } else {
      // On failure every entry is popped, so the chain comes back empty.
      AChain.pop_back();
      next.pop_back();
    }
  }
  return false;
}

}  // namespace

std::vector<const TMethod*> TUnit::MethodChain(TPoint P, size_t* ATried) const {
  for (const auto& section : FSections) {
    const auto& methods = section->MethodsDescription();
    // A body without a span has begin and end lines of 0, in itself and in every nested routine.
    // IsMePos cannot match such a body for a caret line above 0, so skipping them is exact.
    if (section->FBodiesInOrder && P.Y > 0) {
      // Only the bodies whose lines hold the caret's can hold it; they lie
      // side by side, so the first of them is found by halving.
      const auto& spans = section->FBodySpans;
      auto span = std::partition_point(spans.begin(), spans.end(), [&](const TUnitSection::TBodySpan& ASpan) {
        if (ATried) ++*ATried;
        return ASpan.Hi < P.Y;
      });
      for (; span != spans.end() && span->Lo <= P.Y; ++span) {
        std::vector<const TMethod*> chain{methods[span->Index].get()};
        if (CompleteMethodChain(chain, P, ATried)) return chain;
      }
      // A miss in this section skips the linear scan, which would test the same bodies.
      continue;
    }
    // For bodies out of order or a caret line of 0 or less, every body is tried in turn.
    for (const auto& method : methods) {
      std::vector<const TMethod*> chain{method.get()};
      if (CompleteMethodChain(chain, P, ATried)) return chain;
    }
  }
  return {};
}

TUnit::TUnitSection* TUnit::AddSection(std::unique_ptr<TUnitSection> AValue) {
  if (!AValue) return nullptr;
  AValue->FParent = this;
  FSections.push_back(std::move(AValue));
  // Returns the section now owned here, so the caller can go on filling it.
  return FSections.back().get();
}

std::vector<TSharedTypeEntry> SharedTypeList(const std::shared_ptr<const TUnit>& ARoot,
                                             bool AOnlyPublic) {
  std::vector<TSharedTypeEntry> list;
  if (!ARoot) return list;
  for (auto& [key, model] : ARoot->ToList(AOnlyPublic))
    list.emplace_back(std::move(key), std::shared_ptr<const TUnit>(ARoot, model));
  return list;
}

}  // namespace iw::completion
