#pragma once
// The class library's string list: case-insensitive by default, name=value pairs, an optional
// sorted mode with duplicate handling, an untyped object beside each string, and the text and
// comma-text forms used in settings and files.
#include <QString>
#include <QStringList>
#include <QList>
#include <functional>

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class StringList {
public:
  StringList() = default;
  explicit StringList(const QStringList &items);
  StringList(std::initializer_list<QString> items);

  int Count() const { return static_cast<int>(items_.size()); }
  bool isEmpty() const { return items_.isEmpty(); }

  QString Strings(int index) const; // raises on a bad index
  QString operator[](int index) const { return Strings(index); }
  void setStrings(int index, const QString &s); // not allowed on a sorted list
  void *Objects(int index) const;
  template <class T> T *ObjectAs(int index) const { return static_cast<T *>(Objects(index)); }
  void setObjects(int index, void *obj);

  int Add(const QString &s); // sorted: inserts in order, honours Duplicates
  int AddObject(const QString &s, void *obj);
  void Insert(int index, const QString &s); // not allowed on a sorted list
  void InsertObject(int index, const QString &s, void *obj);
  void Delete(int index);
  void Clear();
  void Exchange(int i, int j);
  void Move(int from, int to);
  void Assign(const StringList &other); // strings and objects
  void AddStrings(const StringList &other);
  void AddStrings(const QStringList &other);

  int IndexOf(const QString &s) const; // uses the binary search on a sorted list
  int IndexOfName(const QString &name) const;
  int IndexOfObject(const void *obj) const;
  bool Find(const QString &s, int &index) const; // binary search; index = insert position when absent
  bool Contains(const QString &s) const { return IndexOf(s) >= 0; }

  // name=value pairs
  QString Names(int index) const;                            // empty when the item has no separator
  QString Values(const QString &name) const;                 // empty when absent
  void setValues(const QString &name, const QString &value); // an empty value deletes the item
  QString ValueFromIndex(int index) const;
  void setValueFromIndex(int index, const QString &value);
  QChar NameValueSeparator = QLatin1Char('=');

  // Every item followed by CR LF; setText splits at CR LF, LF or CR.
  QString Text() const;
  void setText(const QString &text);

  // Comma text: items separated by the delimiter, quoted when they hold a blank, a control
  // character, the delimiter or the quote (quotes doubled).
  QString CommaText() const;
  void setCommaText(const QString &text);
  QString DelimitedText() const;
  void setDelimitedText(const QString &text);
  QChar Delimiter = QLatin1Char(',');
  QChar QuoteChar = QLatin1Char('"');
  bool StrictDelimiter = false;

  bool Sorted() const { return sorted_; }
  void setSorted(bool value);
  bool CaseSensitive() const { return caseSensitive_; }
  void setCaseSensitive(bool value);
  TDuplicates Duplicates() const { return duplicates_; }
  void setDuplicates(TDuplicates value) { duplicates_ = value; }

  void Sort();
  void CustomSort(const std::function<int(const StringList &, int, int)> &compare);

  // The list's own comparison: without case unless CaseSensitive; with case, lower case sorts
  // before upper case of the same letter, as the system's string comparison does.
  int CompareStrings(const QString &a, const QString &b) const;

  QStringList toQStringList() const;
  const QString &at(int index) const { return items_.at(index).str; }

  struct Item {
    QString str;
    void *obj = nullptr;
  };
  // iteration over the strings
  struct const_iterator {
    QList<Item>::const_iterator it;
    const QString &operator*() const { return it->str; }
    const_iterator &operator++() {
      ++it;
      return *this;
    }
    bool operator!=(const const_iterator &o) const { return it != o.it; }
    bool operator==(const const_iterator &o) const { return it == o.it; }
  };
  const_iterator begin() const { return {items_.cbegin()}; }
  const_iterator end() const { return {items_.cend()}; }

private:
  void checkIndex(int index) const;
  void insertItem(int index, const QString &s, void *obj);
  void sortItems(const std::function<int(int, int)> &cmp);

  QList<Item> items_;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  TDuplicates duplicates_ = TDuplicates::dupIgnore;
};

// Raised for a bad index or an operation a sorted list forbids.
#include "platform/Exception.h"
class EStringListError : public Exception {
public:
  using Exception::Exception;
};
