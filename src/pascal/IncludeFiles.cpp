// Include files read from disk; see IncludeFiles.h.
#include "pascal/IncludeFiles.h"

#include "platform/TextFile.h"

#include <filesystem>
#include <system_error>

namespace iw::pascal {

namespace fs = std::filesystem;

namespace {

bool IsFile(const fs::path& APath) {
  std::error_code Error;
  return fs::is_regular_file(APath, Error);
}

} // namespace

TFileIncludeHandler::TFileIncludeHandler(std::string AMainFile, std::vector<std::string> ASearchPath)
    : FMainFile(std::move(AMainFile)), FSearchPath(std::move(ASearchPath)) {}

std::optional<std::string> TFileIncludeHandler::Locate(const std::string& AName,
                                                       const std::string& AIncludingFile) {
  const fs::path Name(AName);
  std::vector<fs::path> Names{Name};
  if (!Name.has_extension())
    for (const char* Ext : {".inc", ".pp", ".pas"})
      Names.push_back(fs::path(AName + Ext));
  std::vector<fs::path> Folders;
  if (Name.is_absolute()) {
    Folders.emplace_back();
  } else {
    if (fs::path Base = fs::path(AIncludingFile).parent_path(); !Base.empty())
      Folders.push_back(std::move(Base));
    for (const std::string& Folder : FSearchPath)
      if (!Folder.empty())
        Folders.emplace_back(Folder);
  }
  for (const fs::path& Folder : Folders)
    for (const fs::path& Candidate : Names)
      if (fs::path Full = Folder / Candidate; IsFile(Full))
        return Full.string();
  return std::nullopt;
}

TIncludeText TFileIncludeHandler::ReadIncludeFile(const std::u16string& AFileName,
                                                  const std::string& AIncludingPath) {
  std::string Name = Utf16ToUtf8(AFileName);
  for (char& C : Name)
    if (C == '\\')
      C = '/';
  const std::string& Including = AIncludingPath.empty() ? FMainFile : AIncludingPath;
  if (Name.size() > 2 && Name.front() == '%' && Name.back() == '%')
    return {u"'" + AFileName.substr(1, AFileName.size() - 2) + u"'", Including};
  const std::string Key = Including + '\n' + Name;
  auto Found = FFound.find(Key);
  if (Found == FFound.end())
    Found = FFound.emplace(Key, Locate(Name, Including).value_or(std::string())).first;
  const std::string& Path = Found->second;
  if (Path.empty())
    throw EIncludeFileError("Include file not found: " + Name);
  auto Text = FTexts.find(Path);
  if (Text == FTexts.end()) {
    try {
      Text = FTexts.emplace(Path, ReadTextFile(Path).Text).first;
    } catch (const EFileError& E) {
      throw EIncludeFileError(E.what());
    }
  }
  return {Text->second, Path};
}

} // namespace iw::pascal
