// Link-safe file work (what setup with administrator rights does) and the work done for a user
// with that user's rights.
#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "platform/IniFile.h"
#include "platform/SafeFiles.h"
#include "platform/UserRights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "common/TestDir.h"
#include <QThread>

#include <atomic>
#include <fcntl.h>
#include <thread>

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

void Put(const QString &path, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

QByteArray Get(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

struct stat StatOf(const QString &path) {
  struct stat st {};
  ::lstat(QFile::encodeName(path).constData(), &st);
  return st;
}

void OwnLink(const QString &path, uid_t uid) { ::lchown(QFile::encodeName(path).constData(), uid, uid_t(-1)); }

// A link as a user makes it (root's own links are the system's, which are followed).
void UserLink(const QString &target, const QString &link) {
  QDir().mkpath(QFileInfo(link).path());
  ASSERT_TRUE(QFile::link(target, link));
  if (::geteuid() == 0)
    OwnLink(link, kNobody);
}

// Link-safe writing, as setup switches it on, for one test.
class LinkSafe : public ::testing::Test {
protected:
  TTestDir dir;
  QString root;
  void SetUp() override {
    root = dir.path();
    PlatformFiles::SetLinkSafeWrites(true);
  }
  void TearDown() override { PlatformFiles::SetLinkSafeWrites(false); }
};

} // namespace

// A link at the target is replaced by the new file; a link on the way leads nowhere; reads and
// copies take no link either. What the links point at stays as it was.
TEST_F(LinkSafe, NoLinkIsWrittenOrReadThrough) {
  const QString victim = root + "/victim/secret", victimDir = root + "/victim";
  Put(victim, "root's own");
  Put(root + "/user/source", "new bytes");
  UserLink(victim, root + "/user/install.txt");
  UserLink(victimDir, root + "/user/languages");
  UserLink(victim, root + "/user/source-link");

  PlatformFiles::SaveAtomic(root + "/user/install.txt", "log");
  EXPECT_EQ(Get(root + "/user/install.txt"), "log");
  EXPECT_FALSE(QFileInfo(root + "/user/install.txt").isSymLink());

  QString reason;
  EXPECT_FALSE(PlatformFiles::CopyAtomic(root + "/user/source", root + "/user/languages/english.ini", &reason));
  EXPECT_TRUE(reason.contains("symbolische Verknüpfung")) << reason.toStdString();
  EXPECT_FALSE(PlatformFiles::CopyAtomic(root + "/user/source-link", root + "/user/copy", &reason));
  EXPECT_FALSE(QFileInfo::exists(root + "/user/copy"));
  EXPECT_THROW(PlatformFiles::ReadBounded(root + "/user/source-link"), EFileError);
  EXPECT_THROW(IniFile(root + "/user/languages/x.ini").UpdateFile(), EFileError);
  EXPECT_FALSE(SafeFiles::MakeFolders(root + "/user/languages/sub"));

  // Removing a link removes the link; a tree with links inside goes without its links' targets.
  UserLink(victimDir, root + "/user/tree/styles");
  Put(root + "/user/tree/a/b", "x");
  EXPECT_TRUE(SafeFiles::RemoveFile(root + "/user/source-link"));
  EXPECT_TRUE(SafeFiles::RemoveTree(root + "/user/tree"));
  EXPECT_FALSE(QFileInfo::exists(root + "/user/tree"));

  EXPECT_EQ(Get(victim), "root's own");
  EXPECT_EQ(QDir(victimDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"secret"});

  // Missing sources are named as such, not as an unknown failure.
  PlatformFiles::SetLinkSafeWrites(false);
  EXPECT_FALSE(PlatformFiles::CopyAtomic(root + "/user/gone", root + "/user/copy", &reason));
  EXPECT_EQ(reason, "Die Datei \"" + root + "/user/gone\" existiert nicht.");
}

// root's own links (the system's) lead on; the same link made by a user does not. With root's
// rights nothing is changed in a folder another user owns.
TEST_F(LinkSafe, OnlyRootsLinksAreFollowedAndOthersFoldersAreTheirs) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root, whose links alone are followed";
  QDir().mkpath(root + "/real");
  ASSERT_TRUE(QFile::link(root + "/real", root + "/via"));
  PlatformFiles::SaveAtomic(root + "/via/a", "through root's link");
  EXPECT_EQ(Get(root + "/real/a"), "through root's link");
  OwnLink(root + "/via", kNobody);
  EXPECT_THROW(PlatformFiles::SaveAtomic(root + "/via/b", "x"), EFileError);
  EXPECT_FALSE(QFileInfo::exists(root + "/real/b"));

  QDir().mkpath(root + "/users");
  ASSERT_EQ(::chown(QFile::encodeName(root + "/users").constData(), kNobody, kNobody), 0);
  QString message;
  try {
    PlatformFiles::SaveAtomic(root + "/users/x", "x");
  } catch (const Exception &e) {
    message = e.Message;
  }
  EXPECT_TRUE(message.contains("gehört dem Benutzer")) << message.toStdString();
  EXPECT_FALSE(SafeFiles::MakeFolders(root + "/users/sub"));
  EXPECT_FALSE(QFileInfo::exists(root + "/users/x"));
}

// The program's temporary files in a folder others share: a folder of the user's own in it,
// never a name someone else made.
TEST(PrivateFolder, ASharedFolderGetsAFolderOfTheUsersOwn) {
  TTestDir dir;
  const QString shared = dir.filePath("shared");
  QDir().mkpath(shared);
  ::chmod(QFile::encodeName(shared).constData(), 01777);
  const QString own = shared + "/velmora-" + QString::number(::geteuid()) + "/";

  EXPECT_EQ(SafeFiles::PrivateFolderIn(shared), own);
  struct stat st = StatOf(own);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  ::chmod(QFile::encodeName(own).constData(), 0777); // loosened: tightened again
  EXPECT_EQ(SafeFiles::PrivateFolderIn(shared), own);
  EXPECT_EQ(StatOf(own).st_mode & 0777, 0700u);

  // Someone put a link under the name: a folder of another name, and the link's target stays empty.
  QDir(own).removeRecursively();
  const QString target = dir.filePath("target");
  QDir().mkpath(target);
  ASSERT_TRUE(QFile::link(target, own.chopped(1)));
  const QString other = SafeFiles::PrivateFolderIn(shared);
  EXPECT_TRUE(other.startsWith(own.chopped(1) + "-")) << other.toStdString();
  EXPECT_EQ(StatOf(other).st_uid, ::geteuid());
  EXPECT_EQ(StatOf(other).st_mode & 0777, 0700u);
  EXPECT_TRUE(QDir(target).isEmpty());
  // While the name stays taken, every later start takes that same folder again, and one of that
  // kind that is not private to the user is not taken.
  const QString loose = own.chopped(1) + "-AAAAAA";
  QDir().mkpath(loose);
  ::chmod(QFile::encodeName(loose).constData(), 0777);
  for (int start = 0; start < 3; ++start)
    EXPECT_EQ(SafeFiles::PrivateFolderIn(shared), other);
  EXPECT_EQ(QDir(shared).entryList({"velmora-*"}, QDir::AllEntries | QDir::System).size(), 3)
      << QDir(shared).entryList({"velmora-*"}, QDir::AllEntries | QDir::System).join(" ").toStdString();
  QDir(loose).removeRecursively();

  // The user's own folder is used as it is; one that everybody may change is no place at all.
  const QString mine = dir.filePath("mine");
  QDir().mkpath(mine);
  ::chmod(QFile::encodeName(mine).constData(), 0755);
  EXPECT_EQ(SafeFiles::PrivateFolderIn(mine), mine + "/");
  const QString open = dir.filePath("open");
  QDir().mkpath(open);
  ::chmod(QFile::encodeName(open).constData(), 0777);
  EXPECT_EQ(SafeFiles::PrivateFolderIn(open), QString());
}

// A place named from outside counts only when no one but its owner (or root) can change it or
// anything on the way to it.
TEST(SafeFiles, OnlyChangeableByItsOwner) {
  TTestDir dir;
  const QString base = dir.path();
  ::chmod(QFile::encodeName(base).constData(), 0755);
  const uid_t me = ::geteuid();
  const auto folder = [&](const QString &name, mode_t mode) {
    const QString path = base + "/" + name;
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), mode);
    return path;
  };
  const QString open = folder("open", 0777), sticky = folder("sticky", 01777), group = folder("group", 0775);
  const struct {
    QString path;
    bool holds;
  } cases[] = {
      {folder("own", 0755), true},
      {folder("private", 0700), true},
      {group, false},
      {open, false},
      {sticky, false},
      {folder("sticky/inside", 0755), true},
      {folder("open/inside", 0755), false},
      {folder("group/inside", 0755), false},
      {base + "/missing", false},
      {base + "/own/../open", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(SafeFiles::OnlyChangeableBy(c.path, me), c.holds) << c.path.toStdString();
  ASSERT_TRUE(QFile::link(base + "/own", base + "/link"));
  EXPECT_FALSE(SafeFiles::OnlyChangeableBy(base + "/link", me));
  EXPECT_FALSE(SafeFiles::OnlyChangeableBy(base + "/link/x", me));
  Put(base + "/own/file", "x");
  EXPECT_FALSE(SafeFiles::OnlyChangeableBy(base + "/own/file", me));
  if (me == 0 && ::getpwuid(kNobody)) {
    // Another user's folder is that user's place, not root's.
    const QString theirs = folder("theirs", 0755);
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), kNobody, kNobody), 0);
    EXPECT_TRUE(SafeFiles::OnlyChangeableBy(theirs, kNobody));
    EXPECT_FALSE(SafeFiles::OnlyChangeableBy(theirs, 0));
    EXPECT_FALSE(SafeFiles::OnlyChangeableBy(folder("theirs/inside", 0755), 1));
  }
}

// Work and programs for the user who asked for root's rights run with that user's rights.
class ForTheUser : public ::testing::Test {
protected:
  TTestDir dir;
  QString home;
  UserRights::Account user;
  QByteArray savedPkexec;
  void SetUp() override {
    const passwd *pw = ::getpwuid(kNobody);
    if (::geteuid() != 0 || !pw)
      GTEST_SKIP() << "needs root and the user " << kNobody;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    home = dir.filePath("home");
    QDir().mkpath(home);
    ASSERT_EQ(::chown(QFile::encodeName(home).constData(), kNobody, pw->pw_gid), 0);
    savedPkexec = qgetenv("PKEXEC_UID");
    qputenv("PKEXEC_UID", QByteArray::number(kNobody));
    ASSERT_TRUE(UserRights::InvokingUser().has_value());
    user = *UserRights::InvokingUser();
  }
  void TearDown() override {
    if (savedPkexec.isNull())
      qunsetenv("PKEXEC_UID");
    else
      qputenv("PKEXEC_UID", savedPkexec);
  }
};

TEST_F(ForTheUser, WorkAndProgramsRunWithTheUsersRightsAndEnvironment) {
  EXPECT_EQ(user.uid, kNobody);
  const gid_t g = user.gid;
  EXPECT_TRUE(UserRights::RunAs(user, [g] {
    gid_t groups[64];
    const int n = ::getgroups(64, groups);
    bool rootGroup = false;
    for (int i = 0; i < n; ++i)
      rootGroup = rootGroup || groups[i] == 0;
    return ::getuid() == kNobody && ::geteuid() == kNobody && ::getegid() == g && !rootGroup && ::setuid(0) != 0;
  }));
  EXPECT_FALSE(UserRights::RunAs(user, [] { return false; }));
  EXPECT_THROW(UserRights::RunAs(user, []() -> bool { throw Exception("kaputt"); }), Exception);

  const QString script = dir.filePath("Velmora");
  Put(script, "#!/bin/sh\necho \"$(id -u) $HOME $USER ${PKEXEC_UID:-none}\" > \"$1/who\"\n");
  ::chmod(QFile::encodeName(script).constData(), 0755);
  QString why;
  ASSERT_TRUE(UserRights::StartAs(user, script, {home}, home, &why)) << why.toStdString();
  for (int i = 0; i < 250 && !Get(home + "/who").endsWith('\n'); ++i)
    QThread::msleep(20);
  EXPECT_EQ(Get(home + "/who"),
            "65534 " + QFile::encodeName(QString::fromLocal8Bit(user.home)) + " " + user.name + " none\n");
  EXPECT_EQ(StatOf(home + "/who").st_uid, kNobody);

  // A program the user may not start does not start, and says so.
  ::chmod(QFile::encodeName(script).constData(), 0744);
  EXPECT_FALSE(UserRights::StartAs(user, script, {home}, home, &why));
  EXPECT_FALSE(why.isEmpty());
}

// A file read with the user's rights comes out with its mode; no byte beyond the limit ever
// does, whether the file is too large from the start or grows while it is read.
TEST_F(ForTheUser, CopyOutStopsAtItsLimit) {
  const QString file = home + "/file";
  Put(file, "#!/bin/sh\n");
  ::chmod(QFile::encodeName(file).constData(), 0750);
  ASSERT_EQ(::chown(QFile::encodeName(file).constData(), kNobody, user.gid), 0);
  const QString out = dir.filePath("out");
  const auto copy = [&](const QString &from, qint64 limit, mode_t *mode, QString *why) {
    const int fd = ::open(QFile::encodeName(out).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool ok = UserRights::CopyOutAs(user, from, fd, limit, mode, why);
    ::close(fd);
    return ok;
  };
  mode_t mode = 0;
  QString why;
  ASSERT_TRUE(copy(file, 1024, &mode, &why)) << why.toStdString();
  EXPECT_EQ(Get(out), "#!/bin/sh\n");
  EXPECT_EQ(mode & 0777, 0750u);

  // Too large from the start: nothing is read.
  const QString big = home + "/big";
  {
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(600LL << 20));
  }
  EXPECT_FALSE(copy(big, 512LL << 20, nullptr, &why));
  EXPECT_TRUE(why.contains("zu groß")) << why.toStdString();
  EXPECT_EQ(QFileInfo(out).size(), 0);

  // Growing while it is read: the copy ends at the limit at the latest.
  const QString growing = home + "/growing";
  Put(growing, QByteArray(4096, 'a'));
  ASSERT_EQ(::chown(QFile::encodeName(growing).constData(), kNobody, user.gid), 0);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    QFile f(growing);
    if (!f.open(QIODevice::Append))
      return;
    const QByteArray chunk(65536, 'b');
    for (int i = 0; i < 256 && !stop; ++i) {
      f.write(chunk);
      f.flush();
    }
  });
  const qint64 limit = 1 << 20;
  const bool ok = copy(growing, limit, nullptr, &why);
  stop = true;
  writer.join();
  EXPECT_LE(QFileInfo(out).size(), limit);
  if (ok) {
    EXPECT_EQ(Get(out), Get(growing).left(QFileInfo(out).size()));
  }

  // Root's file and a link to it are not the user's to read.
  const QString secret = dir.filePath("secret");
  Put(secret, "root's");
  ::chmod(QFile::encodeName(secret).constData(), 0600);
  ASSERT_TRUE(QFile::link(secret, home + "/link"));
  EXPECT_FALSE(copy(secret, 1024, nullptr, &why));
  EXPECT_FALSE(copy(home + "/link", 1024, nullptr, &why));
  EXPECT_EQ(QFileInfo(out).size(), 0);
}

// Where root keeps what runs with its rights: only a place whose every folder is root's and
// closed to everyone else. A sticky folder on the way does not count, a link of root's is
// followed, anyone else's link is not.
TEST(SafeFiles, OnlyRootCanChangeAPlaceEveryFolderToWhichIsRootsAlone) {
  if (::geteuid() != 0 || !::getpwuid(kNobody))
    GTEST_SKIP() << "needs root and the user nobody";
  QString base;
  for (const QString &b : {QStringLiteral(VEL_BINARY_DIR), QStringLiteral("/run")})
    if (base.isEmpty() && SafeFiles::OnlyRootCanChange(b))
      base = b;
  if (base.isEmpty())
    GTEST_SKIP() << "no folder of root's alone to make the test's in";
  TTestDir dir(base + "/velmora-safe-XXXXXX");
  const QString r = dir.path();
  ::chmod(QFile::encodeName(r).constData(), 0755);
  for (const char *f : {"roots/real", "shared/roots", "group", "users"})
    QDir().mkpath(r + "/" + QLatin1String(f));
  ::chmod(QFile::encodeName(r + "/shared").constData(), 01777);
  ::chmod(QFile::encodeName(r + "/group").constData(), 0775);
  ASSERT_EQ(::chown(QFile::encodeName(r + "/users").constData(), kNobody, kNobody), 0);
  Put(r + "/roots/file", "x");
  ASSERT_TRUE(QFile::link(r + "/roots/real", r + "/roots/to-real"));
  ASSERT_TRUE(QFile::link("real", r + "/roots/relative"));
  ASSERT_TRUE(QFile::link(r + "/shared", r + "/roots/to-shared"));
  ASSERT_TRUE(QFile::link(r + "/roots/real", r + "/roots/users-link"));
  ASSERT_EQ(::lchown(QFile::encodeName(r + "/roots/users-link").constData(), kNobody, kNobody), 0);
  const struct {
    const char *path;
    bool roots;
  } cases[] = {
      {"roots", true},
      {"roots/real", true},
      {"roots/new/deeper", true},
      {"roots/to-real/new", true},
      {"roots/relative/new", true},
      {"shared", false},
      {"shared/new", false},
      {"shared/roots/new", false},
      {"roots/to-shared/new", false},
      {"roots/users-link/new", false},
      {"group/new", false},
      {"users", false},
      {"users/new", false},
      {"roots/file/new", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(SafeFiles::OnlyRootCanChange(r + "/" + QLatin1String(c.path)), c.roots) << c.path;
}
