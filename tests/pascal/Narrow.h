// Parser text as plain ASCII for test output: other characters show as '?', NUL as "\0".
#pragma once

#include <string>
#include <string_view>

namespace iw::pascal::test {

inline std::string Narrow(std::u16string_view S) {
  std::string R;
  for (char16_t C : S)
    if (C == 0)
      R += "\\0";
    else
      R += C < 128 ? char(C) : '?';
  return R;
}

} // namespace iw::pascal::test
