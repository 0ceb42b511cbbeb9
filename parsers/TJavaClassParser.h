#pragma once
// Turns one class file into a classifier of the model, with attributes and operations whose types
// come from the type descriptors. Super classes and interfaces the model lacks are looked for as
// class files through the need-package handler, else made as placeholders in the unknown package.
#include "kivmodel/Model/TCodeParser.h"
#include "kivmodel/Model/TModelEntity.h"
#include "parsers/TJavaSettings.h"

class TClassifier;
class TUnitPackage;
class TOperation;

class EJavaClassParserError : public Exception {
public:
  using Exception::Exception;
};

class TJavaClassParser : public TCodeParser {
public:
  explicit TJavaClassParser(bool aWithView);
  TJavaClassParser(bool aWithView, const TJavaSettings &aSettings);
  void ParseStream(TSourceStream AStream, TAbstractPackage *AModel, TObjectModel *AOM, const QString &filename,
                   bool inner, bool withoutNeedSource) override;

  // The type name of the descriptor type at pos ("I" -> "int", "[Ljava/lang/String;" ->
  // "java.lang.String[]"), moving pos past it; empty for "V" and anything unknown.
  static QString DescriptorType(const QString &descriptor, qsizetype &pos, bool &primitive);

  TObjectModel *OM = nullptr;
  bool WithView;
  TJavaSettings Settings;

private:
  TClassifier *NeedClassifier(const QString &name, TModelEntityClass kind);
  TClassifier *TypeOf(const QString &descriptor, qsizetype &pos);
  TUnitPackage *FUnit = nullptr;
  TAbstractPackage *FRoot = nullptr;
};
