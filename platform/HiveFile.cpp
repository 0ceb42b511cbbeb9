#include "platform/HiveFile.h"

namespace Hive {

namespace {
// ---- escaping

QString escape(const QString &s, bool isName) {
  QString r;
  r.reserve(s.size());
  for (QChar c : s) {
    const char16_t u = c.unicode();
    if (c == QLatin1Char('\\'))
      r += QLatin1String("\\\\");
    else if (isName && c == QLatin1Char('='))
      r += QLatin1String("\\=");
    else if (u == '\r')
      r += QLatin1String("\\r");
    else if (u == '\n')
      r += QLatin1String("\\n");
    else if (u == '\t')
      r += QLatin1String("\\t");
    else if (u < 0x20 || u == 0x7F)
      r += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
    else
      r += c;
  }
  return r;
}

// Reads escaped text from pos up to the end, or for a name up to the first unescaped "=".
bool unescape(const QString &line, int &pos, bool isName, QString &out) {
  out.clear();
  const int n = line.size();
  // most names and values hold no escape: taken whole
  const qsizetype stop = isName ? line.indexOf(QLatin1Char('='), pos) : n;
  const qsizetype escape = line.indexOf(QLatin1Char('\\'), pos);
  if (escape < 0 || (isName && stop >= 0 && escape > stop)) {
    if (stop < 0)
      return false; // a name must end at "="
    out = line.mid(pos, stop - pos);
    pos = int(stop);
    return true;
  }
  while (pos < n) {
    const QChar c = line.at(pos);
    if (isName && c == QLatin1Char('='))
      return true;
    if (c != QLatin1Char('\\')) {
      out += c;
      ++pos;
      continue;
    }
    if (pos + 1 >= n)
      return false;
    const QChar e = line.at(pos + 1);
    pos += 2;
    switch (e.unicode()) {
    case '\\':
      out += QLatin1Char('\\');
      break;
    case '=':
      out += QLatin1Char('=');
      break;
    case 'r':
      out += QLatin1Char('\r');
      break;
    case 'n':
      out += QLatin1Char('\n');
      break;
    case 't':
      out += QLatin1Char('\t');
      break;
    case 'x': {
      if (pos + 2 > n)
        return false;
      bool ok = false;
      const int v = line.mid(pos, 2).toInt(&ok, 16);
      if (!ok)
        return false;
      out += QChar(char16_t(v));
      pos += 2;
      break;
    }
    default:
      return false;
    }
  }
  return !isName; // a name must end at "="
}

const char *typeWord(TRegDataType t) {
  switch (t) {
  case TRegDataType::rdString:
    return "str";
  case TRegDataType::rdExpandString:
    return "expand";
  case TRegDataType::rdInteger:
    return "dword";
  case TRegDataType::rdBinary:
    return "binary";
  default:
    return nullptr;
  }
}

// ---- reading and writing the file

// Reads one value line into v; false when it is none.
bool parseValueLine(const QString &line, RegValue &v) {
  const int blank = line.indexOf(QLatin1Char(' '));
  if (blank <= 0)
    return false;
  const QStringView word = QStringView(line).left(blank);
  if (word == QLatin1String("str"))
    v.type = TRegDataType::rdString;
  else if (word == QLatin1String("expand"))
    v.type = TRegDataType::rdExpandString;
  else if (word == QLatin1String("dword"))
    v.type = TRegDataType::rdInteger;
  else if (word == QLatin1String("binary"))
    v.type = TRegDataType::rdBinary;
  else
    return false;
  int pos = blank + 1;
  if (!unescape(line, pos, true, v.name) || v.name.size() > kMaxValueName)
    return false;
  ++pos; // the "="
  QString raw;
  if (!unescape(line, pos, false, raw))
    return false;
  if (v.type == TRegDataType::rdInteger) {
    bool ok = false;
    const qulonglong n = raw.toULongLong(&ok, 10);
    if (!ok || n > 0xFFFFFFFFull || raw.startsWith(QLatin1Char('+')))
      return false;
    v.dword = quint32(n);
  } else if (v.type == TRegDataType::rdBinary) {
    if (raw.size() % 2 != 0)
      return false;
    for (QChar c : raw)
      if (!isxdigit(c.toLatin1()))
        return false;
    v.binary = QByteArray::fromHex(raw.toLatin1());
  } else {
    v.text = raw;
  }
  return true;
}

// Reads every line that parses; a line that does not (no UTF-8, no key, no value, a value before
// any key or under a key that could not be read) is dropped and counted, so one damaged byte
// costs one line, not the hive.

void writeKey(const RegKey &k, const QString &path, QString &out) {
  if (!path.isEmpty() || !k.values.isEmpty()) {
    out += QLatin1String("\n[") + path + QLatin1String("]\n");
    for (const RegValue &v : k.values) {
      out += QLatin1String(typeWord(v.type)) + QLatin1Char(' ') + escape(v.name, true) + QLatin1Char('=');
      if (v.type == TRegDataType::rdInteger)
        out += QString::number(v.dword);
      else if (v.type == TRegDataType::rdBinary)
        out += QString::fromLatin1(v.binary.toHex());
      else
        out += escape(v.text, false);
      out += QLatin1Char('\n');
    }
  }
  for (const auto &sub : k.subkeys)
    writeKey(*sub, path.isEmpty() ? sub->name : path + QLatin1Char('\\') + sub->name, out);
}
} // namespace

size_t qHash(const FoldedName &k, size_t seed) {
  size_t h = seed ^ 0x9E3779B97F4A7C15ull;
  const auto mix = [&h](char16_t c) { h = (h ^ c) * 0x100000001B3ull; };
  bool ascii = true;
  for (QChar c : k.name)
    ascii = ascii && c.unicode() < 0x80;
  if (ascii) {
    for (QChar c : k.name) {
      const char16_t u = c.unicode();
      mix(u >= 'A' && u <= 'Z' ? char16_t(u + 32) : u);
    }
  } else {
    // the same folding as the case-insensitive comparison, which folds some letters to ASCII
    for (QChar c : k.name.toCaseFolded())
      mix(c.unicode());
  }
  // the buckets take the low bits, which the multiplications alone leave poorly mixed
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

RegKey *findKey(RegKey *root, const QStringList &path) {
  RegKey *k = root;
  for (const QString &c : path) {
    k = k->child(c);
    if (!k)
      return nullptr;
  }
  return k;
}

RegKey *ensureKey(RegKey *root, const QStringList &path) {
  RegKey *k = root;
  for (const QString &c : path)
    k = k->ensureChild(c);
  return k;
}

bool validKeyName(const QString &c) {
  if (c.isEmpty() || c.size() > kMaxKeyName)
    return false;
  for (QChar ch : c)
    if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || ch == QLatin1Char('\\'))
      return false;
  return true;
}

void parseHive(const QByteArray &bytes, RegKey &root, HiveDamage &damage) {
  bool seenMagic = false;
  RegKey *cur = nullptr;
  int number = 0;
  for (qsizetype from = 0; from < bytes.size();) {
    qsizetype end = bytes.indexOf('\n', from);
    if (end < 0)
      end = bytes.size();
    QByteArrayView raw = QByteArrayView(bytes).sliced(from, end - from);
    from = end + 1;
    ++number;
    if (raw.endsWith('\r'))
      raw.chop(1);
    if (raw.isEmpty() || raw.startsWith('#'))
      continue;
    if (!raw.isValidUtf8()) {
      if (raw.startsWith('['))
        cur = nullptr; // the values that follow belong to a key that cannot be named
      damage.add(number);
      continue;
    }
    const QString line = QString::fromUtf8(raw);
    if (!seenMagic) {
      seenMagic = true;
      if (line == QLatin1String(kMagic))
        continue;
      // a damaged first line: what follows may still be the hive
    }
    if (line.startsWith(QLatin1Char('['))) {
      cur = nullptr;
      if (!line.endsWith(QLatin1Char(']'))) {
        damage.add(number);
        continue;
      }
      const QString inner = line.mid(1, line.size() - 2);
      QStringList path;
      bool valid = true;
      if (!inner.isEmpty()) {
        path = inner.split(QLatin1Char('\\'));
        valid = path.size() <= kMaxDepth;
        for (const QString &c : std::as_const(path))
          valid = valid && validKeyName(c);
      }
      if (!valid) {
        damage.add(number);
        continue;
      }
      cur = ensureKey(&root, path);
      continue;
    }
    RegValue v;
    if (!cur || !parseValueLine(line, v)) {
      damage.add(number);
      continue;
    }
    cur->addValueIfNew(std::move(v));
  }
}

QByteArray serialize(const RegKey &root) {
  QString out = QLatin1String(kMagic) + QLatin1Char('\n');
  writeKey(root, QString(), out);
  return out.toUtf8();
}

} // namespace Hive
