#pragma once
// The exceptions' log file, section "Logfiles"; the catalogue row stands beside the struct
// (LogfileSettings.cpp). Its default depends on the installation, so the store's ReadLogfile
// reads it.
#include <QList>
#include <QString>

struct TSettingDescriptor;

struct TLogfileSettings {
  QString LogfileExceptions;             // absolute
  QString LogfileExceptionsWithUsername; // as stored
  bool LogfileExceptionsOK = false;
};

// The catalogue rows of the section, in the order of the read.
QList<TSettingDescriptor> LogfileSettingRows();
