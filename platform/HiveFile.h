#pragma once
// The hive file, line by line:
//   velmora-hive 1
//   [Software\Velmora\Options]         a key, its path from the root ("[]" is the root itself)
//   str Language=english.ini           a value: type, name, "=", value
//   dword Update=3                     types: str, expand, dword (unsigned decimal), binary (hex)
// Names and values are escaped (\\ \= \r \n \t \xHH), so any text survives; key names are kept
// free of control characters and "\" instead. Blank lines and lines beginning with "#" are
// ignored.

// The tree a hive holds in memory and its text form; the registry reads, changes and saves it.
#include "platform/Registry.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace Hive {

constexpr int kMaxDepth = 512;
constexpr int kMaxKeyName = 255;
constexpr int kMaxValueName = 16383;
const char kMagic[] = "velmora-hive 1";

struct RegValue {
  QString name;
  TRegDataType type = TRegDataType::rdUnknown;
  QString text;
  quint32 dword = 0;
  QByteArray binary;
};

// A name as the index knows it: equal to every spelling that compares equal without case. Its
// hash folds on the fly, so a lookup makes no folded copy of the name.
struct FoldedName {
  QString name;
  bool operator==(const FoldedName &o) const { return name.compare(o.name, Qt::CaseInsensitive) == 0; }
};

size_t qHash(const FoldedName &k, size_t seed = 0);

// Lookups go through an index by folded name once a key has more than a few children or values,
// so that a hive of many keys reads and writes in time linear in its size. The indexes are built
// when first needed and dropped when something is removed.
struct RegKey {
  static constexpr size_t kScanned = 8; // below this a scan is cheaper than the index

  QString name;
  QList<RegValue> values;
  std::vector<std::unique_ptr<RegKey>> subkeys;

  RegKey() = default;
  RegKey(RegKey &&) = default;
  RegKey &operator=(RegKey &&) = default;

  RegKey *child(const QString &n) const {
    if (subkeys.size() < kScanned) {
      for (const auto &k : subkeys)
        if (k->name.compare(n, Qt::CaseInsensitive) == 0)
          return k.get();
      return nullptr;
    }
    if (!childrenIndexed) {
      childIndex.clear();
      childIndex.reserve(qsizetype(subkeys.size()));
      for (const auto &k : subkeys)
        childIndex.insert(FoldedName{k->name}, k.get()); // the first of two spellings wins
      childrenIndexed = true;
    }
    return childIndex.value(FoldedName{n}, nullptr);
  }
  RegKey *ensureChild(const QString &n) {
    if (RegKey *k = child(n))
      return k;
    subkeys.push_back(std::make_unique<RegKey>());
    subkeys.back()->name = n;
    if (childrenIndexed)
      childIndex.insert(FoldedName{n}, subkeys.back().get());
    return subkeys.back().get();
  }
  void removeChild(const QString &n) {
    std::erase_if(subkeys,
                  [&](const std::unique_ptr<RegKey> &k) { return k->name.compare(n, Qt::CaseInsensitive) == 0; });
    childrenIndexed = false;
    childIndex.clear();
  }
  int valueIndex(const QString &n) const {
    if (size_t(values.size()) < kScanned) {
      for (int i = 0; i < values.size(); ++i)
        if (values.at(i).name.compare(n, Qt::CaseInsensitive) == 0)
          return i;
      return -1;
    }
    if (!valuesIndexed) {
      valueIdx.clear();
      valueIdx.reserve(values.size());
      for (int i = 0; i < values.size(); ++i)
        valueIdx.insert(FoldedName{values.at(i).name}, i);
      valuesIndexed = true;
    }
    return valueIdx.value(FoldedName{n}, -1);
  }
  void appendValue(const RegValue &v) {
    values.append(v);
    if (valuesIndexed)
      valueIdx.insert(FoldedName{v.name}, int(values.size()) - 1);
  }
  void removeValue(int i) {
    values.removeAt(i);
    valuesIndexed = false;
    valueIdx.clear();
  }
  // Reading a file: the first of two values of one name wins.
  void addValueIfNew(RegValue &&v) {
    if (size_t(values.size()) < kScanned) {
      if (valueIndex(v.name) < 0)
        values.append(std::move(v));
      return;
    }
    valueIndex(QString()); // builds the index
    const FoldedName folded{v.name};
    if (valueIdx.contains(folded))
      return;
    valueIdx.insert(folded, int(values.size()));
    values.append(std::move(v));
  }
  void setValue(const RegValue &v) {
    const int i = valueIndex(v.name);
    if (i < 0) {
      appendValue(v);
    } else {
      const QString stored = values.at(i).name; // the first spelling stays
      values[i] = v;
      values[i].name = stored;
    }
  }

private:
  mutable QHash<FoldedName, RegKey *> childIndex;
  mutable QHash<FoldedName, int> valueIdx;
  mutable bool childrenIndexed = false;
  mutable bool valuesIndexed = false;
};

RegKey *findKey(RegKey *root, const QStringList &path);
RegKey *ensureKey(RegKey *root, const QStringList &path);
// A key name the file can hold: not empty, not too long, no control character and no "\".
bool validKeyName(const QString &c);

// The lines of a hive that could not be read: how many, and the number of the first.
struct HiveDamage {
  int dropped = 0;
  int firstLine = 0;
  void add(int line) {
    if (dropped++ == 0)
      firstLine = line;
  }
};

// Reads the hive's text into root, keeping every line that parses; the lines that do not are
// counted in damage.
void parseHive(const QByteArray &bytes, RegKey &root, HiveDamage &damage);
// The hive's text.
QByteArray serialize(const RegKey &root);

} // namespace Hive
