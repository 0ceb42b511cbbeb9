#include "setup/core/HelperVerbs.h"

#include "config/store/Version.h"
#include "platform/FileAccess.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "platform/SafeFiles.h"
#include "setup/core/ClassKeys.h"
#include "setup/core/HelperProtocol.h"
#include "setup/core/PolkitPolicy.h"
#include "setup/core/SetupFiles.h"
#include "setup/core/SetupPaths.h"
#include "setup/core/TShellLink.h"
#include "update/VersionFile.h"
#include "zip/TArZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <unistd.h>

using namespace vsetup;

namespace helper {

namespace {

const QString kProgram = QStringLiteral("Velmora");
const QString kSetup = QStringLiteral("setup");
const QString kHelper = QString::fromLatin1(kProgramName);
const QString kLink = QStringLiteral("Velmora.desktop");

// No larger than the program downloads, and the version file no larger than it reads.
constexpr qint64 kArchiveLimit = 512LL * 1024 * 1024;
constexpr qint64 kVersionFileLimit = 1 << 20;
// A medium's file; the program is the largest.
constexpr qint64 kMediumFileLimit = 512LL * 1024 * 1024;

QString Slash(const QString &s) { return IncludeTrailingDelimiter(s); }

bool SamePlace(const QString &a, const QString &b) { return QDir::cleanPath(a) == QDir::cleanPath(b); }

// The checked path of an option, with trailing "/" for a folder; logs the refusal.
QString PathOption(Job &job, const Arguments &args, const char *name, bool folder) {
  const QString path = CheckedPath(args.Value(name));
  if (path.isEmpty()) {
    job.Log(FormatS(job.texts.LNGInvalidArgument, QStringLiteral("--") + QLatin1String(name)));
    return QString();
  }
  return folder ? Slash(path) : path;
}

bool RootForSomeone(const Job &job) { return ::geteuid() == 0 && job.Invoker().has_value(); }

// A control character or a line or paragraph separator anywhere in text.
bool HasControlCharacter(const QString &text) {
  for (const QChar c : text)
    if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
        c.category() == QChar::Separator_Paragraph)
      return true;
  return false;
}

// The program file itself, reached without a link.
bool IsProgram(const QString &programFile) {
  const QString path = CheckedPath(programFile);
  return !path.isEmpty() && ExtractFileName(path) == kProgram && IsFile(path);
}

// A root installation's program: the program file of an installation setup made and root owns,
// in folders only root can change, reached without a link. Only such a program may be named to
// every user for a user.
bool IsRootsProgram(const QString &programFile, const TSetupTexts &texts) {
  if (!IsProgram(programFile))
    return false;
  const QString path = CheckedPath(programFile);
  const QString folder = ExtractFilePath(path);
  return IsInstalled(folder, texts) && SafeFiles::OnlyRootCanChange(folder) && OwnerOf(path) == 0;
}

// The program the machine's keys may name: with root's rights for a user only root's
// installation's, else the program file.
bool MayName(const Job &job, const QString &programFile) {
  return RootForSomeone(job) ? IsRootsProgram(programFile, job.texts) : IsProgram(programFile);
}

// Writes pkexec's rule for the installation's helper where root owns the installation, in root's
// words, and only where no one but root can put a program in the helper's place.
void WritePolicy(Job &job, const QString &folder, bool log) {
  if (::geteuid() != 0 || JobAccount() || OwnerOf(folder) != 0)
    return;
  if (!SafeFiles::OnlyRootCanChange(folder)) {
    job.Log(FormatS(job.texts.LNGNoPolicyOutsideRootsPlace, QDir::cleanPath(folder)));
    return;
  }
  const QString rules = PolicyFolder();
  const QString path = Slash(rules) + PolicyFileName(folder);
  const QByteArray text =
      PolicyText(folder, Slash(folder) + kHelper,
                 FormatS(ShippedPolicyMessage(job.texts.LNGPolicyMessage), QDir::cleanPath(folder)));
  if (log)
    job.Log(job.texts.LNGCreatePolicy + QLatin1Char(' ') + path);
  QString why;
  if (!MakeFolders(rules, &why) || !SaveFile(path, text, &why))
    job.Log(why);
}

void RemovePolicy(Job &job, const QString &folder) {
  if (::geteuid() != 0 || JobAccount() || OwnerOf(folder) != 0)
    return;
  job.DeleteLogged(QString(), Slash(PolicyFolder()) + PolicyFileName(folder));
}

// The update-schedule values go from the machine to the user: the helper takes them out of
// HKLM and hands them to the window, which writes the user's own.
void MoveSchedule(Job &job) {
  const QString key = QStringLiteral("\\SOFTWARE\\Velmora\\Program");
  {
    Registry look(RootKey::HKEY_LOCAL_MACHINE, true);
    if (!look.OpenKeyReadOnly(key) ||
        (!look.ValueExists(QStringLiteral("Update")) && !look.ValueExists(QStringLiteral("NextUpdate"))))
      return;
  }
  try {
    Registry reg(RootKey::HKEY_LOCAL_MACHINE);
    if (!reg.OpenKey(key, false))
      return;
    for (const QString &name : {QStringLiteral("Update"), QStringLiteral("NextUpdate")}) {
      if (!reg.ValueExists(name))
        continue;
      int v = -1;
      try {
        v = reg.ReadInteger(name);
      } catch (const ERegistryException &) {
      }
      reg.DeleteValue(name);
      if (v != -1)
        job.Value(name, QString::number(v));
    }
    reg.CloseKey();
  } catch (const std::exception &e) {
    job.Fail(QString::fromUtf8(e.what()));
  }
}

// The log file of a registration job: in the program's folder, when that is an installation the
// job may change.
void SaveRegistrationLog(Job &job, const QString &programFile) {
  const QString folder = ExtractFilePath(programFile);
  const QString logName = folder + QStringLiteral("update.txt");
  // For a user, root writes only into an installation setup made.
  const bool inside =
      !folder.isEmpty() &&
      (RootForSomeone(job) ? IsInstalled(folder, job.texts) : InstallationProblem(folder, job.texts, false).isEmpty());
  if (!inside) {
    job.Log(FormatS(job.texts.LNGNoLogOutsideInstallation, logName));
    return;
  }
  if (job.TakeRightsFor(folder))
    job.SaveLog(logName);
}

QString MachineIniIn(const QString &folder) {
  for (const QString &name : Files(folder))
    if (name.compare(QLatin1String("VelMachine.ini"), Qt::CaseInsensitive) == 0)
      return Slash(folder) + name;
  return QString();
}

// The key update archives must be signed with: the machine's setting (the machine INI of the
// helper's own installation, when only its owner or root can change it, else the machine-wide
// registry), else the program's own.
QString UpdatePublicKey(Job &job) {
  QString key;
  try {
    const QString own = OwnFolder();
    const QString ini = MachineIniIn(own);
    if (!ini.isEmpty() && SafeFiles::OnlyChangeableBy(own, ::geteuid())) {
      key = IniFile(ini).ReadString(QStringLiteral("Program"), QStringLiteral("UpdatePublicKey"), QString());
    } else {
      Registry reg(RootKey::HKEY_LOCAL_MACHINE, true);
      if (reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Velmora\\Program")) &&
          reg.ValueExists(QStringLiteral("UpdatePublicKey")))
        key = reg.ReadString(QStringLiteral("UpdatePublicKey"));
    }
  } catch (const std::exception &e) {
    job.Log(QString::fromUtf8(e.what()));
  }
  return key.isEmpty() ? BuiltInUpdatePublicKey() : key;
}

// The update's files, taken from the caller's folder where only root can change them, checked
// against the machine's key and the installed version, and unpacked there. The folder of the
// unpacked files, or empty with *why.
QString VerifiedUpdate(Job &job, const QString &source, QString *why) {
  const QString staging = job.StagingFolder(why);
  if (staging.isEmpty())
    return QString();
  const QString archive =
      job.Take(source + QStringLiteral("velmora.zip"), staging, QStringLiteral("velmora.zip"), kArchiveLimit, why);
  if (archive.isEmpty())
    return QString();
  const QString versionFile =
      job.Take(source + QStringLiteral("version.txt"), staging, QStringLiteral("version.txt"), kVersionFileLimit, why);
  if (versionFile.isEmpty())
    return QString();
  VersionFile version;
  try {
    version = VersionFile::Parse(QString::fromUtf8(PlatformFiles::ReadBounded(versionFile, kVersionFileLimit)));
  } catch (const std::exception &e) {
    *why = QString::fromUtf8(e.what());
    return QString();
  }
  if (const QString problem = VerifyArchive(archive, version, UpdatePublicKey(job)); !problem.isEmpty()) {
    *why = problem;
    return QString();
  }
  if (!IsNewerVersion(version, QString::fromLatin1(VelmoraVersion), VelmoraBuildDate())) {
    *why = FormatS(job.texts.LNGUpdateNotNewer, version.token);
    return QString();
  }
  try {
    TArZip zip;
    zip.Open(archive, true);
    if (!zip.IsZipFile()) {
      *why = FormatS(job.texts.LNGNoArchive, source + QStringLiteral("velmora.zip"));
      return QString();
    }
    if (zip.HasBadEntries()) {
      *why = FormatS(job.texts.LNGBadEntries, source + QStringLiteral("velmora.zip"));
      return QString();
    }
    zip.ExtractAll(staging + QStringLiteral("files"));
    zip.Close();
  } catch (const std::exception &e) {
    *why = QString::fromUtf8(e.what());
    return QString();
  }
  return staging + QStringLiteral("files/");
}

// True when a user other than root can change what an installation takes from the medium: the
// medium, a folder on the way to it, one of its folders or one of the files it installs.
bool OthersCanChange(const QString &medium) {
  if (!SafeFiles::OnlyChangeableBy(medium, 0))
    return true;
  const auto othersFile = [](const QString &path) {
    struct stat st {};
    const SafeFiles::Kind kind = SafeFiles::KindOf(path, &st);
    return kind != SafeFiles::Kind::Missing &&
           (kind != SafeFiles::Kind::File || st.st_uid != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)));
  };
  for (const QString &name : {kProgram, kSetup, kHelper})
    if (othersFile(medium + name))
      return true;
  for (const char *sub : {"languages", "templates", "styles"}) {
    const QString folder = medium + QLatin1String(sub);
    if (SafeFiles::KindOf(folder) == SafeFiles::Kind::Missing)
      continue;
    if (!SafeFiles::OnlyChangeableBy(folder, 0))
      return true;
    for (const QString &name : SafeFiles::Entries(
             folder, {SafeFiles::Kind::File, SafeFiles::Kind::Folder, SafeFiles::Kind::Link, SafeFiles::Kind::Other}))
      if (othersFile(folder + QLatin1Char('/') + name))
        return true;
  }
  return false;
}

// Why an installation with root's rights may not go into target: a root installation lies only
// in folders no one but root can change; for a user, root installs only into a new folder, or
// over an installation setup made from a medium only root can change. Empty when it may.
QString RootInstallationProblem(const Job &job, const QString &medium, const QString &target) {
  if (::geteuid() != 0 || JobAccount())
    return QString();
  const QString folder = QDir::cleanPath(target);
  if (!SafeFiles::OnlyRootCanChange(folder))
    return FormatS(job.texts.LNGNotRootsPlace, folder);
  if (!RootForSomeone(job) || SafeFiles::KindOf(folder) == SafeFiles::Kind::Missing || SamePlace(medium, target))
    return QString();
  if (!IsInstalled(target, job.texts))
    return FormatS(job.texts.LNGNoInstallationToReplace, folder);
  if (OthersCanChange(medium))
    return FormatS(job.texts.LNGMediumNotRoots, QDir::cleanPath(medium), folder);
  return QString();
}

bool Later(const struct stat &a, const struct stat &b) {
  return a.st_mtim.tv_sec != b.st_mtim.tv_sec ? a.st_mtim.tv_sec > b.st_mtim.tv_sec
                                              : a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

} // namespace

QString OwnFolder() {
  const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
  return exe.isEmpty() ? QString() : Slash(QFileInfo(exe).path());
}

QStringList ValueNames(const QString &verb) {
  const QStringList common{QStringLiteral("language"), QStringLiteral("head")};
  if (verb == QLatin1String(kInstall))
    return common + QStringList{QStringLiteral("medium"), QStringLiteral("target"), QStringLiteral("home"),
                                QStringLiteral("language-value")};
  if (verb == QLatin1String(kUpdate))
    return common + QStringList{QStringLiteral("target"), QStringLiteral("source"), QStringLiteral("version")};
  if (verb == QLatin1String(kUninstall))
    return common + QStringList{QStringLiteral("target")};
  if (verb == QLatin1String(kAssociate))
    return common + QStringList{QStringLiteral("program"), QStringLiteral("pairs")};
  if (verb == QLatin1String(kOpenCommand))
    return common + QStringList{QStringLiteral("program"), QStringLiteral("command")};
  return {};
}

QStringList FlagNames(const QString &verb) {
  if (verb == QLatin1String(kInstall))
    return {QStringLiteral("ini"), QStringLiteral("portable")};
  if (verb == QLatin1String(kUpdate) || verb == QLatin1String(kAssociate) || verb == QLatin1String(kOpenCommand))
    return {QStringLiteral("schedule")};
  return {};
}

namespace {

// What an installation is asked to do.
struct InstallRequest {
  QString medium, target; // with trailing "/"
  bool portable = false, ini = false;
  QString home, languageValue;
};

// Reads and checks the request: 0, or the exit code of its refusal.
int ReadInstallRequest(Job &job, const Arguments &args, InstallRequest &request) {
  request.medium = PathOption(job, args, "medium", true);
  request.target = PathOption(job, args, "target", true);
  if (request.medium.isEmpty() || request.target.isEmpty())
    return kRefused;
  // The medium is a folder: nothing is made before that holds.
  if (!IsFolder(request.medium)) {
    job.Log(FormatS(job.texts.LNGInvalidArgument, QStringLiteral("--medium")));
    return kRefused;
  }
  request.portable = args.Flag("portable");
  request.ini = request.portable || args.Flag("ini");
  request.home = args.Value("home");
  request.languageValue = args.Value("language-value");
  // Root writes these into files every user reads: a control character of the user's (a tab, a
  // line or paragraph separator, ...) goes into none of them.
  if (RootForSomeone(job))
    for (const char *name : {"home", "language-value"})
      if (HasControlCharacter(args.Value(name))) {
        const QString text = FormatS(job.texts.LNGInvalidArgument, QStringLiteral("--") + QLatin1String(name));
        job.Log(text);
        job.Fail(text);
        return kRefused;
      }
  return 0;
}

// The language value root writes for a user: one of the installation's own language files, named
// as setup names it (the installation's path, or for a portable one the path from it), else empty
// for the built-in texts.
QString ShippedLanguageValue(const InstallRequest &request) {
  const QString &value = request.languageValue;
  const QString folder = QStringLiteral("languages/");
  QString name;
  if (value.startsWith(request.target + folder))
    name = value.mid(request.target.size() + folder.size());
  else if (request.portable && value.startsWith(folder))
    name = value.mid(folder.size());
  const bool shipped = !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
                       name.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive) &&
                       SafeFiles::KindOf(request.target + folder + name) == SafeFiles::Kind::File;
  return shipped ? value : QString();
}

// Whose rights the installation takes, whether it may go there at all, and its folders: 0, or
// the exit code of its end.
int PrepareTarget(Job &job, const InstallRequest &request) {
  const QString &T = request.target;
  if (!job.TakeRightsFor(T)) {
    job.Fail(FormatS(job.texts.LNGNotYours, T));
    return kRefused;
  }
  if (const QString problem = RootInstallationProblem(job, request.medium, T); !problem.isEmpty()) {
    job.Log(problem);
    job.Fail(problem);
    return kRefused;
  }
  job.CreateDirectories(T);
  if (!IsFolder(T)) {
    job.Fail(FormatS(job.texts.LNGInstallationFolderDoesnotExist, T));
    return kNoFolder;
  }
  if (request.portable)
    for (const char *sub : {"App/Cache/", "App/Temp/", "Pascal/", "Data/"})
      job.CreateDirectories(T + QLatin1String(sub));
  return 0;
}

// The copies from the medium into the installation. Installing from the installation folder
// itself copies nothing. What the user names is read with the user's rights; into root's
// installation it goes by way of a copy only root can change, so nothing is read twice.
class MediumCopy {
public:
  MediumCopy(Job &job, const InstallRequest &request)
      : job_(job), request_(request), same_(SamePlace(request.medium, request.target)),
        stage_(RootForSomeone(job) && !JobAccount()) {}

  // The program first: without it the installation ends.
  bool Program() {
    if (same_)
      return true;
    const QString from = request_.medium + kProgram, to = request_.target + kProgram;
    job_.Log(FormatS(job_.texts.LNGCopyFromTo, from, to));
    QString why;
    const QString taken = source(from, &why);
    if (taken.isEmpty() || !CopyFile(taken, to, &why)) {
      job_.Fail(FormatS(job_.texts.LNGCopyError, request_.target) + QLatin1Char('\n') + why);
      return false;
    }
    return true;
  }

  // The languages, templates and styles, then setup and its helper; a failed copy is logged and
  // counts as an error.
  void Rest() {
    const QString &medium = request_.medium, &T = request_.target;
    for (const char *sub : {"languages", "templates", "styles"}) {
      QStringList files = job_.FilesIn(medium + QLatin1String(sub));
      if (QLatin1String(sub) == QLatin1String("languages"))
        files = files.filter(QRegularExpression(QStringLiteral("\\.ini$"), QRegularExpression::CaseInsensitiveOption));
      if (files.isEmpty())
        continue;
      job_.CreateDirectories(T + QLatin1String(sub));
      for (const QString &name : files)
        copy(medium + QLatin1String(sub) + QLatin1Char('/') + name, T + QLatin1String(sub) + QLatin1Char('/') + name);
    }
    copy(medium + kSetup, T + kSetup);
    copy(medium + kHelper, T + kHelper);
  }

private:
  // The file to copy from: the medium's own, or root's copy of it.
  QString source(const QString &from, QString *why) {
    if (!stage_)
      return from;
    if (staging_.isEmpty() && (staging_ = job_.StagingFolder(why)).isEmpty())
      return QString();
    // The staged name keeps the folder apart: languages/x and styles/x are two files.
    const QString name = QString::number(++staged_) + QLatin1Char('-') + ExtractFileName(from);
    return job_.Take(from, staging_, name, kMediumFileLimit, why);
  }
  void copy(const QString &from, const QString &to) {
    if (same_)
      return;
    QString why;
    const QString taken = source(from, &why);
    job_.Log(FormatS(job_.texts.LNGCopyFromTo, from, to));
    if (!taken.isEmpty() && CopyFile(taken, to, &why))
      return;
    job_.Log(why);
    job_.Log(FormatS(job_.texts.LNGCopyError, to));
    job_.errors = true;
  }

  Job &job_;
  const InstallRequest &request_;
  const bool same_, stage_;
  QString staging_;
  int staged_ = 0;
};

// The desktop entry in the installation folder that starts its program.
void WriteInstallationLink(Job &job, const QString &T) {
  job.Log(job.texts.LNGCreateAdditionalLnk + QLatin1Char(' ') + T);
  TShellLink link;
  link.ProgramFile = T + kProgram;
  link.LinkFile = T + kLink;
  if (!link.Write()) {
    job.Log(FormatS(job.texts.LNGLinkNotWritten, link.LinkFile, link.Reason));
    job.errors = true;
  }
}

// The machine INI of an installation in INI mode: the user folder, the language, whether it is
// portable.
void WriteMachineIni(Job &job, const InstallRequest &request) {
  const QString M = request.target + QStringLiteral("VelMachine.INI");
  job.Log(job.texts.LNGCreateConfigurationfile + QLatin1Char(' ') + M);
  QString why;
  if (!SaveFile(M, QByteArray(), &why)) {
    const QString text = FormatS(job.texts.LNGCanNotCreate, M);
    job.Fail(text);
    job.Log(text);
  }
  job.Log(job.texts.LNGSaveTo + QLatin1Char(' ') + request.home);
  if (!WorkOn(M, &why, [&](QString &reason) {
        try {
          IniFile machine(M);
          machine.WriteString(QStringLiteral("User"), QStringLiteral("HomeDir"), request.home);
          machine.WriteString(QStringLiteral("Pascal"), QStringLiteral("Language"), request.languageValue);
          machine.WriteString(QStringLiteral("Pascal"), QStringLiteral("PortableApplication"),
                              request.portable ? QStringLiteral("1") : QStringLiteral("0"));
          machine.UpdateFile();
          return true;
        } catch (const std::exception &e) {
          reason = QString::fromUtf8(e.what());
          return false;
        }
      }))
    job.Log(why);
}

// The same in the machine's registry; its errors are ignored, as the installer always did.
void WriteMachineKeys(const InstallRequest &request) {
  try {
    Registry reg(RootKey::HKEY_LOCAL_MACHINE);
    if (reg.OpenKey(QStringLiteral("\\Software\\Velmora\\Pascal\\"), true)) {
      reg.WriteString(QStringLiteral("Language"), request.languageValue);
      reg.WriteInteger(QStringLiteral("PortableApplication"), 0);
      reg.CloseKey();
    }
  } catch (const std::exception &) {
  }
}

// The installation's log "install.txt": the window's lines and the helper's.
void SaveInstallLog(Job &job, const QString &T) {
  job.Log(job.texts.LNGSaveInstallation + QLatin1Char(' ') + T + QStringLiteral("install.txt"));
  QString why;
  if (!SaveFile(T + QStringLiteral("install.txt"),
                ((job.head + job.Lines()).join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(), &why))
    job.Log(why);
}

} // namespace

int Install(Job &job, const Arguments &args) {
  InstallRequest request;
  if (const int refused = ReadInstallRequest(job, args, request))
    return refused;
  if (const int ended = PrepareTarget(job, request))
    return ended;
  MediumCopy copy(job, request);
  if (!copy.Program())
    return kProgramNotCopied;
  copy.Rest();
  if (RootForSomeone(job))
    request.languageValue = ShippedLanguageValue(request);
  if (!request.portable)
    WriteInstallationLink(job, request.target);
  if (request.ini)
    WriteMachineIni(job, request);
  else
    WriteMachineKeys(request);
  if (!request.portable)
    WritePolicy(job, request.target, true);
  SaveInstallLog(job, request.target);
  return job.errors ? kDoneWithErrors : kDone;
}

int Update(Job &job, const Arguments &args) {
  if (args.Flag("schedule"))
    MoveSchedule(job);
  const QString dest = PathOption(job, args, "target", true);
  const QString source = PathOption(job, args, "source", true);
  if (dest.isEmpty() || source.isEmpty())
    return kRefused;
  const QString version = SafeVersionText(args.Value("version"));
  // setup copies only into a real folder that holds this program, never through a link, and
  // only into root's or the asking user's own installation.
  if (const QString problem = InstallationProblem(dest, job.texts); !problem.isEmpty()) {
    job.Log(problem);
    return kRefused;
  }
  if (!job.TakeRightsFor(dest))
    return kRefused;

  QString why;
  const QString files = VerifiedUpdate(job, source, &why);
  if (files.isEmpty()) {
    // Nothing of an update no one vouches for reaches the installation, not even its log: the
    // window shows it.
    job.Log(FormatS(job.texts.LNGUpdateNotVerified, why));
    job.errors = true;
    return kDoneWithErrors;
  }
  for (const char *sub : vsetup::kInstallationFolders) {
    const QString dir = dest + QLatin1String(sub) + QLatin1Char('/');
    if (IsFolder(dir))
      continue;
    job.Log(job.texts.LNGCreateDirectory + QLatin1Char(' ') + dir);
    if (!MakeFolders(dir, &why))
      job.Log(why);
  }
  const QString languages = files + QStringLiteral("languages/");
  for (const QString &name : SafeFiles::Entries(languages, {SafeFiles::Kind::File, SafeFiles::Kind::Folder})) {
    if (!name.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
      continue;
    const QString installed = dest + QStringLiteral("languages/") + name;
    const QString backup =
        dest + QStringLiteral("languages/") + QFileInfo(name).completeBaseName() + version + QStringLiteral(".ini");
    const bool renamed = IsFile(installed) && !Exists(backup) && RenameFile(installed, backup);
    if (renamed) {
      job.Log(job.texts.LNGRenameLanguagefile + QLatin1Char(' ') + installed + QStringLiteral(" -> "));
      job.Log(QStringLiteral("   ") + backup);
    }
    // Without the new file the old one goes back: the program never lacks its language file.
    if (!job.CopyLogged(languages + name, installed) && renamed && !Exists(installed) &&
        RenameFile(backup, installed)) {
      job.Log(job.texts.LNGRestoreLanguagefile + QLatin1Char(' ') + backup + QStringLiteral(" -> "));
      job.Log(QStringLiteral("   ") + installed);
    }
  }
  const QString styles = files + QStringLiteral("styles/");
  for (const QString &name : SafeFiles::Entries(
           styles, {SafeFiles::Kind::File, SafeFiles::Kind::Folder, SafeFiles::Kind::Link, SafeFiles::Kind::Other}))
    job.CopyLogged(styles + name, dest + QStringLiteral("styles/") + name);
  const QString images = files + QStringLiteral("img/");
  for (const QString &name : Files(images))
    if (name != QLatin1String("Thumbs.db"))
      job.CopyLogged(images + name, dest + QStringLiteral("img/") + name);
  job.CopyLogged(files + kProgram, dest + kProgram);
  // setup and its helper go together, when the installed setup is missing or older.
  struct stat newSetup {
  }, oldSetup{};
  const bool haveNew = SafeFiles::KindOf(files + kSetup, &newSetup) == SafeFiles::Kind::File;
  const bool haveOld = SafeFiles::KindOf(dest + kSetup, &oldSetup) != SafeFiles::Kind::Missing;
  const bool newerSetup = !haveOld || (haveNew && Later(newSetup, oldSetup));
  if (newerSetup)
    job.CopyLogged(files + kSetup, dest + kSetup);
  if (IsFile(files + kHelper) && (newerSetup || !Exists(dest + kHelper)))
    job.CopyLogged(files + kHelper, dest + kHelper);
  WritePolicy(job, dest, false);
  job.SaveLog(dest + QStringLiteral("update.txt"));
  return job.errors ? kDoneWithErrors : kDone;
}

int Uninstall(Job &job, const Arguments &args) {
  const QString F = PathOption(job, args, "target", true);
  if (F.isEmpty())
    return kRefused;
  // Only an installation setup made, and only root's or the asking user's own.
  if (!IsInstalled(F, job.texts)) {
    const QString problem = InstallationProblem(F, job.texts, false);
    job.Fail(problem.isEmpty() ? FormatS(job.texts.LNGNoInstallationIn, F) : problem);
    return kRefused;
  }
  if (!job.TakeRightsFor(F)) {
    job.Fail(FormatS(job.texts.LNGNotYours, F));
    return kRefused;
  }
  const QString machine = MachineIniIn(F);
  if (!machine.isEmpty())
    job.DeleteLogged(job.texts.LNGConfigurationfile, machine);
  const auto removeFiles = [&](const char *sub, bool iniOnly) {
    const QString folder = F + QLatin1String(sub) + QLatin1Char('/');
    for (const QString &name : Files(folder))
      if (!iniOnly || name.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
        job.DeleteLogged(QString(), folder + name);
    RemoveFolderIfEmpty(folder);
  };
  removeFiles("languages", true);
  // Every template and style the installer copied goes, and every image an update brought:
  // no trash takes the rest here.
  removeFiles("templates", false);
  removeFiles("styles", false);
  removeFiles("img", false);
  job.DeleteLogged(job.texts.LNGDesktopLink, F + kLink);
  job.DeleteLogged(job.texts.LNGInstallationProcess, F + QStringLiteral("install.txt"));
  job.DeleteLogged(job.texts.LNGProgram, F + kProgram);
  job.DeleteLogged(QString(), F + QStringLiteral("update.txt"));
  job.DeleteLogged(QString(), F + QStringLiteral("unins000.dat"));
  job.DeleteLogged(QString(), F + QStringLiteral("unins000.exe"));
  // The empty folders of a portable installation; its Data folder stays while it holds files.
  for (const char *sub : {"App/Cache", "App/Temp", "App", "Pascal", "Data"})
    RemoveFolderIfEmpty(F + QLatin1String(sub));
  job.Log(job.texts.LNGDelete + QLatin1Char(' ') + job.texts.LNGRegistryEntries);
  // The machine's keys are root's installation's; errors are ignored.
  if (!JobAccount() && (::geteuid() != 0 || OwnerOf(F) == 0))
    for (const char *key : {"\\Software\\Velmora", "\\SOFTWARE\\Classes\\Velmora"}) {
      try {
        Registry reg(RootKey::HKEY_LOCAL_MACHINE);
        reg.DeleteKey(QLatin1String(key));
      } catch (const std::exception &) {
      }
    }
  RemovePolicy(job, F);
  // setup and its helper last: the running setup has its program in memory already.
  for (const QString &own : {kHelper, kSetup})
    if (Exists(F + own) && !DeleteFile(F + own))
      job.Log(FormatS(job.texts.LNGCanNotDelete, F + own));
  RemoveFolderIfEmpty(F);
  return job.errors ? kDoneWithErrors : kDone;
}

int Associate(Job &job, const Arguments &args) {
  if (args.Flag("schedule"))
    MoveSchedule(job);
  const QString program = PathOption(job, args, "program", false);
  if (program.isEmpty())
    return kRefused;
  // Every user's files would open with it: with root's rights for a user, only the program of
  // an installation root owns; else the program file itself.
  if (!MayName(job, program)) {
    job.Log(FormatS(job.texts.LNGNotAnInstalledProgram, program));
    return kRefused;
  }
  try {
    WriteFileClass(RootKey::HKEY_LOCAL_MACHINE, program, job.texts);
  } catch (const std::exception &e) {
    job.Log(QString::fromUtf8(e.what()));
    job.Fail(QString::fromUtf8(e.what()));
    return kDoneWithErrors;
  }
  for (const TAssociationPair &p : ParsePairs(args.Value("pairs"))) {
    try {
      SetExtensionClass(RootKey::HKEY_LOCAL_MACHINE, p.extension, p.associate, job.texts);
    } catch (const std::exception &e) {
      job.Fail(QString::fromUtf8(e.what()));
      job.errors = true;
    }
  }
  SaveRegistrationLog(job, program);
  return job.errors ? kDoneWithErrors : kDone;
}

int OpenCommand(Job &job, const Arguments &args) {
  if (args.Flag("schedule"))
    MoveSchedule(job);
  const QString program = args.Value("program");
  const QString command = args.Value("command");
  if (command.size() > 4096) {
    job.Log(FormatS(job.texts.LNGInvalidArgument, QStringLiteral("--command")));
    return kRefused;
  }
  if (!MayName(job, CommandProgram(command))) {
    job.Log(FormatS(job.texts.LNGNotAnInstalledProgram, CommandProgram(command)));
    return kRefused;
  }
  try {
    WriteOpenCommand(command, job.texts);
  } catch (const std::exception &e) {
    job.Log(QString::fromUtf8(e.what()));
    job.Fail(QString::fromUtf8(e.what()));
    return kDoneWithErrors;
  }
  if (!CheckedPath(program).isEmpty())
    SaveRegistrationLog(job, CheckedPath(program));
  return kDone;
}

int RunVerb(const QStringList &arguments, const std::optional<UserRights::Account> &invoker) {
  Job job(invoker);
  const QString verb = arguments.value(0);
  Arguments args;
  QString bad;
  const QStringList names = ValueNames(verb);
  if (names.isEmpty() || !ParseArguments(arguments.mid(1), names, FlagNames(verb), args, &bad)) {
    job.Fail(FormatS(job.texts.LNGInvalidArgument, names.isEmpty() ? verb : bad));
    return kRefused;
  }
  args.verb = verb;
  job.ReadLanguage(args.Value("language"));
  if (!args.Value("head").isEmpty())
    job.head = args.Value("head").split(QLatin1Char('\n'));
  if (verb == QLatin1String(kInstall))
    return Install(job, args);
  if (verb == QLatin1String(kUpdate))
    return Update(job, args);
  if (verb == QLatin1String(kUninstall))
    return Uninstall(job, args);
  if (verb == QLatin1String(kAssociate))
    return Associate(job, args);
  return OpenCommand(job, args);
}

} // namespace helper
