#pragma once
// The code-template provider, a form that is never shown. It holds what the writers of Pascal
// source read: the indentation steps, which follow the configuration's [Editor] "Indent", and
// the placeholder comment of an empty method body. One instance, FObjectGenerator.
#include <QWidget>

class TFObjectGenerator : public QWidget {
  Q_OBJECT
public:
  explicit TFObjectGenerator(QWidget *parent = nullptr);
  ~TFObjectGenerator() override;

  QString Einrueck;  // one indentation step
  QString Einrueck2; // two steps
  QString LNGTODO;   // marks an empty method body

  // Indent blanks per step.
  void SetIndent(int Indent);
  // The placeholder from the language file's section "ObjectGenerator", else the German default.
  void SetLanguage();
};

extern TFObjectGenerator *FObjectGenerator;
