#pragma once
// The sequence diagram window: a document of the main window that shows one ".jsd" file. It
// holds the diagram, its tool bar, the canvas in a scroll box, the two popup menus and the two
// in-place editors, reads and writes the file, lays the diagram out and records calls.
#include "document/ICallRecorder.h"
#include "document/TFFormular.h"

#include <functional>
#include <memory>

class QAction;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QScrollArea;
class QToolBar;
class TLifeLine;
class TSequencePanel;
namespace sequence {
class ITextMeasure;
class TCallRecording;
class TSequenceDiagram;
struct TMessage;
} // namespace sequence

class TFSequenceForm : public TFFormular, public ICallRecorder {
  Q_OBJECT
public:
  explicit TFSequenceForm(QWidget *AOwner = nullptr);
  ~TFSequenceForm() override;

  sequence::TSequenceDiagram *Diagram = nullptr;
  sequence::TCallRecording *Recording = nullptr;
  QWidget *PToolbar = nullptr;
  QToolBar *TBSequence = nullptr;
  QScrollArea *SequenceScrollbox = nullptr;
  TSequencePanel *SequencePanel = nullptr;
  QPlainTextEdit *EditMemo = nullptr; // a lifeline's name in place
  QLineEdit *EMessage = nullptr;      // a message's text in place
  QMenu *PopupMenuConnection = nullptr, *PopupMenuLifeLineAndSequencePanel = nullptr, *MIPopupConnectWith = nullptr;
  QAction *TBClose = nullptr, *TBLifeLine = nullptr, *TBActor = nullptr, *TBZoomOut = nullptr, *TBZoomIn = nullptr,
          *TBNewLayout = nullptr, *TBRefresh = nullptr;
  QAction *MIPopupNewLifeLine = nullptr, *MIPopupNewActor = nullptr, *MIPopupCreateObject = nullptr,
          *MIPopupDeleteLifeLine = nullptr, *MIPopupNewLayout = nullptr, *MIPopupRefresh = nullptr,
          *MIPopupAsText = nullptr, *MIPopupConfiguration = nullptr;
  QList<QAction *> MessageItems; // MISynchron ... MIConnectionDelete, tags 0 to 7

  bool ReadOnly = false; // opened from a write-protected file: nothing is written
  TLifeLine *EditMemoElement = nullptr;
  sequence::TMessage *EditConnection = nullptr;
  int PopupAtYPos = 0;
  TLifeLine *PopupAtLifeLine = nullptr;
  // Told before the window closes; set when a class diagram records into this window.
  std::function<void(TFSequenceForm *)> OnCloseNotify;

  // Names and registers an empty document.
  void New();
  // Reads the file and registers the document; false (the window closed itself) when it
  // cannot be read.
  bool Open(const QString &aPathname);
  // Reads a file into the empty diagram; false after an error box.
  bool ReadDiagram(const QString &path);
  // Clears the diagram and reads the file again (after a source editor saved it).
  void RefreshFromEditor();
  TLifeLine *AddLifeline(const QString &line);
  sequence::TMessage *AddConnection(const QString &line);
  void CalculateDiagram();
  // The diagram's extent painted into an image.
  QImage DiagramImage();
  void Print(QPrinter &printer);

  // ---- the document base's operations ----
  void FormClose(TCloseAction &aAction) override;
  void FormCloseQuery(bool &CanClose) override;
  void Save(bool MitBackup) override;
  void Print() override;
  void SetFont(const QFont &aFont) override;
  QFont GetFont() override;
  void SetFontSize(int Delta) override;
  void CopyToClipboard();
  QString getFormType() override { return QStringLiteral("%Q%"); }
  void UpdateState() override;
  void SetLanguage() override;
  void SetModified(bool aModified) override;
  void ChangeStyle() override;
  void FileSavedByOtherView() { RefreshFromEditor(); }
  // Save As proposes the diagram's own path.
  QString GetSaveAsName() override { return Pathname; }

  // ---- commands ----
  void TBLifeLineClick();
  void TBActorClick();
  void TBNewLayoutClick();
  void MIPopupRefreshClick();
  void MIPopupAsTextClick();
  void MIPopupCreateObjectClick();
  void MIPopupDeleteLifeLineClick();
  void PopupMenuLifeLineAndSequencePanelPopup();
  void ConnectLifeLines(int tag);
  void LifeLineDblClick(TLifeLine *lifeline, QPoint canvasPos);
  void EditLifeLineName(TLifeLine *lifeline);
  void EditMessage(sequence::TMessage *message);
  void EndInlineEdit(bool apply);

  // ---- call recording: each report adds one message and lays the diagram out anew ----
  void MethodEntered(const QString &method, const QString &from, const QString &to, const QString &parameter) override;
  void MethodExited(const QString &method, const QString &from, const QString &to, const QString &result) override;
  void ObjectDelete(const QString &from, const QString &to) override;
  void StartRecording(const QString &Caller, std::function<void()> Closed) override;
  void changeParameter(const QStringList &pairs);
  void changeLifeLineName(const QString &internalName, const QString &shownName);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  // The file-age check reads the file again as "Aktualisieren" does, without the save first.
  bool ReloadFromDisk() override;

private:
  void CreateToolBar();
  void CreatePopupMenus();
  void ApplyImages(bool dark);
  void WireCanvas();
  // The diagram, new or just read, in the main panel under its name, unmodified and active.
  void ShowAsOpened();
  // True when the file was read; a refused file leaves the diagram and says why.
  bool Reread(bool save);
  bool SaveDiagram(bool MitBackup);
  // The canvas's modified flag as the document's mark stands.
  void ShowMark();
  void AfterRecording();

  std::unique_ptr<sequence::ITextMeasure> measure_;
  std::unique_ptr<sequence::TSequenceDiagram> diagram_;
  std::unique_ptr<sequence::TCallRecording> recording_;
};

// Registers the sequence window as the document kind of ".jsd" files.
void RegisterSequenceKind();
// The sequence window of the file's path with ".jsd": the open one, else a new one (asking
// before an existing file is overwritten); none when the user said no.
TFSequenceForm *SequenceDiagramBeside(const QString &Pathname);
