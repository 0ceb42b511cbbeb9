#pragma once
// Free routines for the small decisions about files, paths and URLs: what kind of file a name
// denotes, how a path is shortened for display or made absolute, where the system's folders are,
// which program the registry associates with a file type, and fetching a URL into a file.
// "/" is the path separator; file names are case-sensitive. Routines that take a path touch the
// file system only where their comment says so.
#include <QString>

#include <functional>

class QFontMetrics;

// File-kind tests
// The extensions of the Pascal sources, lower case with their dot, each with the kind of source
// it names (Free Pascal's units are mostly ".pp", its programs also ".lpr" and ".dpr").
struct TPascalExtension {
  const char *Ext, *Kind;
};
inline constexpr TPascalExtension PascalExtensions[] = {
    {".pas", "Delphi"}, {".pp", "Free Pascal"}, {".lpr", "Free Pascal program"}, {".dpr", "Delphi project"}};
namespace PathsDetail {
struct TMaskText {
  char Text[64] = {};
};
constexpr TMaskText MasksOf() {
  TMaskText m;
  int n = 0;
  for (const TPascalExtension &e : PascalExtensions) {
    m.Text[n++] = '*';
    for (const char *p = e.Ext; *p; ++p)
      m.Text[n++] = *p;
    m.Text[n++] = ';';
  }
  for (const char *p = "*.inc"; *p; ++p)
    m.Text[n++] = *p;
  return m;
}
inline constexpr TMaskText PascalMasks = MasksOf();
} // namespace PathsDetail
// Their masks and that of the files they include, as file dialogs and folder searches take them:
// "*.pas;*.pp;*.lpr;*.dpr;*.inc".
inline constexpr const char *PascalFileMasks = PathsDetail::PascalMasks.Text;
bool HasJavaExtension(const QString &fileName); // extension exactly ".java"
bool IsPascalFile(const QString &fileName);     // one of PascalExtensions, any case
// ext (with its dot) is one of PascalExtensions, in any case unless told otherwise.
bool IsPascalExtension(const QString &ext, Qt::CaseSensitivity cs = Qt::CaseInsensitive);
bool IsUMLFile(const QString &fileName);     // extension ".uml", any case
bool IsURL(const QString &text);             // contains "http://", "https://" or "res://", any case
bool IsUNCPath(const QString &path);         // starts with two backslashes
bool IsCHM(const QString &text);             // contains ".chm", any case
bool HasClassExtension(const QString &name); // contains ".class"
bool IsNotDeviceName(const QString &path);   // base name is none of CON, PRN, AUX, NUL

// File attributes as HasFileAttr reports them (taken from the file's mode and name).
enum TFileAttr : unsigned { faReadOnly = 0x01, faHidden = 0x02, faDirectory = 0x10 };
// Reads the file system: every bit of the mask is set for the file (links followed); false for
// a missing file.
bool HasFileAttr(const QString &path, unsigned attributes);
// Reads the file system: the file exists and a save would refuse it (its mode has no write bit,
// or this process may not write it).
bool IsReadOnlyFile(const QString &path);
// Reads the file system: the folder's mode has a write bit and a probe file can be created in it
// exclusively and deleted again.
bool IsWriteableDir(const QString &folder);
// Reads the file system: an entry that is no folder exists under exactly the path's file name.
bool FileExistsCaseSensitive(const QString &path);

// Path and URL text
// The extension of the file-name part, with its point ("" when there is none).
QString ExtractFileExt(const QString &path);
// The path with the extension of its file-name part (after the last "/" or "\") replaced by ext
// (with its point), or ext appended when the name has none; the empty path stays empty.
QString ChangeFileExt(const QString &path, const QString &ext);
// The folder of a path without its trailing "/" (the root stays "/"); empty when the path names
// no folder.
QString FolderOf(const QString &path);
// The path as open documents are told apart by it: "." and ".." parts and doubled separators
// resolved (no file is read, links are not followed), so two spellings of one file name one
// document.
QString DocumentPath(const QString &path);
// One step of shortening the folder part of a path: its first folder gives way to ".../".
void ShortenPathStep(QString &folderPart);
// The path with leading folders replaced by ".../" until it fits the width; the file name stays.
QString FitPathToWidth(const QString &path, const QFontMetrics &metrics, int width);
// A URL shortened from its host and then its path until it fits; other text: FitPathToWidth.
QString FitURLToWidth(const QString &text, const QFontMetrics &metrics, int width);
// The display name of a document: the file name, the last part of a URL or "index.html".
QString TabCaptionOf(const QString &pathOrUrl);
// Removes query and anchor ("?..." and "#...") from the last component.
QString StripQueryAndAnchor(const QString &pathOrUrl);
// The folder of a path or URL, without trailing delimiter.
QString ExtractFilePathEx(const QString &pathOrUrl);
// The folder part of a path with its trailing "/", backslashes read as "/"; empty without a folder.
QString ExtractFilePath(const QString &path);
// Exactly one trailing "/"; the empty text gives "/".
QString WithTrailingDelimiter(const QString &pathOrUrl);
// Without one final "/" or "\".
QString WithoutTrailingDelimiter(const QString &pathOrUrl);
QString ToForwardSlashes(const QString &text);
QString ToBackslashes(const QString &text);
QString EncodeSpaces(const QString &text); // every blank becomes "%20"
// The address handed to the browser for a local file ("file:///abs/path"); URLs stay as they are.
QString PathToFileURL(const QString &browserProgram, const QString &path);
// In double quotes (inner quotes doubled) when it holds a blank and does not start with a quote.
QString QuoteIfSpaces(const QString &text);
// The part inside a leading pair of double quotes, doubled quotes made single.
QString Unquote(const QString &text);
// A path stored relative to the program folder made absolute; relative input gets a trailing "/".
QString AbsolutePathFromExe(const QString &path);
// Reads the file system: each existing component spelled as the folder listing spells it.
QString ExpandToRealCase(const QString &path);
// The first "%USERNAME%" (any case) replaced by the login name.
QString ExpandUserName(const QString &path);
// Reads the file system: the compiled class file of a Java source, looked for beside the source,
// in the class path (folders separated by ";") and below the "-d" folder of the compiler options;
// empty when none exists.
QString FindClassFile(const QString &classPath, const QString &compilerOptions, const QString &sourceFile);

// Folders and names of the system; none raises.
QString GetTempDir();         // a folder of the user's own in the system's temporary folder, with trailing "/"
QString GetDocumentsFolder(); // empty when unknown
QString GetAppDataFolder();   // the user's config folder; empty when unknown
QString GetWindowsUserName(); // the login name; empty when unknown
QString GetComputerName();    // the host name
void TrimAtNull(QString &s);  // cut before the first NUL character

// File-dialog helpers. A filter is "Description|pattern|Description|pattern...".
// The file name with the pattern of the 1-based filter entry (or the default extension for "*.*")
// appended when it has no extension.
QString AddDefaultExtension(const QString &fileName, const QString &filter, const QString &defaultExtension,
                            int filterIndex);
// The 1-based filter entry whose first pattern fits the file's extension; 0 for none.
int FilterIndexOf(const QString &filter, const QString &fileName);
// Creates the folders and an empty file when the path is not empty and no such file exists;
// a failure is shown in an error box. The file is made for the user alone (it holds paths).
void CreateEmptyFile(const QString &path);

// File associations in the machine-wide registry, read only; never raise.
QString GetRegisteredOpenCommand();
// The existing program registered to open files of the extension (with its point); else empty.
QString GetExeForExtension(const QString &extension);
bool IsAssociatedWithMe(const QString &extension);

// Fetches the URL into the file (agent "Velmora", never from a cache), processing pending events
// between blocks. True only for a 2xx answer with a non-empty body read to its end; otherwise the
// file is left as it was. Failures while writing or reading are shown in an error box.
bool DownloadURLToFile(const QString &url, const QString &filePath);
// The same, reporting each block (bytes so far, the announced length or -1) and asking after
// each block whether to stop; a stopped download leaves no file and answers false.
struct DownloadProgress {
  std::function<void(qint64 received, qint64 total)> onProgress;
  std::function<bool()> cancelled;
  // When set, these report the two failures a caller words itself, instead of an error box: no
  // connection to the server (the system's reason), and a target file that cannot be created.
  std::function<void(const QString &reason)> noConnection;
  std::function<void()> cannotCreate;
};
bool DownloadURLToFile(const QString &url, const QString &filePath, const DownloadProgress &progress);
