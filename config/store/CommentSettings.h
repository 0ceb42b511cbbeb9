#pragma once
// The generated comments' author and method comment, section "Comment"; the catalogue rows stand
// beside the struct (CommentSettings.cpp).
#include <QList>
#include <QString>

struct TSettingDescriptor;

struct TCommentSettings {
  QString JavaAutor;     // none
  QString MethodComment; // none; stored with ";" for its line breaks
};

// The catalogue rows of the section, in the order of the read.
QList<TSettingDescriptor> CommentSettingRows();
