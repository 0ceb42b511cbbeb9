#include "editor/TFObjectGenerator.h"

#include "config/TFKonfiguration.h"
#include "config/store/Settings.h"
#include "config/store/TSettingsFields.h"

TFObjectGenerator *FObjectGenerator = nullptr;

TFObjectGenerator::TFObjectGenerator(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FObjectGenerator"));
  FObjectGenerator = this;
  SetIndent(ProgramSettings().Fields().Indent);
  if (FKonfiguration) {
    // Every read of the settings hands the indentation on.
    auto previous = FKonfiguration->Hooks.IndentChanged;
    FKonfiguration->Hooks.IndentChanged = [previous](int indent) {
      if (previous)
        previous(indent);
      if (FObjectGenerator)
        FObjectGenerator->SetIndent(indent);
    };
  }
  SetLanguage();
}

TFObjectGenerator::~TFObjectGenerator() {
  if (FObjectGenerator == this)
    FObjectGenerator = nullptr;
}

void TFObjectGenerator::SetIndent(int Indent) {
  Einrueck = QString(qMax(0, Indent), u' ');
  Einrueck2 = Einrueck + Einrueck;
}

void TFObjectGenerator::SetLanguage() {
  LNGTODO = QStringLiteral("// TODO hier Quelltext einfügen");
  if (!FKonfiguration)
    return;
  FKonfiguration->SetLanguageInForm(QStringLiteral("ObjectGenerator"), this);
  const QString value = FKonfiguration->LNGSprache.Values(QStringLiteral("LNGTODO"));
  if (!value.isEmpty())
    LNGTODO = value;
}
