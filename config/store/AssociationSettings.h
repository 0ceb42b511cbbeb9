#pragma once
// The file associations beyond the program's own, section "Associations"; the catalogue row
// stands beside the struct (AssociationSettings.cpp).
#include <QList>
#include <QString>

struct TSettingDescriptor;

struct TAssociationSettings {
  QString AdditionalAssociations; // none
};

// The catalogue rows of the section, in the order of the read.
QList<TSettingDescriptor> AssociationSettingRows();
