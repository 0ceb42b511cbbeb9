#pragma once
// The code-template provider, a form that is never shown. It holds what the writers of Pascal
// source read: the indentation steps, which follow the configuration's [Editor] "Indent", and
// the placeholder comment of an empty method body; it builds the control-structure templates
// after every read of the settings, reads template files with their macros and fills new class
// files. One instance, FObjectGenerator.
#include <QWidget>

class TFEditForm;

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
  // Rebuilds the configuration's control-structure templates from the built-in lines and the
  // override file ([Templates] "Controlstructures"); a read error goes to an error box.
  void MakeControlStructureTemplates();
  // The text of template file Number (1 to 12) with its macros, FName for the name macro; empty
  // when the number is out of range or the file does not exist.
  QString GetTemplate(const QString &FName, int Number);
  // Fills the editor of a new, empty class file from the class template or the built-in unit,
  // saves and parses it; it starts unmodified, without undo steps.
  void SBNewClass(TFEditForm *EditForm);
};

extern TFObjectGenerator *FObjectGenerator;
