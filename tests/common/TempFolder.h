// A fresh folder under the system's temporary folder, removed with its contents.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/TextFile.h"

namespace iw::test {

class TTempFolder {
 public:
  TTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "iw_test_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    FPath = pattern;
  }
  ~TTempFolder() {
    std::error_code error;
    std::filesystem::remove_all(FPath, error);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  // AName relative to the folder; missing folders are made.
  std::string Write(const std::string& AName, std::string_view ABytes) const {
    const std::filesystem::path path = FPath / AName;
    std::filesystem::create_directories(path.parent_path());
    iw::WriteFileBytes(path.string(), ABytes);
    return path.string();
  }
  std::string Path() const { return FPath.string(); }
  std::string Path(const std::string& AName) const { return (FPath / AName).string(); }

 private:
  std::filesystem::path FPath;
};

}  // namespace iw::test
