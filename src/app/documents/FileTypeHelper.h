// Kinds of documents by file extension, and the status bar's encoding and
// line-break texts read from a file's first bytes.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

class QString;

namespace iw {

// Decides the view of a document: ftImage the image viewer, ftArchive the archive
// tree, ftBinary and ftUnknown a hex dump, ftScript the text editor. Stored with
// every working file; search in files reads ftScript files only.
enum TFileType { ftUnknown, ftBinary, ftArchive, ftImage, ftScript };

struct TFileTypeExtension {
  TFileType FileType;
  std::string_view Extension;  // with its leading dot
};

// Searched from the first row down. ".log" stands twice and ".dproj.local" can never
// match (an extension starts at the last dot); both rows are kept as they are.
// ".pp" is the extension most Free Pascal units have.
// clang-format off
inline constexpr std::array<TFileTypeExtension, 79> FileTypeExtensions = {{
    {ftImage, ".jpeg"}, {ftImage, ".jpg"}, {ftImage, ".jpe"}, {ftImage, ".tif"}, {ftImage, ".tiff"},
    {ftImage, ".png"}, {ftImage, ".bmp"}, {ftImage, ".ico"}, {ftImage, ".gif"},
    {ftBinary, ".exe"}, {ftBinary, ".bin"}, {ftBinary, ".dll"}, {ftBinary, ".dcu"}, {ftBinary, ".res"},
    {ftBinary, ".bpl"}, {ftBinary, ".dcl"}, {ftBinary, ".dmg"}, {ftBinary, ".pkg"}, {ftBinary, ".a"},
    {ftArchive, ".zip"}, {ftArchive, ".apk"}, {ftArchive, ".ipa"},
    {ftScript, ".pas"}, {ftScript, ".pp"}, {ftScript, ".dpr"}, {ftScript, ".dpk"}, {ftScript, ".dfm"}, {ftScript, ".fmx"},
    {ftScript, ".inc"}, {ftScript, ".lpr"}, {ftScript, ".spr"}, {ftScript, ".cpp"}, {ftScript, ".h"},
    {ftScript, ".bas"}, {ftScript, ".cs"}, {ftScript, ".js"}, {ftScript, ".java"}, {ftScript, ".css"},
    {ftScript, ".xml"}, {ftScript, ".php"}, {ftScript, ".c"}, {ftScript, ".hpp"}, {ftScript, ".xfm"},
    {ftScript, ".bpg"}, {ftScript, ".bpk"}, {ftScript, ".m"}, {ftScript, ".plist"},
    {ftScript, ".xcscheme"}, {ftScript, ".xcbkptlist"}, {ftScript, ".xcworkspacedata"},
    {ftScript, ".json"}, {ftScript, ".xib"}, {ftScript, ".storyboard"}, {ftScript, ".sh"},
    {ftScript, ".txt"}, {ftScript, ".log"}, {ftScript, ".log"}, {ftScript, ".htm"}, {ftScript, ".html"},
    {ftScript, ".pbxproj"}, {ftScript, ".pl"}, {ftScript, ".bat"}, {ftScript, ".vcproj"},
    {ftScript, ".def"}, {ftScript, ".gitignore"}, {ftScript, ".am"}, {ftScript, ".csv"}, {ftScript, ".mk"},
    {ftScript, ".dproj"}, {ftScript, ".deployproj"}, {ftScript, ".lpi"}, {ftScript, ".sproj"},
    {ftScript, ".dsk"}, {ftScript, ".sfm"}, {ftScript, ".stat"}, {ftScript, ".todo"}, {ftScript, ".vlb"},
    {ftScript, ".dproj.local"}, {ftScript, ".sql"},
}};
// clang-format on

// The type of the first row whose extension equals the file's (from its last dot,
// ASCII letters compared ignoring case); ftUnknown for a name without an extension
// or one the table does not hold. ".gitignore" alone is such an extension.
TFileType GetFileType(std::u16string_view AFileName);
// The same for a file on disk, where the table has no row: an extension that a
// styler of the main window claims (".lfm", ".lpi") is ftScript; any other
// extension, and a name without one ("Makefile", "README"), is ftScript when the
// file's head is text (IsTextFileHead), else ftUnknown (the hex view). The editor
// shows those files and search in files reads them.
TFileType GetFileType(const QString& AFileName);
// Whether one of the main window's stylers lists AExtension (with its dot, ignoring
// case) as a whole entry of its extensions.
bool IsStylerExtension(std::u16string_view AExtension);
// The file exists and is text as far as its first 4 KB tell, by the rule that
// loading decodes with (IsTextHead, TextFile.h): UTF-16 or UTF-32 with a mark or
// without one, else no NUL byte. The head is read no further than the size the
// file had when opened. AProblem, when given, receives why a file could not be
// opened or read (empty when its head was read).
bool IsTextFileHead(const QString& AFileName, QString* AProblem = nullptr);
// What the name alone tells of GetFileType(AFileName) == ftScript: true or false
// when the table or the stylers decide, nothing when only the file's head can.
std::optional<bool> IsTextFileName(const QString& AFileName);

// The encoding text from the first bytes: "UTF-8" (EF BB BF), "UTF-16 BE" (FE FF),
// "UTF-16 LE" (FF FE), "default" for any other first byte (an empty file too), and
// the empty text for a file that begins like a mark but does not hold all of it.
// ALineBreak receives DetectLineBreak's text. Throws EFileError when the file
// cannot be read.
std::string DetectEncodingAndLineBreak(const std::string& AFileName, std::string& ALineBreak);

// The first line break of the file: "LF", "CRLF", "CR" (a CR followed by anything
// but LF, or by the end), or the empty text when there is none. A file with a
// UTF-16 mark is scanned in 16-bit units, so its CR LF reads as "CRLF"; any other
// file byte by byte. Throws EFileError when the file cannot be read.
std::string DetectLineBreak(const std::string& AFileName);

}  // namespace iw
