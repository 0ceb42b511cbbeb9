#pragma once
// The message dialog: the kind of a message and its text, or turning and deleting it. One
// instance for the whole program, FConnectForm, made at start-up.
#include <QDialog>
#include <QStringList>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
namespace sequence {
struct TMessage;
enum class TArrowStyle;
} // namespace sequence

class TFConnectForm : public QDialog {
  Q_OBJECT
public:
  // Results besides Accepted (1) and Rejected (0, "Abbrechen").
  static constexpr int mrTurn = 6, mrDelete = 7;

  explicit TFConnectForm(QWidget *parent = nullptr);

  QLabel *LSelect, *LMessage;
  QListWidget *LBConnections;
  QPushButton *BOK, *BTurn, *BDelete, *BCancel;
  QLineEdit *ERelation;
  QString LNGClose = QStringLiteral("schliessen");

  // Prepares the dialog for a message, or for a new one (none): a self message offers neither
  // creation nor close.
  void init(bool IsConnecting, const sequence::TMessage *message, int selectedLifeLines);
  // The chosen kind and text; a close message without text takes the configured close text.
  void getConnectionAttributes(sequence::TArrowStyle &kind, QString &text);
  // Shows the dialog modally near the mouse; the result as above.
  int Run();
  void ChangeStyle();
  void SetLanguage();

  // Where the dialog opens: 25 pixels below and right of the mouse, but 25 pixels inside the
  // main window's extent.
  static QPoint Placement(QPoint mouse, QSize dialog, QSize bounds);
  // The screen point the dialog opens beside instead of the mouse (the message it edits);
  // cleared after each run.
  QPoint Anchor;

  // Stands in for the modal run in tests; unset: the dialog runs.
  static std::function<int(TFConnectForm &)> RunHook;

protected:
  void showEvent(QShowEvent *event) override;

private:
  QStringList SL; // the five captions as made
  bool dark_ = false;
};

// The program's instance; made when first asked for when the start-up did not make it.
TFConnectForm *ConnectForm();
extern TFConnectForm *FConnectForm;
