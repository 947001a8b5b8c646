// The compiler's own defines, by platform and mode.
#include "PlatformTokens.h"

#include <gtest/gtest.h>

#include <string>

using iw::pascal::test::Narrow;
using iw::pascal::test::PlatformTokens;

// Which defines a text is read with: the compiler's own for the platform, and the
// words of the mode in force where the text stands (the Linux rows as Free Pascal
// 3.2.2 reads them on x86_64-linux).
TEST(CompilerDefines, ByPlatformAndMode) {
  const std::u16string Probe =
      u"{$IFDEF FPC} fpc {$ENDIF} {$IFDEF VER3_2_2} v {$ENDIF} {$IFDEF CPUX86_64} x64 {$ENDIF}"
      u"{$IFDEF UNIX} unix {$ENDIF} {$IFDEF ENDIAN_LITTLE} le {$ENDIF}"
      u"{$IFDEF MSWINDOWS} win {$ENDIF} {$IFDEF UNICODE} unicode {$ENDIF}"
      u"{$IFDEF NATIVECODE} native {$ENDIF} {$IFDEF FPC_OBJFPC} objfpc {$ENDIF}"
      u"{$IFDEF FPC_DELPHI} delphi {$ENDIF} {$IF FPC_FULLVERSION = 30202} 30202 {$IFEND}";
  struct TCase {
    std::u16string Platform, Mode, Before;
    std::string Seen;
  };
  const TCase Cases[] = {
      {u"LINUX", u"", u"", "fpc v x64 unix le 30202"},
      {u"ANDROID", u"", u"", "fpc v unix le 30202"},
      {u"MACOS", u"", u"", "fpc v x64 unix le 30202"},
      {u"MSWINDOWS", u"", u"", "win unicode native"},
      {u"NOPLATFORM", u"", u"", "win unicode native"},
      {u"LINUX", u"objfpc", u"", "fpc v x64 unix le objfpc 30202"},
      {u"LINUX", u"", u"{$mode objfpc}", "fpc v x64 unix le objfpc 30202"},
      {u"LINUX", u"objfpc", u"{$MODE Delphi}", "fpc v x64 unix le delphi 30202"},
      {u"LINUX", u"", u"{$mode delphiunicode}", "fpc v x64 unix le unicode delphi 30202"},
      {u"LINUX", u"", u"{$mode objfpc}{$modeswitch unicodestrings}",
       "fpc v x64 unix le unicode objfpc 30202"},
      {u"LINUX", u"", u"{$mode delphiunicode}{$modeswitch unicodestrings-}",
       "fpc v x64 unix le unicode delphi 30202"},
      {u"LINUX", u"", u"{$mode delphi}{$modeswitch unicodestrings}{$modeswitch unicodestrings-}",
       "fpc v x64 unix le delphi 30202"},
      {u"LINUX", u"", u"{$mode delphi}{$define UNICODE}{$modeswitch unicodestrings-}",
       "fpc v x64 unix le unicode delphi 30202"},
      {u"LINUX", u"", u"{$mode objfpc}{$define UNICODE}{$modeswitch unicodestrings-}",
       "fpc v x64 unix le objfpc 30202"},
      {u"LINUX", u"", u"{$mode objfpc}{$define UNICODE}{$modeswitch advancedrecords-}",
       "fpc v x64 unix le unicode objfpc 30202"},
      {u"LINUX", u"", u"{$mode delphiunicode}{$modeswitch unicodestrings-}{$modeswitch unicodestrings-}",
       "fpc v x64 unix le delphi 30202"},
      {u"LINUX", u"", u"{$mode objfpc}{$modeswitch unicodestrings}{$modeswitch ansistrings}",
       "fpc v x64 unix le unicode objfpc 30202"},
      {u"LINUX", u"", u"{$define UNICODE}{$mode objfpc}", "fpc v x64 unix le objfpc 30202"},
      {u"LINUX", u"", u"{$define UNICODE}{$mode delphi}", "fpc v x64 unix le unicode delphi 30202"},
      {u"LINUX", u"", u"{$IFDEF NOPE}{$mode objfpc}{$ENDIF}", "fpc v x64 unix le 30202"},
      {u"LINUX", u"", u"{$mode nosuchmode}", "fpc v x64 unix le 30202"},
      {u"MSWINDOWS", u"objfpc", u"{$mode delphi}", "win unicode native"},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(PlatformTokens(C.Before + Probe, C.Platform, C.Mode), C.Seen)
        << Narrow(C.Platform) << " " << Narrow(C.Mode) << " " << Narrow(C.Before);
}

// {$PIC ON} asks for position-independent code, for which the compiler defines
// FPC_PIC and PIC (Free Pascal 3.2.2 on x86_64-linux, a {$PIC} before the unit's
// header); the other dialect's compiler for Windows knows no such switch.
TEST(CompilerDefines, PositionIndependentCode) {
  const std::u16string Probe = u"{$IFDEF FPC_PIC} fpcpic {$ENDIF} {$IFDEF PIC} pic {$ENDIF} x";
  EXPECT_EQ(PlatformTokens(Probe), "x");
  EXPECT_EQ(PlatformTokens(u"{$pic on}" + Probe), "fpcpic pic x");
  EXPECT_EQ(PlatformTokens(u"{$PIC+}" + Probe), "fpcpic pic x");
  EXPECT_EQ(PlatformTokens(u"{$PIC ON}{$PIC OFF}" + Probe), "x");
  EXPECT_EQ(PlatformTokens(u"{$pic on}" + Probe, u"MSWINDOWS"), "x");
}
