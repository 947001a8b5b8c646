// The compiler's own defines; see CompilerDefines.h.
#include "pascal/CompilerDefines.h"

#include "pascal/AsciiCase.h"

#include <algorithm>
#include <array>

namespace iw::pascal {

namespace {

using TWords = std::u16string_view;

// Concatenates the arrays at compile time in argument order, keeping any duplicates. The result
// holds the sum of their sizes: CLinux below has 4 + 53 + 6 + 17 = 80 words.
template <std::size_t... N>
constexpr auto Join(const std::array<TWords, N>&... AParts) {
  // Every element starts as an empty view and is then overwritten by the copies, so no slot is
  // left empty in the result.
  std::array<TWords, (N + ...)> Joined{};
  std::size_t At = 0;
  ((std::copy(AParts.begin(), AParts.end(), Joined.begin() + At), At += N), ...);
  return Joined;
}

// Free Pascal 3.2.2 on any target: the version, the compiler's features and those
// of the System unit (defined once it is loaded, so in every unit but itself).
constexpr auto CFreePascal = std::to_array<TWords>({u"FPC",
                                                    u"VER3",
                                                    u"VER3_2",
                                                    u"VER3_2_2",
                                                    u"FPC_VERSION",
                                                    u"FPC_RELEASE",
                                                    u"FPC_PATCH",
                                                    u"FPC_FULLVERSION",
                                                    u"FPC_STACKALIGNMENT",
                                                    u"CONSOLE",
                                                    u"FPC_LINK_STATIC",
                                                    u"FPC_HAS_OPERATOR_ENUMERATOR",
                                                    u"FPC_HAS_CONSTREF",
                                                    u"FPC_STATICRIPFIXED",
                                                    u"FPC_VARIANTCOPY_FIXED",
                                                    u"FPC_DYNARRAYCOPY_FIXED",
                                                    u"FPC_HAS_MEMBAR",
                                                    u"FPC_SETBASE_USED",
                                                    u"FPC_HAS_FEATURE_SUPPORT",
                                                    u"FPC_HAS_UNICODESTRING",
                                                    u"FPC_RTTI_PACKSET1",
                                                    u"FPC_HAS_CPSTRING",
                                                    u"FPC_HAS_RESSTRINITS",
                                                    u"FPC_HAS_INTERNAL_ROX",
                                                    u"FPC_HAS_INTERNAL_SAR",
                                                    u"INTERNAL_BACKTRACE",
                                                    u"STR_CONCAT_PROCS",
                                                    u"FPC_HAS_INDIRECT_ENTRY_INFORMATION",
                                                    u"FPC_WIDESTRING_EQUAL_UNICODESTRING",
                                                    u"FPC_HAS_FEATURE_HEAP",
                                                    u"FPC_HAS_FEATURE_INITFINAL",
                                                    u"FPC_HAS_FEATURE_RTTI",
                                                    u"FPC_HAS_FEATURE_CLASSES",
                                                    u"FPC_HAS_FEATURE_EXCEPTIONS",
                                                    u"FPC_HAS_FEATURE_EXITCODE",
                                                    u"FPC_HAS_FEATURE_ANSISTRINGS",
                                                    u"FPC_HAS_FEATURE_WIDESTRINGS",
                                                    u"FPC_HAS_FEATURE_TEXTIO",
                                                    u"FPC_HAS_FEATURE_CONSOLEIO",
                                                    u"FPC_HAS_FEATURE_FILEIO",
                                                    u"FPC_HAS_FEATURE_RANDOM",
                                                    u"FPC_HAS_FEATURE_VARIANTS",
                                                    u"FPC_HAS_FEATURE_OBJECTS",
                                                    u"FPC_HAS_FEATURE_DYNARRAYS",
                                                    u"FPC_HAS_FEATURE_THREADING",
                                                    u"FPC_HAS_FEATURE_COMMANDARGS",
                                                    u"FPC_HAS_FEATURE_PROCESSES",
                                                    u"FPC_HAS_FEATURE_STACKCHECK",
                                                    u"FPC_HAS_FEATURE_DYNLIBS",
                                                    u"FPC_HAS_FEATURE_SOFTFPU",
                                                    u"FPC_HAS_FEATURE_OBJECTIVEC1",
                                                    u"FPC_HAS_FEATURE_RESOURCES",
                                                    u"FPC_HAS_FEATURE_UNICODESTRINGS"});

// The defines that also carry a number in {$IF}. Each name must appear in CFreePascal, and all
// four platform sets share this one table.
constexpr TDefineValue CFreePascalValues[] = {{u"FPC_VERSION", 3},
                                              {u"FPC_RELEASE", 2},
                                              {u"FPC_PATCH", 2},
                                              {u"FPC_FULLVERSION", 30202},
                                              {u"FPC_STACKALIGNMENT", 16}};

// 64-bit little-endian processors.
constexpr auto CLittleEndian64 =
    std::to_array<TWords>({u"CPU64", u"CPUINT64", u"ENDIAN_LITTLE", u"FPC_LITTLE_ENDIAN",
                           u"FPC_HAS_INTERNAL_ABS_LONG", u"FPC_HAS_INTERNAL_ABS_INT64"});
// CX86_64 and CAArch64 both list FPC_HAS_TYPE_SINGLE and FPC_HAS_TYPE_DOUBLE. Only the x86_64 list
// has FPC_HAS_TYPE_EXTENDED and FPC_HAS_CEXTENDED.
constexpr auto CX86_64 = std::to_array<TWords>(
    {u"CPUX86_64", u"CPUAMD64", u"CPUX64", u"CPUATHLON64", u"FPUSSE64", u"FPC_ABI_DEFAULT",
     u"FPC_HAS_RIP_RELATIVE", u"FPC_HAS_CEXTENDED", u"REGCALL", u"CPUX86_HAS_CMOV", u"CPUX86_HAS_SSEUNIT",
     u"CPUX86_HAS_SSE2", u"FPC_HAS_TYPE_SINGLE", u"FPC_HAS_TYPE_DOUBLE", u"FPC_HAS_TYPE_EXTENDED",
     u"FPC_HAS_INTERNAL_BSF", u"FPC_HAS_INTERNAL_BSR"});
// The AArch64 words, which go to Android and iOS; the two comp and currency words appear only
// here.
constexpr auto CAArch64 =
    std::to_array<TWords>({u"CPUAARCH64", u"FPC_CURRENCY_IS_INT64", u"FPC_COMP_IS_INT64",
                           u"FPC_HAS_TYPE_SINGLE", u"FPC_HAS_TYPE_DOUBLE"});

// Each OS list repeats UNIX and HASUNIX because each joined set must stand alone.
// FPC_HAS_WINLIKERESOURCES is only in the Linux one.
constexpr auto CLinuxOs = std::to_array<TWords>({u"LINUX", u"UNIX", u"HASUNIX", u"FPC_HAS_WINLIKERESOURCES"});
constexpr auto CAndroidOs = std::to_array<TWords>({u"ANDROID", u"UNIX", u"HASUNIX"});
constexpr auto CDarwinOs = std::to_array<TWords>({u"DARWIN", u"UNIX", u"BSD", u"HASUNIX"});
// The iOS list also carries DARWIN and BSD, so a test for Darwin holds for iOS as well as macOS.
constexpr auto CIosOs = std::to_array<TWords>({u"IOS", u"UNIX", u"BSD", u"HASUNIX", u"DARWIN"});

// Each platform set is its OS words, then the compiler's, then the endianness words, then its
// CPU's. Linux and macOS take x86_64; Android and iOS take AArch64.
constexpr auto CLinux = Join(CLinuxOs, CFreePascal, CLittleEndian64, CX86_64);
constexpr auto CAndroid = Join(CAndroidOs, CFreePascal, CLittleEndian64, CAArch64);
constexpr auto CMacOs = Join(CDarwinOs, CFreePascal, CLittleEndian64, CX86_64);
constexpr auto CIos = Join(CIosOs, CFreePascal, CLittleEndian64, CAArch64);

// Android is a Linux to the caller: looked for before it.
const TCompilerDefines CPlatforms[] = {
    {u"ANDROID", CAndroid, CFreePascalValues, true},
    {u"IOS", CIos, CFreePascalValues, true},
    {u"MACOS", CMacOs, CFreePascalValues, true},
    {u"LINUX", CLinux, CFreePascalValues, true},
};

// The other dialect's compiler for 64-bit Windows.
constexpr auto CWindows = std::to_array<TWords>({u"WIN64", u"CPUX86", u"CPUX64", u"MSWINDOWS", u"NATIVECODE",
                                                 u"CONDITIONALEXPRESSIONS", u"UNICODE", u"ASSEMBLER"});
// Its empty Platform is never tested, because CompilerDefinesFor only scans
// PlatformCompilerDefines and falls back to this set. No values means no define here has a number
// in {$IF}. ModeDefines false means {$mode} changes no defines under it.
const TCompilerDefines CWindowsSet = {u"", CWindows, {}, false};

// One list for each mode's own define, referenced from CModes below. The FPC and DEFAULT rows pass
// an empty span instead.
constexpr auto CObjFpc = std::to_array<TWords>({u"FPC_OBJFPC"});
// Shared by DELPHI and DELPHIUNICODE, which differ in the unicodestrings flag, not in their
// define.
constexpr auto CDelphi = std::to_array<TWords>({u"FPC_DELPHI"});
constexpr auto CTp = std::to_array<TWords>({u"FPC_TP"});
constexpr auto CMacPas = std::to_array<TWords>({u"FPC_MACPAS"});
constexpr auto CIso = std::to_array<TWords>({u"FPC_ISO"});
constexpr auto CExtendedPascal = std::to_array<TWords>({u"FPC_EXTENDEDPASCAL"});
// Returned by UnicodeStringsDefines. UNICODE is also in the Windows set.
constexpr auto CUnicodeStrings = std::to_array<TWords>({u"UNICODE", u"FPC_UNICODESTRINGS"});

// Each row checked with Free Pascal 3.2.2 (the switches' with {$IFOPT}).
// Name, nested comments, ansistrings, unicodestrings, Mac directives, V+, enum
// size, switch lists, Integer is LongInt, defines.
const TPascalMode CModes[] = {
    {u"FPC", true, false, false, false, false, 4, true, false, {}},
    {u"DEFAULT", true, false, false, false, false, 4, true, false, {}},
    {u"OBJFPC", true, false, false, false, false, 4, true, true, CObjFpc},
    {u"DELPHI", false, true, false, false, true, 1, false, true, CDelphi},
    {u"DELPHIUNICODE", false, true, true, false, true, 1, false, true, CDelphi},
    {u"TP", false, false, false, false, true, 1, false, false, CTp},
    {u"MACPAS", false, false, false, true, false, 2, false, false, CMacPas},
    {u"ISO", false, false, false, false, false, 4, false, true, CIso},
    {u"EXTENDEDPASCAL", false, false, false, false, false, 4, false, true, CExtendedPascal},
};

}  // namespace

// The span views a static array, so it stays valid for the whole run. The order ANDROID, IOS,
// MACOS, LINUX decides the match: with both ANDROID and LINUX defined, CompilerDefinesFor returns
// the Android set.
std::span<const TCompilerDefines> PlatformCompilerDefines() {
  return CPlatforms;
}

// A reference to a static object, valid for the whole run.
const TCompilerDefines& WindowsCompilerDefines() {
  return CWindowsSet;
}

// A linear scan with ASCII case ignored, so "objfpc" and "ObjFpc" both find the OBJFPC row, and an
// unknown name gives nullptr. TCompilerSwitches::OtherDialect dereferences the result for DELPHI
// and DELPHIUNICODE, so those two rows must stay in CModes.
const TPascalMode* FindMode(std::u16string_view AName) {
  for (const TPascalMode& M : CModes)
    if (SameTextAscii(M.Name, AName)) return &M;
  return nullptr;
}

// A view of the two defines that unicodestrings adds or removes, as TUnicodeDefines reports.
std::span<const std::u16string_view> UnicodeStringsDefines() {
  return CUnicodeStrings;
}

}  // namespace iw::pascal
