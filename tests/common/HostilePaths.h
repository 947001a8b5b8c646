// Names under which no regular file lies: a FIFO (a plain open waits for a
// writer for good), a link to one, a link to /dev/zero (a read never ends), a
// folder and nothing at all. Each with the end of the error that names it.
#pragma once

#include "common/TempFolder.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace iw::test {

struct THostilePath {
  std::string Kind;    // for failure messages
  std::string Path;
  std::string Reason;  // how the error ends
};

// All named AStem + the kind + AExtension (".pas", ".ini"...) in AFolder.
inline std::vector<THostilePath> MakeHostilePaths(const TTempFolder& AFolder, const std::string& AExtension) {
  namespace fs = std::filesystem;
  const std::string fifo = AFolder.Path("fifo" + AExtension);
  if (::mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  const std::string link = AFolder.Path("link" + AExtension);
  fs::create_symlink(fifo, link);
  const std::string zero = AFolder.Path("zero" + AExtension);
  fs::create_symlink("/dev/zero", zero);
  const std::string folder = AFolder.Path("folder" + AExtension);
  fs::create_directory(folder);
  return {
      {"fifo", fifo, "it is not a regular file (a pipe)"},
      {"link to a fifo", link, "it is not a regular file (a pipe)"},
      {"link to /dev/zero", zero, "it is not a regular file (a device)"},
      {"folder", folder, "it is not a regular file (a folder)"},
      {"missing", AFolder.Path("missing" + AExtension), "No such file or directory"},
  };
}

inline bool EndsWith(const std::string& AText, const std::string& AEnd) {
  return AText.size() >= AEnd.size() && AText.compare(AText.size() - AEnd.size(), AEnd.size(), AEnd) == 0;
}

}  // namespace iw::test
