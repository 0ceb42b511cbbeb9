#pragma once
// The bytes of small file contents, written as lists of byte values in tests.
#include <QByteArray>
#include <initializer_list>

// The bytes of a list of byte values.
inline QByteArray Bytes(std::initializer_list<int> list) {
  QByteArray b;
  for (int v : list)
    b.append(char(v));
  return b;
}
