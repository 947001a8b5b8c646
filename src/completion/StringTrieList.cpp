// Keys of the engine's name maps.
#include "completion/StringTrieList.h"

namespace iw::completion {

std::string TrieKey(std::string_view AName) {
  std::string key(AName);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

}  // namespace iw::completion
