// Include files read from disk; see IncludeFiles.h.
#include "pascal/IncludeFiles.h"

#include "pascal/PasLex.h"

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

TDecodedText ReadSourceFile(const std::string& AFileName, std::uintmax_t AMaxBytes) {
  // The file is opened without waiting and checked on its descriptor, and its size
  // before a byte is read.
  return DecodeText(ReadFileBytes(AFileName, AMaxBytes));
}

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
    // A bare file name lies in the current folder.
    if (!AIncludingFile.empty())
      Folders.push_back(fs::path(AIncludingFile).parent_path());
    for (const std::string& Folder : FSearchPath)
      if (!Folder.empty())
        Folders.emplace_back(Folder);
  }
  // Where letter case counts, the name as written, then in lower and in upper case.
  auto WithCase = [](const std::string& AText, bool AUpper) {
    std::string R = AText;
    for (char& C : R)
      if (AUpper ? (C >= 'a' && C <= 'z') : (C >= 'A' && C <= 'Z'))
        C = static_cast<char>(C ^ 0x20);
    return R;
  };
  for (const fs::path& Folder : Folders)
    for (const fs::path& Candidate : Names) {
      const std::string Written = Candidate.string();
      const std::string Lower = WithCase(Written, false), Upper = WithCase(Written, true);
      for (const std::string* Spelled : {&Written, &Lower, &Upper}) {
        if ((Spelled == &Lower && Lower == Written) ||
            (Spelled == &Upper && (Upper == Written || Upper == Lower)))
          continue;
        if (fs::path Full = Folder / *Spelled; IsFile(Full))
          return Full.string();
      }
    }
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
  if (Path.empty()) {
    FMissedFiles = true;
    throw EIncludeFileError("Include file not found: " + Name);
  }
  auto Text = FTexts.find(Path);
  if (Text == FTexts.end()) {
    // Decoded, a file has at least a code unit per three bytes (a byte-order mark
    // aside): one beyond that cannot fit, and is refused before it is read.
    const std::uintmax_t MaxBytes = 4 + 3 * static_cast<std::uintmax_t>(TpqBasePasLex::CIncludeRoom);
    std::error_code Error;
    if (const std::uintmax_t Size = fs::file_size(Path, Error); !Error && Size > MaxBytes)
      throw EIncludeError("Content size of include file " + Name + " exceeds buffer limit.");
    try {
      Text = FTexts.emplace(Path, ReadSourceFile(Path, MaxBytes).Text).first;
      FReadFiles.push_back(Path);
    } catch (const EFileError& E) {
      FMissedFiles = true;
      throw EIncludeFileError(E.what());
    }
  }
  return {Text->second, Path};
}

} // namespace iw::pascal
