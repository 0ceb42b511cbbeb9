#include "platform/Registry.h"

#include "platform/FileAccess.h"
#include "platform/HiveFile.h"
#include "platform/MessageTexts.h"
#include "platform/StringList.h"
#include "platform/UserNotices.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

using namespace Hive;

namespace {

// Identifies one version of the file: an atomic save always brings a new inode.
struct Stamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  bool operator==(const Stamp &o) const {
    return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

Stamp stampOf(const QString &path) {
  Stamp s;
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
  }
  return s;
}

// A damaged hive is copied aside once per version of the file, before a save drops its
// unreadable lines, and the user is told which file was kept and why.
void keepDamaged(const QString &path, const QByteArray &bytes, const HiveDamage &damage) {
  static QMutex mutex;
  static QHash<QString, QByteArray> kept; // by hive: the damaged content already set aside
  QMutexLocker lock(&mutex);
  if (kept.value(path) == bytes)
    return;
  kept.insert(path, bytes);
  QString aside =
      path + QLatin1String(".corrupt-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
  try {
    PlatformFiles::SaveAtomic(aside, bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  } catch (const Exception &) {
    aside = path; // a hive this process cannot write stays as it is
  }
  UserNotices::Notice("LNGHiveLinesDropped",
                      {path, QString::number(damage.dropped), QString::number(damage.firstLine), aside});
}

// Reads the hive; a missing file is an empty hive. Of a damaged one every line that parses is
// kept. One that cannot be read at all reads as empty and gives false.
bool loadHive(const QString &path, RegKey &root) {
  root = RegKey();
  if (!QFileInfo::exists(path))
    return true;
  QByteArray bytes;
  try {
    bytes = PlatformFiles::ReadBounded(path);
  } catch (const Exception &) {
    return false;
  }
  HiveDamage damage;
  parseHive(bytes, root, damage);
  if (damage.dropped > 0)
    keepDamaged(path, bytes, damage);
  return true;
}

std::unique_ptr<RegKey> clone(const RegKey &k) {
  auto c = std::make_unique<RegKey>();
  c->name = k.name;
  c->values = k.values;
  for (const auto &sub : k.subkeys)
    c->subkeys.push_back(clone(*sub));
  return c;
}

bool sameValue(const RegValue &a, const RegValue &b) {
  return a.type == b.type && a.text == b.text && a.dword == b.dword && a.binary == b.binary;
}

struct Op {
  enum Kind { CreateKey, SetValue, DeleteValue, DeleteKey } kind;
  QStringList path;
  RegValue value;
};

void apply(RegKey &root, const Op &op);
std::unique_ptr<RegKey> clone(const RegKey &k);

// The parsed hives of this process by file version, so that the many short-lived accessors of
// the settings store do not parse the same file again and again. The trees are never changed.
// With write-behind on, the changes of every accessor stay here, on top of the file, until
// FlushWriteBehind saves them; a generation number tells the accessors that they moved on.
class HiveCache {
public:
  static std::shared_ptr<const RegKey> get(const QString &path, const Stamp &stamp, quint64 &generation) {
    QMutexLocker lock(&mutex());
    const quint64 gen = pendingGeneration(path);
    generation = gen;
    const auto it = entries().constFind(path);
    if (it != entries().constEnd() && it->stamp == stamp && it->generation == gen)
      return it->tree;
    auto tree = std::make_shared<RegKey>();
    loadHive(path, *tree);
    if (const auto p = pending().constFind(path); p != pending().constEnd())
      for (const Op &op : p->ops)
        apply(*tree, op);
    entries().insert(path, {stamp, gen, tree});
    return tree;
  }
  static std::shared_ptr<const RegKey> put(const QString &path, const Stamp &stamp, std::unique_ptr<RegKey> tree) {
    std::shared_ptr<const RegKey> shared(std::move(tree));
    QMutexLocker lock(&mutex());
    entries().insert(path, {stamp, pendingGeneration(path), shared});
    return shared;
  }
  static quint64 generation(const QString &path) {
    QMutexLocker lock(&mutex());
    return pendingGeneration(path);
  }

  // --- write-behind
  static bool &writeBehind() {
    static bool on = false;
    return on;
  }
  static std::function<void()> &notice() {
    static std::function<void()> n;
    return n;
  }
  // Keeps an accessor's changes; tree is its snapshot with them applied, read at stamp and
  // generation. Gives true when they are the first changes waiting.
  static bool defer(const QString &path, RootKey root, const Stamp &stamp, quint64 generation, const QList<Op> &ops,
                    std::unique_ptr<RegKey> tree) {
    QMutexLocker lock(&mutex());
    bool first = true;
    for (const Pending &p : std::as_const(pending()))
      first = first && p.ops.isEmpty();
    Pending &p = pending()[path];
    p.root = root;
    p.ops += ops;
    p.generation = ++lastGeneration();
    const auto it = entries().find(path);
    if (it != entries().end() && it->stamp == stamp && it->generation == generation) {
      if (tree) {
        it->tree = std::shared_ptr<const RegKey>(std::move(tree));
      } else {
        // The changes go into the tree in place, unless an accessor still reads it: a write
        // costs what it changes, not a copy of the hive. No one can take the tree meanwhile.
        if (it->tree.use_count() > 1)
          it->tree = std::shared_ptr<const RegKey>(clone(*it->tree));
        auto *own = const_cast<RegKey *>(it->tree.get()); // made mutable, shared as const
        for (const Op &op : ops)
          apply(*own, op);
      }
      it->generation = p.generation;
    } else {
      entries().remove(path); // the next reader applies the changes to the file anew
    }
    return first;
  }
  struct Taken {
    QString path;
    RootKey root;
    QList<Op> ops;
  };
  static QList<Taken> takeAll() {
    QMutexLocker lock(&mutex());
    QList<Taken> out;
    for (auto it = pending().begin(); it != pending().end(); ++it)
      if (!it->ops.isEmpty()) {
        out.append({it.key(), it->root, std::move(it->ops)});
        it->ops.clear();
      }
    return out;
  }
  // Puts changes that could not be saved back in front of those made since.
  static void giveBack(const Taken &t) {
    QMutexLocker lock(&mutex());
    Pending &p = pending()[t.path];
    p.root = t.root;
    p.ops = t.ops + p.ops;
    p.generation = ++lastGeneration();
    entries().remove(t.path);
  }
  static bool anyPending() {
    QMutexLocker lock(&mutex());
    for (const Pending &p : std::as_const(pending()))
      if (!p.ops.isEmpty())
        return true;
    return false;
  }

private:
  struct Entry {
    Stamp stamp;
    quint64 generation = 0;
    std::shared_ptr<const RegKey> tree;
  };
  struct Pending {
    RootKey root = RootKey::HKEY_CURRENT_USER;
    QList<Op> ops;
    quint64 generation = 0;
  };
  static quint64 pendingGeneration(const QString &path) {
    const auto p = pending().constFind(path);
    return p == pending().constEnd() ? 0 : p->generation;
  }
  static QMutex &mutex() {
    static QMutex m;
    return m;
  }
  static QHash<QString, Entry> &entries() {
    static QHash<QString, Entry> e;
    return e;
  }
  static QHash<QString, Pending> &pending() {
    static QHash<QString, Pending> p;
    return p;
  }
  static quint64 &lastGeneration() {
    static quint64 g = 0;
    return g;
  }
};

// An exclusive lock on a sibling file for the read-merge-write of a save; gives up after a few
// seconds instead of hanging on a stuck peer.
class HiveLock {
public:
  explicit HiveLock(const QString &hive) {
    const QByteArray path = QFile::encodeName(hive + QLatin1String(".lock"));
    fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0)
      return;
    for (int i = 0; i < 250; ++i) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        locked_ = true;
        return;
      }
      QThread::msleep(20);
    }
  }
  ~HiveLock() {
    if (fd_ >= 0)
      ::close(fd_); // closing releases the lock
  }
  bool locked() const { return locked_; }

private:
  int fd_ = -1;
  bool locked_ = false;
};

void apply(RegKey &root, const Op &op) {
  switch (op.kind) {
  case Op::CreateKey:
    ensureKey(&root, op.path);
    break;
  case Op::SetValue:
    ensureKey(&root, op.path)->setValue(op.value);
    break;
  case Op::DeleteValue:
    if (RegKey *k = findKey(&root, op.path)) {
      const int i = k->valueIndex(op.value.name);
      if (i >= 0)
        k->removeValue(i);
    }
    break;
  case Op::DeleteKey: {
    RegKey *parent = findKey(&root, op.path.mid(0, op.path.size() - 1));
    if (!parent)
      break;
    parent->removeChild(op.path.last());
    break;
  }
  }
}

std::atomic<int> hiveSaves[2] = {0, 0}; // by root

// The locked read-merge-write of changes into the hive file; gives the tree as saved.
std::unique_ptr<RegKey> saveOps(const QString &path, RootKey root, const QList<Op> &ops) {
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder))
    throw ERegistryException(QStringLiteral("Cannot create the folder \"%1\".").arg(folder));
  HiveLock lock(path);
  if (!lock.locked())
    throw ERegistryException(QStringLiteral("The registry file \"%1\" is locked.").arg(path));
  auto fresh = std::make_unique<RegKey>();
  if (!loadHive(path, *fresh)) {
    // Keep a file that cannot be read for inspection instead of writing over it.
    const QString aside =
        path + QLatin1String(".corrupt-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    if (!QFile::rename(path, aside))
      throw ERegistryException(MessageTexts::Format("LNGHiveNotMovedAside", {path}));
  }
  for (const Op &op : ops)
    apply(*fresh, op);
  try {
    PlatformFiles::SaveAtomic(path, serialize(*fresh),
                              root == RootKey::HKEY_CURRENT_USER ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                 : QFileDevice::Permissions{});
  } catch (const Exception &e) {
    throw ERegistryException(e.Message);
  }
  ++hiveSaves[root == RootKey::HKEY_CURRENT_USER ? 0 : 1];
  return fresh;
}

} // namespace

const std::shared_ptr<const RegKey> &emptyTree() {
  static const std::shared_ptr<const RegKey> empty = std::make_shared<RegKey>();
  return empty;
}

struct Registry::Impl {
  RootKey root;
  bool readOnly;
  std::shared_ptr<const RegKey> shared = emptyTree(); // as read
  mutable std::unique_ptr<RegKey> own;                // a copy with this object's changes, made when needed
  Stamp stamp;
  quint64 generation = 0; // of the changes kept in memory, when read
  bool loaded = false;
  QStringList current; // the open key, stored spelling
  bool open = false;
  bool openReadOnly = false;
  QList<Op> ops; // this object's changes since the key was opened

  QString hive() const { return Registry::HivePath(root); }

  // Takes up what others wrote, unless this object holds changes of its own.
  void refresh() {
    if (!ops.isEmpty())
      return;
    const Stamp now = stampOf(hive());
    if (loaded && now == stamp && generation == HiveCache::generation(hive()))
      return;
    shared = HiveCache::get(hive(), now, generation);
    own.reset();
    stamp = now;
    loaded = true;
  }

  // Splits a key path; a leading "\" starts at the root, else it goes on from the open key.
  bool resolve(const QString &key, QStringList &path) const {
    const bool absolute = key.startsWith(QLatin1Char('\\'));
    path = absolute || !open ? QStringList() : current;
    for (const QString &c : key.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
      if (!validKeyName(c))
        return false;
      path.append(c);
    }
    return path.size() <= kMaxDepth;
  }

  // The tree as this object sees it: as read, with its own changes once something asks for more
  // than the values of the open key.
  const RegKey *tree() const {
    if (!own && !ops.isEmpty()) {
      own = clone(*shared);
      for (const Op &op : ops)
        apply(*own, op);
    }
    return own ? own.get() : shared.get();
  }
  const RegKey *find(const QStringList &path) const { return findKey(const_cast<RegKey *>(tree()), path); }
  const RegKey *currentKey() const { return find(open ? current : QStringList()); }

  bool writable() const { return !readOnly && !openReadOnly && Registry::HiveWritable(root); }

  void record(const Op &op) {
    if (own)
      apply(*own, op);
    ops.append(op);
  }

  // Saves this object's changes, or with write-behind on hands them to the process's store.
  void flush() {
    if (ops.isEmpty())
      return;
    const QList<Op> pending = ops;
    ops.clear();
    loaded = false; // whatever happens, the next access reads the file again
    const QString path = hive();
    if (HiveCache::writeBehind()) {
      shared = emptyTree(); // let go of the tree, so that the changes can go into it in place
      if (HiveCache::defer(path, root, stamp, generation, pending, std::move(own)) && HiveCache::notice())
        HiveCache::notice()();
      own.reset();
      return;
    }
    std::unique_ptr<RegKey> fresh = saveOps(path, root, pending);
    stamp = stampOf(path);
    shared = HiveCache::put(path, stamp, std::move(fresh));
    generation = HiveCache::generation(path);
    own.reset();
    loaded = true;
  }

  void requireWritable(const QString &name) const {
    if (!writable())
      throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
  }

  void setValue(const QString &name, TRegDataType type, const QString &text, quint32 dword, const QByteArray &binary) {
    requireWritable(name);
    refresh();
    const RegValue v{name, type, text, dword, binary};
    // Rewriting what is there already costs no save.
    if (const RegValue *old = value(name); old && sameValue(*old, v))
      return;
    record(Op{Op::SetValue, open ? current : QStringList(), v});
  }

  const RegValue *value(const QString &name) const {
    // Values written to the open key are found among the changes, without a copy of the tree.
    if (!own && !ops.isEmpty() && ops.size() <= 64) {
      const QStringList path = open ? current : QStringList();
      bool valuesOfThisKey = true;
      for (const Op &op : ops)
        valuesOfThisKey = valuesOfThisKey && op.kind != Op::DeleteKey && op.path == path;
      if (valuesOfThisKey) {
        for (auto it = ops.crbegin(); it != ops.crend(); ++it)
          if (it->kind != Op::CreateKey && it->value.name.compare(name, Qt::CaseInsensitive) == 0)
            return it->kind == Op::SetValue ? &it->value : nullptr;
        const RegKey *k = findKey(const_cast<RegKey *>(shared.get()), path);
        const int i = k ? k->valueIndex(name) : -1;
        return i < 0 ? nullptr : &k->values.at(i);
      }
    }
    const RegKey *k = currentKey();
    if (!k)
      return nullptr;
    const int i = k->valueIndex(name);
    return i < 0 ? nullptr : &k->values.at(i);
  }
};

Registry::Registry(RootKey root, bool readOnly) : d(std::make_unique<Impl>()) {
  d->root = root;
  d->readOnly = readOnly;
}

Registry::~Registry() {
  try {
    d->flush();
  } catch (...) {
    // A destructor cannot report; the changes are lost as with a failed CloseKey.
  }
}

RootKey Registry::Root() const { return d->root; }

void Registry::SetRootKey(RootKey root) {
  if (root == d->root)
    return;
  CloseKey();
  d->root = root;
  d->loaded = false;
}

bool Registry::OpenKey(const QString &key, bool canCreate) {
  QStringList path;
  const bool valid = d->resolve(key, path);
  CloseKey();
  if (!valid)
    return false;
  d->refresh();
  const RegKey *k = d->find(path);
  if (canCreate && (d->readOnly || !HiveWritable(d->root)))
    return false;
  if (!k && !canCreate)
    return false;
  // The stored spelling, so that the file keeps the case the key was created with; a part that
  // is new keeps the spelling given.
  d->current.clear();
  const RegKey *walk = d->tree();
  for (const QString &c : path) {
    walk = walk ? walk->child(c) : nullptr;
    d->current.append(walk ? walk->name : c);
  }
  if (!k)
    d->record(Op{Op::CreateKey, d->current, {}});
  d->open = true;
  d->openReadOnly = false;
  return true;
}

bool Registry::OpenKeyReadOnly(const QString &key) {
  QStringList path;
  const bool valid = d->resolve(key, path);
  CloseKey();
  if (!valid)
    return false;
  d->refresh();
  if (!d->find(path))
    return false;
  if (!OpenKey(QLatin1Char('\\') + path.join(QLatin1Char('\\')), false))
    return false;
  d->openReadOnly = true;
  return true;
}

void Registry::CloseKey() {
  d->open = false;
  d->openReadOnly = false;
  d->current.clear();
  d->flush();
}

bool Registry::KeyExists(const QString &key) const {
  QStringList path;
  if (!d->resolve(key, path))
    return false;
  d->refresh();
  return d->find(path) != nullptr;
}

QString Registry::CurrentPath() const { return d->current.join(QLatin1Char('\\')); }

bool Registry::ValueExists(const QString &name) const { return d->value(name) != nullptr; }

TRegDataType Registry::GetDataType(const QString &name) const {
  const RegValue *v = d->value(name);
  return v ? v->type : TRegDataType::rdUnknown;
}

QString Registry::ReadString(const QString &name) const {
  const RegValue *v = d->value(name);
  if (!v)
    return QString();
  if (v->type != TRegDataType::rdString && v->type != TRegDataType::rdExpandString)
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
  return v->text;
}

int Registry::ReadInteger(const QString &name) const {
  const RegValue *v = d->value(name);
  if (!v)
    throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
  if (v->type != TRegDataType::rdInteger)
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
  return int(v->dword);
}

bool Registry::ReadBool(const QString &name) const { return ReadInteger(name) != 0; }

QByteArray Registry::ReadBinaryData(const QString &name) const {
  const RegValue *v = d->value(name);
  if (!v)
    return QByteArray();
  if (v->type != TRegDataType::rdBinary && v->type != TRegDataType::rdUnknown)
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
  return v->binary;
}

void Registry::WriteString(const QString &name, const QString &value) {
  d->setValue(name, TRegDataType::rdString, value, 0, {});
}

void Registry::WriteExpandString(const QString &name, const QString &value) {
  d->setValue(name, TRegDataType::rdExpandString, value, 0, {});
}

void Registry::WriteInteger(const QString &name, int value) {
  d->setValue(name, TRegDataType::rdInteger, {}, quint32(value), {});
}

void Registry::WriteBool(const QString &name, bool value) { WriteInteger(name, value ? 1 : 0); }

void Registry::WriteBinaryData(const QString &name, const QByteArray &data) {
  d->setValue(name, TRegDataType::rdBinary, {}, 0, data);
}

bool Registry::DeleteValue(const QString &name) {
  if (!d->writable() || !d->value(name))
    return false;
  RegValue v;
  v.name = name;
  d->record(Op{Op::DeleteValue, d->open ? d->current : QStringList(), v});
  return true;
}

bool Registry::DeleteKey(const QString &key) {
  QStringList path;
  if (!d->resolve(key, path) || path.isEmpty() || !d->writable())
    return false;
  d->refresh();
  if (!d->find(path))
    return false;
  d->record(Op{Op::DeleteKey, path, {}});
  return true;
}

void Registry::GetKeyNames(StringList &names) const {
  names.Clear();
  if (const RegKey *k = d->currentKey())
    for (const auto &sub : k->subkeys)
      names.Add(sub->name);
}

void Registry::GetValueNames(StringList &names) const {
  names.Clear();
  if (const RegKey *k = d->currentKey())
    for (const RegValue &v : k->values)
      names.Add(v.name);
}

QString Registry::HivePath(RootKey root) {
  const bool user = root == RootKey::HKEY_CURRENT_USER;
  // Tests may give the user's hive a folder of its own (the user's, while the machine's is root's).
  if (const QString own = qEnvironmentVariable("VELMORA_USER_REGISTRY_DIR"); user && !own.isEmpty())
    return QDir(own).filePath(QStringLiteral("HKCU.hive"));
  const QString sandbox = qEnvironmentVariable("VELMORA_REGISTRY_DIR");
  if (!sandbox.isEmpty())
    return QDir(sandbox).filePath(user ? QStringLiteral("HKCU.hive") : QStringLiteral("HKLM.hive"));
  if (user)
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/velmora/HKCU.hive");
  return QStringLiteral("/etc/velmora/HKLM.hive");
}

bool Registry::HiveWritable(RootKey root) {
  const QString path = HivePath(root);
  return !QFileInfo(path).isDir() && PlatformFiles::IsWritableTarget(path);
}

void Registry::SetWriteBehind(bool on, std::function<void()> notice) {
  if (!on)
    FlushWriteBehind();
  HiveCache::writeBehind() = on;
  HiveCache::notice() = on ? std::move(notice) : std::function<void()>();
}

bool Registry::WriteBehind() { return HiveCache::writeBehind(); }

bool Registry::WriteBehindPending() { return HiveCache::anyPending(); }

void Registry::FlushWriteBehind() {
  const auto taken = HiveCache::takeAll();
  for (int i = 0; i < taken.size(); ++i) {
    const auto &t = taken[i];
    try {
      saveOps(t.path, t.root, t.ops); // the file's new stamp makes every reader load it again
    } catch (...) {
      for (int j = int(taken.size()) - 1; j >= i; --j)
        HiveCache::giveBack(taken[j]);
      throw;
    }
  }
}

int Registry::HiveSaves() { return hiveSaves[0] + hiveSaves[1]; }

int Registry::HiveSaves(RootKey root) { return hiveSaves[root == RootKey::HKEY_CURRENT_USER ? 0 : 1]; }
