#pragma once
// Small helpers shared by the editor tests.
#include <QByteArray>
#include <initializer_list>

// The bytes of a list of byte values.
inline QByteArray Bytes(std::initializer_list<int> list) {
  QByteArray b;
  for (int v : list)
    b.append(char(v));
  return b;
}
