/*
 * Holds strings with their untyped pointers in one list of items, where nothing here deletes what
 * a pointer refers to. Text parsers and bulk adds go through Add to AddObject, so in sorted mode
 * each incoming string is placed by the binary search in Find and meets the duplicate rule. Find
 * and both sorts by text rest on CompareStrings, so the list has to be in that order while the
 * sorted flag is set. Switching the flag on, or changing case sensitivity while it is set,
 * therefore sorts again.
 */
#include "platform/StringList.h"

#include <algorithm>

StringList::StringList(const QStringList &items) {
  for (const QString &s : items)
    items_.append({s, nullptr});
}

StringList::StringList(std::initializer_list<QString> items) {
  for (const QString &s : items)
    items_.append({s, nullptr});
}

void StringList::checkIndex(int index) const {
  if (index < 0 || index >= Count())
    throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

QString StringList::Strings(int index) const {
  checkIndex(index);
  return items_.at(index).str;
}

void StringList::setStrings(int index, const QString &s) {
  if (sorted_)
    throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
  checkIndex(index);
  items_[index].str = s;
}

void *StringList::Objects(int index) const {
  checkIndex(index);
  return items_.at(index).obj;
}

void StringList::setObjects(int index, void *obj) {
  checkIndex(index);
  items_[index].obj = obj;
}

// The comparison without case decides first, so 'a' and 'A' both come before 'b' in either mode.
// With case, the tie is broken by the negated code-unit order: 'A' (65) is below 'a' (97), and the
// minus sign turns that round. Zero then means identical strings.
int StringList::CompareStrings(const QString &a, const QString &b) const {
  const int ci = QString::compare(a, b, Qt::CaseInsensitive);
  if (!caseSensitive_ || ci != 0)
    return ci;
  // Same letters: lower case first.
  return -QString::compare(a, b, Qt::CaseSensitive);
}

// Needs a list in CompareStrings order. When nothing matches, lo ends at the first item greater
// than s, which is where s belongs.
bool StringList::Find(const QString &s, int &index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = CompareStrings(items_.at(mid).str, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // Since hi is already mid - 1, this ends the loop with index at the match. With dupAccept
        // the search goes on to the left and ends at the first of the equal items: in a, b, b, b,
        // c a search for b gives 1, in the other modes 2.
        if (duplicates_ != TDuplicates::dupAccept)
          lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

void StringList::insertItem(int index, const QString &s, void *obj) { items_.insert(index, Item{s, obj}); }

int StringList::Add(const QString &s) { return AddObject(s, nullptr); }

int StringList::AddObject(const QString &s, void *obj) {
  // An unsorted list appends at this index; on a sorted one Find replaces it with the insert
  // position.
  int index = Count();
  if (sorted_) {
    if (Find(s, index)) {
      // The item already there keeps its own object, and obj is not stored.
      if (duplicates_ == TDuplicates::dupIgnore)
        return index;
      if (duplicates_ == TDuplicates::dupError)
        throw EStringListError(QStringLiteral("String list does not allow duplicates"));
    }
  }
  insertItem(index, s, obj);
  return index;
}

void StringList::Insert(int index, const QString &s) { InsertObject(index, s, nullptr); }

void StringList::InsertObject(int index, const QString &s, void *obj) {
  if (sorted_)
    throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
  // Unlike checkIndex this accepts Count(), which appends.
  if (index < 0 || index > Count())
    throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  insertItem(index, s, obj);
}

void StringList::Delete(int index) {
  checkIndex(index);
  items_.removeAt(index);
}

void StringList::Clear() { items_.clear(); }

void StringList::Exchange(int i, int j) {
  checkIndex(i);
  checkIndex(j);
  items_.swapItemsAt(i, j);
}

void StringList::Move(int from, int to) {
  if (from == to)
    return;
  checkIndex(from);
  checkIndex(to);
  // The index to counts after the removal, so it is the item's final position: moving 0 to 2 in a,
  // b, c gives b, c, a.
  Item it = items_.takeAt(from);
  items_.insert(to, it);
}

// Sorting, case and duplicate settings are not copied. A sorted target puts the strings in its own
// order and applies its own duplicate rule.
void StringList::Assign(const StringList &other) {
  // Without this check the clear below would empty the source as well.
  if (&other == this)
    return;
  items_.clear();
  AddStrings(other);
}

void StringList::AddStrings(const StringList &other) {
  // A list may be added to itself; the loop then runs over this copy while items_ grows.
  const QList<Item> copy = other.items_;
  for (const Item &it : copy)
    AddObject(it.str, it.obj);
}

void StringList::AddStrings(const QStringList &other) {
  for (const QString &s : other)
    Add(s);
}

int StringList::IndexOf(const QString &s) const {
  if (sorted_) {
    int index;
    return Find(s, index) ? index : -1;
  }
  const Qt::CaseSensitivity cs = caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive;
  for (int i = 0; i < Count(); ++i)
    if (QString::compare(items_.at(i).str, s, cs) == 0)
      return i;
  return -1;
}

int StringList::IndexOfName(const QString &name) const {
  const Qt::CaseSensitivity cs = caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive;
  for (int i = 0; i < Count(); ++i) {
    const QString &s = items_.at(i).str;
    const int p = s.indexOf(NameValueSeparator);
    // Only the part before the first separator is compared, so "a=b=c" has the name "a", and an
    // item without a separator is never found.
    if (p >= 0 && QStringView(s).left(p).compare(name, cs) == 0)
      return i;
  }
  return -1;
}

int StringList::IndexOfObject(const void *obj) const {
  for (int i = 0; i < Count(); ++i)
    if (items_.at(i).obj == obj)
      return i;
  return -1;
}

QString StringList::Names(int index) const {
  const QString s = Strings(index);
  const int p = s.indexOf(NameValueSeparator);
  return p >= 0 ? s.left(p) : QString();
}

// An empty result does not tell a missing name from an item with nothing after its separator.
QString StringList::Values(const QString &name) const {
  const int i = IndexOfName(name);
  return i >= 0 ? ValueFromIndex(i) : QString();
}

void StringList::setValues(const QString &name, const QString &value) {
  const int i = IndexOfName(name);
  if (value.isEmpty()) {
    if (i >= 0)
      Delete(i);
    return;
  }
  const QString item = name + NameValueSeparator + value;
  if (i >= 0) {
    items_[i].str = item;
  } else {
    Add(item);
  }
}

QString StringList::ValueFromIndex(int index) const {
  const QString s = Strings(index);
  const int p = s.indexOf(NameValueSeparator);
  return p >= 0 ? s.mid(p + 1) : QString();
}

void StringList::setValueFromIndex(int index, const QString &value) {
  checkIndex(index);
  if (value.isEmpty()) {
    Delete(index);
    return;
  }
  items_[index].str = Names(index) + NameValueSeparator + value;
}

QString StringList::Text() const {
  QString r;
  for (const Item &it : items_) {
    r += it.str;
    r += QLatin1String("\r\n");
  }
  return r;
}

void StringList::setText(const QString &text) {
  items_.clear();
  const int n = text.size();
  int start = 0, i = 0;
  while (i < n) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      Add(text.mid(start, i - start));
      // CR LF counts as one break. "a\r\n\nb" gives a, an empty item and b.
      if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
        ++i;
      ++i;
      start = i;
    } else {
      ++i;
    }
  }
  // Text ending in a break adds no empty item after it, so what Text wrote reads back with the
  // same count.
  if (start < n)
    Add(text.mid(start));
}

QString StringList::DelimitedText() const {
  // A lone empty item is written as two quotes, because an empty result already stands for an
  // empty list.
  if (Count() == 1 && items_.first().str.isEmpty())
    return QString(2, QuoteChar);
  QString r;
  for (int i = 0; i < Count(); ++i) {
    if (i > 0)
      r += Delimiter;
    const QString &s = items_.at(i).str;
    bool quote = false;
    for (QChar c : s) {
      if (c == Delimiter || c == QuoteChar || (!StrictDelimiter && c.unicode() <= ' ')) {
        quote = true;
        break;
      }
    }
    if (quote) {
      QString q = s;
      q.replace(QString(QuoteChar), QString(2, QuoteChar));
      r += QuoteChar + q + QuoteChar;
    } else {
      r += s;
    }
  }
  return r;
}

void StringList::setDelimitedText(const QString &text) {
  items_.clear();
  const int n = text.size();
  int i = 0;
  // Under StrictDelimiter nothing is blank, so spaces stay in the items. A NUL is never a blank
  // here, though DelimitedText quotes an item that holds one.
  auto isBlank = [&](QChar c) { return !StrictDelimiter && c.unicode() > 0 && c.unicode() <= ' '; };
  while (i < n && isBlank(text.at(i)))
    ++i;
  // Blanks separate items just as the delimiter does: a b,"c ""d""" gives a, then b, then c "d".
  // Two delimiters in a row give an empty item between them.
  while (i < n) {
    QString item;
    if (text.at(i) == QuoteChar) {
      ++i;
      while (i < n) {
        if (text.at(i) == QuoteChar) {
          if (i + 1 < n && text.at(i + 1) == QuoteChar) {
            item += QuoteChar;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text.at(i++);
      }
      // Text after the closing quote up to the delimiter belongs to the item.
      while (i < n && text.at(i) != Delimiter && !isBlank(text.at(i)))
        item += text.at(i++);
    } else {
      while (i < n && text.at(i) != Delimiter && !isBlank(text.at(i)))
        item += text.at(i++);
    }
    Add(item);
    while (i < n && isBlank(text.at(i)))
      ++i;
    if (i < n && text.at(i) == Delimiter) {
      ++i;
      while (i < n && isBlank(text.at(i)))
        ++i;
      if (i >= n)
        Add(QString()); // a trailing delimiter ends with an empty item
    }
  }
}

QString StringList::CommaText() const {
  // The temporary list has the default comma, quote and non-strict setting, whatever this list
  // uses. Its items are copied directly, without passing through Add.
  StringList tmp;
  tmp.items_ = items_;
  return tmp.DelimitedText();
}

void StringList::setCommaText(const QString &text) {
  const QChar d = Delimiter, q = QuoteChar;
  const bool strict = StrictDelimiter;
  Delimiter = QLatin1Char(',');
  QuoteChar = QLatin1Char('"');
  StrictDelimiter = false;
  setDelimitedText(text);
  Delimiter = d;
  QuoteChar = q;
  StrictDelimiter = strict;
}

// cmp receives positions in items_, not strings, and returns a negative number when the first goes
// before the second.
void StringList::sortItems(const std::function<int(int, int)> &cmp) {
  // Stable merge on indexes, so equal items keep their order.
  QList<int> idx(Count());
  for (int i = 0; i < Count(); ++i)
    idx[i] = i;
  std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return cmp(a, b) < 0; });
  QList<Item> sorted;
  sorted.reserve(Count());
  for (int i : idx)
    sorted.append(items_.at(i));
  // Replaced only after the sort is done, so the positions given to cmp stay valid throughout.
  items_ = sorted;
}

void StringList::Sort() {
  sortItems([this](int a, int b) { return CompareStrings(items_.at(a).str, items_.at(b).str); });
}

void StringList::CustomSort(const std::function<int(const StringList &, int, int)> &compare) {
  // A foreign order would break the binary search, so a sorted list silently keeps its own.
  if (sorted_)
    return;
  sortItems([&](int a, int b) { return compare(*this, a, b); });
}

void StringList::setSorted(bool value) {
  if (value == sorted_)
    return;
  // Items are ordered before the flag promises it. Equal items already present stay, whatever the
  // duplicate rule; it applies to later adds.
  if (value)
    Sort();
  sorted_ = value;
}

void StringList::setCaseSensitive(bool value) {
  if (value == caseSensitive_)
    return;
  caseSensitive_ = value;
  // The case setting changes the order of items that differ only in case, and Find needs the new
  // one.
  if (sorted_)
    Sort();
}

QStringList StringList::toQStringList() const {
  QStringList r;
  r.reserve(Count());
  for (const Item &it : items_)
    r.append(it.str);
  return r;
}
