#pragma once
// The program's version as its texts show it, and its build date.
#include <QDate>

inline constexpr const char *VelmoraVersion = "1.02";
inline QDate VelmoraBuildDate() { return QDate(2020, 12, 20); }
