#pragma once
// The association dialog "Verbindungstypen": the kind of one class-diagram connection, its two
// roles and multiplicities, the relation name with its reading-direction triangles and, for a
// connection from a box to itself, the corner of the loop. One instance lives for the whole
// run; the canvas opens it to edit the selected connection or to connect the selected boxes.
#include "kivmodel/Components/TKivConnectPanel.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TRadioGroup;

class TFAssoziation : public QDialog, public kiv::IAssociationDialog {
  Q_OBJECT
public:
  // The full client size and the reading-direction marks in the relation text.
  static constexpr int FullWidth = 314, FullHeight = 495;
  static const QString MarkA, MarkB;

  explicit TFAssoziation(QWidget *AOwner = nullptr);
  ~TFAssoziation() override;

  QLabel *LSelect, *LRoleA, *LRelation, *LRoleB, *LMultiplicityA, *LMultiplicityB;
  QListWidget *LBAssociations;
  QPushButton *BOK, *BTurn, *BDelete, *BCancel;
  QPlainTextEdit *MRoleA, *MRoleB, *MMultiplicityA, *MMultiplicityB;
  QLineEdit *ERelation;
  QCheckBox *CBReadingOrderA, *CBReadingOrderB;
  TRadioGroup *RGRecursivCorner;
  // The turned state carried from the edited connection to the result.
  bool isTurned = false;

  void init(bool IsConnecting, kiv::TConnection *conn, int SelectedControls) override;
  // mrOk ("OK" or a double click in the list), mrYes ("Umdrehen"), mrNo ("Löschen") or
  // mrCancel ("Abbrechen", Escape, the window closed).
  int ShowModal() override;
  kiv::TConnectionAttributes *getConnectionAttributes() override;
  // Corners: 1 upper right, 2 upper left, 3 lower left, 4 lower right, 0 none chosen.
  int getCorner() const;
  void setCorner(int i);
  // The pictures of the list follow the GUI style.
  void ChangeStyle();
  bool DarkPictures() const { return FDark; }
  // The texts of the language file ("Association", the kinds from "UML-Popup").
  void SetLanguage();
  // The height without the corner group.
  int CompactHeight() const;

  // Runs the modal dialog in place of exec() when set; tests answer it through this.
  static std::function<int(TFAssoziation &)> Runner;

protected:
  void showEvent(QShowEvent *event) override;
  void reject() override;

private:
  void CBReadingOrderAClick();
  void CBReadingOrderBClick();
  void SetHeight(int h);
  bool FDark = false;
};

// The single instance, made at start-up; none in a run without a main window.
extern TFAssoziation *FAssoziation;
