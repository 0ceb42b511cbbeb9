/*
 * Parses Pascal text into a model and looks up what came of it. ParseText fills the model, Find
 * then fetches a classifier from the unit package named Default, and Feature searches the features
 * of that classifier.
 */
#pragma once
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "kivmodel/Model/TUnitPackage.h"
#include "parsers/TDelphiParser.h"
#include "parsers/TFileProvider.h"

// Parses text as the file /src/u.pas into the model.
inline void ParseText(TObjectModel &model, const QString &text, const QString &file = QStringLiteral("/src/u.pas"),
                      TDelphiParser *parser = nullptr) {
  TDelphiParser own;
  TDelphiParser &p = parser ? *parser : own;
  p.ParseStreamWithDefines(TFileProvider::TextStream(TFileProvider::WithCRLF(text)), model.ModelRoot(), &model, nullptr,
                           file);
}

inline TUnitPackage *DefaultUnit(TObjectModel &model) {
  return model.ModelRoot()->FindUnitPackage(QStringLiteral("Default"));
}

// A classifier that is not a T gives null, just as a missing Default unit does.
template <class T = TClass> T *Find(TObjectModel &model, const QString &name) {
  TUnitPackage *u = DefaultUnit(model);
  return u ? dynamic_cast<T *>(u->FindClassifier(name, nullptr, true)) : nullptr;
}

// A feature of the right name but another type is passed over and the search goes on.
template <class T> T *Feature(TClassifier *c, const QString &name) {
  for (TModelEntity *f : c->Features())
    if (f->Name() == name)
      if (auto *t = dynamic_cast<T *>(f))
        return t;
  return nullptr;
}
