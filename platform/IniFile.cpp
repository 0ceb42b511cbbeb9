/*
 * Keeps an INI text in memory as blocks of lines and answers reads through an index of folded
 * names. Bytes are decoded, split into blocks by parse(), looked up by find(), changed in place by
 * write() and joined again by text(), so an unchanged line goes back with its own spelling. The
 * index holds positions in those lists, so code that removes or moves blocks or lines has to clear
 * indexValid. Changes stay in memory until UpdateFile() saves them.
 */
#include "platform/IniFile.h"

#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "platform/StringList.h"
#include "platform/Win1252.h"

#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringDecoder>

#include <cmath>

namespace {

// raw is what text() writes, key and value are what lookups see, so a change has to set both. "
// Name = x" keeps that raw text beside the key "Name" and the value "x".
struct Line {
  QString raw;
  QString key; // trimmed, as written
  QString value;
  bool isKey = false;
};

// One "[name]" header and the lines up to the next header. The first block holds the lines
// before any header and has no name.
struct Block {
  QString name;
  QString header; // the header line as read
  // A flag of its own, since an empty name does not mark the first block: the header "[]" opens a
  // section with an empty name.
  bool preamble = false;
  QList<Line> lines;
};

QString fold(const QString &s) { return s.toCaseFolded(); }

// A line break inside a written name or value would split it into lines of their own (and could
// forge a section), so it becomes a blank.
QString oneLine(QString s) {
  for (QChar &c : s)
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
      c = QLatin1Char(' ');
  return s;
}

// The marks are tried first, then UTF-8, and Windows-1252 takes what is left. bom comes back true
// for UTF-16 too, so such a file is later saved as UTF-8 with a mark.
QString decodeFile(const QByteArray &bytes, bool &bom) {
  bom = false;
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    bom = true;
    return QString::fromUtf8(QByteArrayView(bytes).sliced(3));
  }
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    bom = true;
    QStringDecoder dec(bytes.at(0) == '\xFF' ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    return dec.decode(QByteArrayView(bytes).sliced(2));
  }
  // a file cut off inside a character is no UTF-8: a Windows-1252 file may end in any letter
  if (QByteArrayView(bytes).isValidUtf8())
    return QString::fromUtf8(bytes);
  return Win1252::Decode(bytes);
}

// out is set only on success. The sign is taken before the prefix, so "-$10" gives -16, while
// "$-10" is refused.
bool parseInt(const QString &text, int &out) {
  QString s = text.trimmed();
  bool neg = false;
  if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
    neg = s.at(0) == QLatin1Char('-');
    s = s.mid(1);
  }
  int base = 10;
  if (s.startsWith(QLatin1Char('$'))) {
    base = 16;
    s = s.mid(1);
  } else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    base = 16;
    s = s.mid(2);
  }
  if (s.isEmpty())
    return false;
  for (QChar c : s)
    if (base == 10 ? !c.isDigit() || c.unicode() > 127 : !isxdigit(c.toLatin1()))
      return false;
  bool ok = false;
  const qulonglong v = s.toULongLong(&ok, base);
  if (!ok)
    return false;
  if (base == 16) {
    // Hexadecimal spells the 32 bits: $FFFFFFFF is -1.
    if (v > 0xFFFFFFFFull)
      return false;
    // Widened to 64 bits before the sign is applied, since the smallest 32-bit value has no
    // positive counterpart in 32 bits. "-$FFFFFFFF" becomes 1: the bits are -1 and the sign turns
    // them.
    const qint64 bits = qint32(quint32(v));
    out = int(neg ? -bits : bits);
    return true;
  }
  const qint64 sv = neg ? -qint64(v) : qint64(v);
  // 2147483648 passes with a minus sign and fails without one. The test on v stops numbers the
  // cast has wrapped: 18446744073709551615 would otherwise arrive as -1.
  if (v > 0x80000000ull || sv > INT_MAX || sv < INT_MIN)
    return false;
  out = int(sv);
  return true;
}

} // namespace

struct IniFile::Impl {
  QString fileName;
  QList<Block> blocks;
  bool writeBom = false;
  QFileDevice::Permissions newFilePermissions;
  QString lineBreak = QStringLiteral("\n");
  bool modified = false;

  // folded section -> blocks; folded section -> folded key -> (block, line) of its first line.
  // The keys of a section are indexed when it is first asked for, so a file of very many
  // sections costs only for those that are read.
  using Keys = QHash<QString, QPair<int, int>>;
  // Mutable because const reads build the index on demand. Two threads therefore must not read one
  // object at the same time without a lock.
  mutable bool indexValid = false;
  mutable QHash<QString, QList<int>> sectionIndex;
  mutable QHash<QString, Keys> keyIndex;

  Impl() { clear(); }

  // Leaves one preamble block, on which blocks.first() in parse() and blocks.last() in write()
  // rely. File name, byte-order mark, line break and modified stay as they were.
  void clear() {
    blocks.clear();
    Block pre;
    pre.preamble = true;
    blocks.append(pre);
    indexValid = false;
  }

  void buildIndex() const {
    if (indexValid)
      return;
    sectionIndex.clear();
    keyIndex.clear();
    for (int b = 0; b < blocks.size(); ++b) {
      const Block &blk = blocks.at(b);
      if (blk.preamble)
        continue;
      // Sections of the same name share an entry in file order: "[A]", "[B]", "[a]" as blocks 1 to
      // 3 give "a" the list 1, 3.
      sectionIndex[fold(blk.name)].append(b);
    }
    indexValid = true;
  }

  // The key index of a folded section name; null when there is no such section.
  Keys *keysOf(const QString &fsec) const {
    buildIndex();
    const auto known = keyIndex.find(fsec);
    if (known != keyIndex.end())
      return &*known;
    const auto secBlocks = sectionIndex.constFind(fsec);
    if (secBlocks == sectionIndex.constEnd())
      return nullptr;
    Keys &keys = keyIndex[fsec];
    for (const int b : *secBlocks) {
      const Block &blk = blocks.at(b);
      for (int l = 0; l < blk.lines.size(); ++l) {
        const Line &ln = blk.lines.at(l);
        if (ln.isKey) {
          const QString k = fold(ln.key);
          // A later equal key is left out of the index, also one in a later block of the same
          // name; its line still stays in the file.
          if (!keys.contains(k))
            keys.insert(k, {b, l});
        }
      }
    }
    return &keys;
  }

  // The pointer leads into blocks and holds only until the next change of them.
  const Line *find(const QString &section, const QString &key) const {
    const Keys *sec = keysOf(fold(section));
    if (!sec)
      return nullptr;
    const auto it = sec->constFind(fold(key));
    if (it == sec->constEnd())
      return nullptr;
    return &blocks.at(it->first).lines.at(it->second);
  }

  void parse(const QString &text) {
    clear();
    Block *cur = &blocks.first();
    const int n = text.size();
    int start = 0;
    auto addLine = [&](const QString &raw) {
      const QString t = raw.trimmed();
      // Both brackets are needed: "[Main] ; note" is an ordinary line of the current block, while
      // "[a=b]" is a header because this test comes before the search for "=".
      if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
        Block b;
        b.name = t.mid(1, t.size() - 2).trimmed();
        b.header = raw;
        blocks.append(b);
        // Appending can move the blocks in memory, so cur has to be taken anew.
        cur = &blocks.last();
        return;
      }
      Line ln;
      ln.raw = raw;
      const int eq = t.indexOf(QLatin1Char('='));
      // Split at the first "=": "path=a=b" gives the key "path" and the value "a=b". Lines before
      // any header are kept as text but cannot be read as keys.
      if (!cur->preamble && eq >= 0 && !t.startsWith(QLatin1Char(';'))) {
        ln.isKey = true;
        ln.key = t.left(eq).trimmed();
        ln.value = t.mid(eq + 1).trimmed();
      }
      cur->lines.append(ln);
    };
    for (int i = 0; i < n; ++i) {
      const QChar c = text.at(i);
      if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
        addLine(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
          ++i;
        start = i + 1;
      }
    }
    if (start < n)
      addLine(text.mid(start));
    indexValid = false;
  }

  // Each line gets a break, also a last one that was read without, and mixed breaks come out as
  // lineBreak.
  QString text() const {
    QString r;
    for (const Block &b : blocks) {
      if (!b.preamble) {
        r += b.header;
        r += lineBreak;
      }
      for (const Line &ln : b.lines) {
        r += ln.raw;
        r += lineBreak;
      }
    }
    return r;
  }

  void write(const QString &section, const QString &key, const QString &value) {
    const QString k = oneLine(key).trimmed();
    const QString v = oneLine(value);
    const QString fsec = fold(section), fkey = fold(k);
    Keys *sec = keysOf(fsec);
    if (sec) {
      const auto it = sec->constFind(fkey);
      if (it != sec->constEnd()) {
        Line &ln = blocks[it->first].lines[it->second];
        if (ln.value == v)
          return;
        ln.value = v;
        ln.raw = ln.key + QLatin1Char('=') + v;
        modified = true;
        return;
      }
    }
    int b;
    const auto secBlocks = sectionIndex.constFind(fsec);
    if (secBlocks != sectionIndex.constEnd()) {
      b = secBlocks->first();
    } else {
      // A new section goes to the end, apart from what stands before it by a blank line.
      Block &last = blocks.last();
      // No blank is added after a line that is already blank, nor in an empty file, where the last
      // block is the preamble without lines.
      if (!last.lines.isEmpty() ? !last.lines.last().raw.trimmed().isEmpty() : !last.preamble)
        last.lines.append(Line{});
      Block nb;
      nb.name = oneLine(section).trimmed();
      nb.header = QLatin1Char('[') + nb.name + QLatin1Char(']');
      blocks.append(nb);
      b = blocks.size() - 1;
      sectionIndex[fsec].append(b);
      sec = &keyIndex[fsec];
    }
    // After the section's last key, so comments and blank lines that end it stay at its end.
    QList<Line> &lines = blocks[b].lines;
    // For "a=1", "; note", "b=2" and a blank line pos ends as 3, before the blank. Without keys it
    // stays 0, right below the header.
    int pos = 0;
    for (int i = 0; i < lines.size(); ++i)
      if (lines.at(i).isKey)
        pos = i + 1;
    Line ln;
    ln.isKey = true;
    ln.key = k;
    ln.value = v;
    ln.raw = k + QLatin1Char('=') + v;
    lines.insert(pos, ln);
    // Only key lines are indexed and none of them lies behind the insertion point.
    sec->insert(fkey, {b, pos});
    modified = true;
  }
};

IniFile::IniFile(const QString &fileName) : d(std::make_unique<Impl>()) {
  d->fileName = fileName;
  if (fileName.isEmpty() || !QFileInfo::exists(fileName))
    return;
  const QByteArray bytes = PlatformFiles::ReadBounded(fileName);
  bool bom = false;
  const QString text = decodeFile(bytes, bom);
  d->writeBom = bom;
  if (text.contains(QLatin1String("\r\n")))
    d->lineBreak = QStringLiteral("\r\n");
  // Not through SetText(), which would mark a file just read as modified.
  d->parse(text);
}

IniFile::~IniFile() = default;

QString IniFile::FileName() const { return d->fileName; }

QString IniFile::ReadString(const QString &section, const QString &key, const QString &def) const {
  const Line *ln = d->find(section, key);
  return ln ? ln->value : def;
}

void IniFile::WriteString(const QString &section, const QString &key, const QString &value) {
  d->write(section, key, value);
}

int IniFile::ReadInteger(const QString &section, const QString &key, int def) const {
  const Line *ln = d->find(section, key);
  int v = 0;
  return ln && parseInt(ln->value, v) ? v : def;
}

void IniFile::WriteInteger(const QString &section, const QString &key, int value) {
  d->write(section, key, QString::number(value));
}

bool IniFile::ReadBool(const QString &section, const QString &key, bool def) const {
  const Line *ln = d->find(section, key);
  if (!ln)
    return def;
  int v = 0;
  if (parseInt(ln->value, v))
    return v != 0;
  if (ln->value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
    return true;
  if (ln->value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
    return false;
  return def;
}

void IniFile::WriteBool(const QString &section, const QString &key, bool value) {
  d->write(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double IniFile::ReadFloat(const QString &section, const QString &key, double def) const {
  const Line *ln = d->find(section, key);
  if (!ln)
    return def;
  QString s = ln->value;
  // A decimal comma is taken as a point: "1,5" gives 1.5. "1.234,5" turns into "1.234.5", which is
  // no number and gives the default.
  s.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = s.toDouble(&ok);
  return ok && std::isfinite(v) ? v : def;
}

void IniFile::WriteFloat(const QString &section, const QString &key, double value) {
  d->write(section, key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

bool IniFile::SectionExists(const QString &section) const {
  d->buildIndex();
  return d->sectionIndex.contains(fold(section));
}

bool IniFile::ValueExists(const QString &section, const QString &key) const { return d->find(section, key) != nullptr; }

void IniFile::ReadSection(const QString &section, StringList &keys) const {
  keys.Clear();
  d->buildIndex();
  const auto it = d->sectionIndex.constFind(fold(section));
  if (it == d->sectionIndex.constEnd())
    return;
  QSet<QString> seen;
  for (int b : *it)
    for (const Line &ln : d->blocks.at(b).lines)
      if (ln.isKey && !seen.contains(fold(ln.key))) {
        seen.insert(fold(ln.key));
        keys.Add(ln.key);
      }
}

void IniFile::ReadSections(StringList &sections) const {
  sections.Clear();
  QSet<QString> seen;
  for (const Block &b : d->blocks)
    if (!b.preamble && !seen.contains(fold(b.name))) {
      seen.insert(fold(b.name));
      sections.Add(b.name);
    }
}

void IniFile::ReadSectionValues(const QString &section, StringList &values) const {
  StringList keys;
  ReadSection(section, keys);
  values.Clear();
  for (const QString &k : keys)
    values.Add(k + QLatin1Char('=') + ReadString(section, k, QString()));
}

void IniFile::EraseSection(const QString &section) {
  const QString f = fold(section);
  const auto before = d->blocks.size();
  // Takes all blocks of that name with their comment lines; the preamble stays, as other code
  // needs blocks to be non-empty.
  d->blocks.removeIf([&](const Block &b) { return !b.preamble && fold(b.name) == f; });
  if (d->blocks.size() != before) {
    d->indexValid = false;
    d->modified = true;
  }
}

void IniFile::DeleteKey(const QString &section, const QString &key) {
  const QString fs = fold(section), fk = fold(key);
  bool any = false;
  for (Block &b : d->blocks) {
    if (b.preamble || fold(b.name) != fs)
      continue;
    // Takes repeated keys as well: with "a=1" and "a=2", removing only the first would bring the
    // second to light.
    any |= b.lines.removeIf([&](const Line &ln) { return ln.isKey && fold(ln.key) == fk; }) > 0;
  }
  if (any) {
    d->indexValid = false;
    d->modified = true;
  }
}

void IniFile::Clear() {
  d->clear();
  d->modified = true;
}

QString IniFile::ToText() const { return d->text(); }

void IniFile::SetText(const QString &text) {
  d->parse(text);
  d->modified = true;
}

void IniFile::SetBytes(const QByteArray &bytes) {
  bool bom = false;
  SetText(decodeFile(bytes, bom));
  d->writeBom = bom;
}

// Neither this nor the two setters below mark the object as modified.
void IniFile::SetWriteBOM(bool bom) { d->writeBom = bom; }

void IniFile::SetNewFilePermissions(QFileDevice::Permissions permissions) { d->newFilePermissions = permissions; }

void IniFile::SetLineBreak(const QString &lineBreak) { d->lineBreak = lineBreak; }

void IniFile::UpdateFile() {
  QByteArray bytes;
  if (d->writeBom)
    bytes = "\xEF\xBB\xBF";
  bytes += d->text().toUtf8();
  PlatformFiles::SaveAtomic(d->fileName, bytes, d->newFilePermissions);
  // Reached only when SaveAtomic() did not throw, so a failed save leaves the changes marked.
  d->modified = false;
}

bool IniFile::Modified() const { return d->modified; }
