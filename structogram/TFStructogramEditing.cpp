// Editing a structogram in place: the text field over an element, keys, the popup menu and the Pascal program written
// from the diagram.
#include "structogram/TFStructogram.h"

#include "document/IDocumentHost.h"
#include "document/TDocumentKinds.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "platform/StringList.h"
#include "config/store/EditorSettings.h"
#include "config/store/Settings.h"
#include "platform/wmf/WmfDevice.h"
#include "structogram/StructogramConfig.h"
#include "structogram/TFStructogramHelpers.h"
#include "structogram/ElementPlaces.h"
#include "structogram/core/TGeneratePascal.h"
#include "structogram/core/TStrElement.h"
#include "structogram/core/TStrStream.h"
#include "structogram/core/TStructogramSettings.h"
#include "util/Paths.h"
#include "util/SourceFile.h"
#include "util/Text.h"

#include <QAction>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

using namespace ElementPlaces;
using namespace StructogramWindow;

namespace {

// The text field breaks lines with a bare LF while the elements keep CRLF, so text passes through
// this pair on its way in and out. "a\r\nb" goes in as "a\nb" and comes back unchanged.
QString ToMemo(QString s) { return s.replace(QLatin1String("\r\n"), QLatin1String("\n")); }
QString FromMemo(QString s) { return s.replace(QLatin1Char('\n'), QLatin1String("\r\n")); }

} // namespace

// ---------------------------------------------------------------- in-place editing and keys

bool TFStructogram::Editing() const { return !EditMemo->isHidden(); }

// Puts the element's text plus what was typed into the field only; E->text stays as it was until
// CloseEdit(true) takes the field over. An edit that is already open is not closed here,
// EditMemoElement is simply replaced, so a caller has to check Editing() or call CloseEdit first.
void TFStructogram::DoEdit(TStrElement *E, const QString &typed) {
  if (!E || ReadOnly)
    return;
  TListImage *P = ImageOf(E->list);
  if (!P)
    return;
  EditMemoElement = E;
  {
    // Filling the field is not typing: while its signals are blocked, nothing connected to it
    // hears of the new text.
    const QSignalBlocker block(EditMemo);
    EditMemo->setPlainText(ToMemo(E->text + typed));
  }
  EditMemo->setFont(E->list->Font());
  const QString text = E->text + typed;
  const TRect &r = E->rct;
  // The element's own rectangle is the starting point, in the picture's coordinates; the kinds
  // below move or widen it to where their text stands.
  int left = r.Left, top = r.Top, width = r.Width() + 1;
  switch (E->Kind) {
  case kIf:
    left = E->textPos.x() - 5;
    // Five pixels of margin on both sides: text at x 80 that is 60 wide gives a field from 75 to
    // 145.
    width = E->list->getWidthOfLines(text) + 10;
    break;
  case kSwitch:
    left = E->textPos.x() - 5;
    // A short text still gets a field of 100 pixels: one 40 wide would need only 50.
    width = std::max(E->list->getWidthOfLines(text) + 10, 100);
    break;
  case kSubprogram:
    left = E->textPos.x() - 5;
    break;
  case kExit:
    left = E->textPos.x() - 5;
    width = EditMemo->width() - 10;
    break;
  case kRepeat:
    // The field goes below the loop's body, not at the element's top.
    top = static_cast<TStrRepeat *>(E)->do_elem->rct.Bottom;
    break;
  default:
    break;
  }
  const int lines = int(SplitCRLF(text).size());
  // The larger of text and head wins: three lines of 16 pixels need 49, so a head of 20 does not
  // count, but with one line (17) the head's 21 does.
  const int height = std::max(lines * E->list->LineHeight + 1, E->getHeadHeight() + 1);
  // The rectangle was reckoned in the picture, which scrolls inside the window, so its corner is
  // mapped to the window first.
  EditMemo->setGeometry(QRect(P->mapTo(this, QPoint(left, top)), QSize(std::max(width, 10), height)));
  setLeftBorderForEditMemo();
  EditMemo->show();
  EditMemo->raise();
  EditMemo->setFocus();
  // With the caret at the end, the next key follows the character that opened the field.
  EditMemo->moveCursor(QTextCursor::End);
  EditMemo->ensureCursorVisible();
}

void TFStructogram::setLeftBorderForEditMemo() { EditMemo->setContentsMargins(4, 0, 0, 0); }

// The field only grows during an edit: at 70 by 17 with a need of 90 by 33 it becomes 90 by 33,
// and deleting text again does not shrink it.
void TFStructogram::EditMemoChange() {
  const TStrList *first = getList();
  if (!first || !Editing())
    return;
  const QSize need = first->getWidthHeigthOfText(FromMemo(EditMemo->toPlainText()));
  if (EditMemo->height() < need.height() || EditMemo->width() < need.width())
    EditMemo->resize(std::max(EditMemo->width(), need.width()), std::max(EditMemo->height(), need.height()));
  // Typing may have scrolled the text before the field grew; this brings the first line back into
  // view.
  EditMemo->verticalScrollBar()->setValue(0);
  setLeftBorderForEditMemo();
}

// Ends an edit, and does nothing when none is open, so commands can call it first to get typed
// text into the diagram. With takeOver false the typed text is dropped. Taking over marks the
// document modified even when the text is the same.
void TFStructogram::CloseEdit(bool takeOver) {
  if (!Editing())
    return;
  TStrList *list = EditMemoElement ? EditMemoElement->list : nullptr;
  if (takeOver && EditMemoElement) {
    EditMemoElement->text = FromMemo(EditMemo->toPlainText());
    SetModified(true);
  }
  // The new text must be in the element by now, since this lays the diagram out again. Editing()
  // still answers true during this call and the next.
  Repaint(list, true);
  UpdateState();
  EditMemo->hide();
  EditMemoElement = nullptr;
}

void TFStructogram::keyPressEvent(QKeyEvent *event) {
  if (Editing() || !curElement) {
    TFFormular::keyPressEvent(event);
    return;
  }
  // Backspace opens the field with the text as it is; this first press deletes nothing.
  if (event->key() == Qt::Key_Backspace) {
    DoEdit(curElement, QString());
    return;
  }
  const QString text = event->text();
  // Keys with Ctrl or Alt, and those without a printable character such as Return, go on to the
  // base class.
  if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    DoEdit(curElement, text);
    return;
  }
  TFFormular::keyPressEvent(event);
}

void TFStructogram::keyReleaseEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_F2 && curElement && !Editing())
    DoEdit(curElement, QString());
  TFFormular::keyReleaseEvent(event);
}

// ---------------------------------------------------------------- popup menu

void TFStructogram::StructoPopupMenuPopup() {
  // The menu takes the release of the press that opened it.
  ForgetPress();
  // Taking over the text can change the layout, so it comes before the search for the element
  // under the mouse.
  CloseEdit(true);
  MIAddCase->setVisible(false);
  MIDeleteCase->setVisible(false);
  MISwitchWithCaseLine->setVisible(false);
  const QString type = StructogramConfig::StructoDatatype();
  // A menu text may carry an & for its shortcut letter, which the stored type does not have.
  for (QAction *a : MIDatatype->actions())
    a->setChecked(QString(a->text()).remove(u'&') == type);
  if (!curList)
    return;
  TStrElement *E = ElementAt(curList, MousePos.x(), MousePos.y());
  TStrElement *S = EnclosingElement(E);
  // A click on a switch or on an element directly enclosed by one selects the switch, because the
  // case commands work on curElement.
  TStrElement *sw = E && E->Kind == kSwitch ? E : S && S->Kind == kSwitch ? S : nullptr;
  if (sw) {
    curElement = sw;
    MIAddCase->setVisible(true);
    MISwitchWithCaseLine->setVisible(true);
    // Two entries, one case and the default, are the least a switch keeps.
    MIDeleteCase->setVisible(static_cast<TStrSwitch *>(sw)->case_elems.size() > 2);
  } else {
    curElement = E;
  }
}

void TFStructogram::MIDeleteClick() {
  TStrElement *E = curElement;
  if (!E || E->Kind == kListHead || IsCaseLabel(E))
    return;
  curList = E->list;
  // A title, or the first element of a loose diagram, stands for its whole diagram.
  if (IsDiagram(E) || (E->prev && E->prev->Kind == kList)) {
    FreeDiagram(ImageOf(curList));
    curList = nullptr;
  } else {
    TStrList *list = E->list;
    // Cleared before the element is deleted, so that it does not point to freed memory during the
    // repaint.
    curElement = nullptr;
    list->deleteElem(E);
    Repaint(list, true);
  }
  SetModified(true);
  UpdateState();
}

// Copies the whole diagram that holds the element, as a new loose diagram. The font is set before
// ResizeAll, which needs it for the sizes, and the shift by 30 pixels keeps the original visible.
void TFStructogram::MICopyClick() {
  if (!curElement)
    return;
  TStrList *source = curElement->list;
  TStrList *copy = TStructogramDocument::CopyOf(*source);
  copy->setFont(Doc.Font);
  copy->ResizeAll();
  copy->ImagePos = source->ImagePos + QPoint(30, 30);
  AddDiagram(copy);
  SetModified(true);
  UpdateState();
}

void TFStructogram::MISwitchWithCaseLineClick() {
  if (ReadOnly)
    return;
  for (TStrList *d : Doc.Diagrams) {
    // Each diagram flips its own setting, so diagrams that differed before still differ.
    d->SwitchWithCaseLine = !d->SwitchWithCaseLine;
    Repaint(d, false);
  }
  UpdateState();
}

void TFStructogram::MIAddCaseClick() {
  CloseEdit(true);
  if (!curList || !curElement || curElement->Kind != kSwitch)
    return;
  auto *sw = static_cast<TStrSwitch *>(curElement);
  const qsizetype n = sw->case_elems.size();
  sw->AddCase(true);
  // The default case stays last.
  if (n >= 1)
    sw->case_elems.swapItemsAt(n - 1, n);
  Repaint(curList, true);
  SetModified(true);
  UpdateState();
}

void TFStructogram::MIDeleteCaseClick() {
  CloseEdit(true);
  if (!curList || !curElement || curElement->Kind != kSwitch)
    return;
  auto *sw = static_cast<TStrSwitch *>(curElement);
  if (sw->case_elems.size() <= 2)
    return;
  // The cases run from left to right, so the first whose right edge reaches the mouse is the one
  // clicked: with edges at 100, 180 and 260, x = 150 deletes the second. The loop ends there, as
  // the list has changed.
  for (qsizetype i = 0; i < sw->case_elems.size(); ++i)
    if (sw->case_elems[i]->rct.Right >= MousePos.x()) {
      delete sw->case_elems.takeAt(i);
      Repaint(curList, true);
      SetModified(true);
      UpdateState();
      return;
    }
}

void TFStructogram::MIGenerateMethodClick() {
  CloseEdit(true);
  // The choice is stored in the configuration, not passed on, so the tool bar's button later works
  // with the last one made.
  StructogramConfig::SetGeneratePascalAsProgram(0);
  BBGeneratePascalClick();
}

void TFStructogram::MIGenerateProgramClick() {
  CloseEdit(true);
  StructogramConfig::SetGeneratePascalAsProgram(1);
  BBGeneratePascalClick();
}

void TFStructogram::MISetDatatype(QAction *item) {
  StructogramConfig::SetStructoDatatype(QString(item->text()).remove(u'&'));
}

void TFStructogram::MIFontClick() { DocumentHost()->RunCommand(TCommand::Font); }

void TFStructogram::MIConfigurationClick() { StructogramConfig::ShowConfiguration(); }

// Writes the algorithm as Pascal beside the structogram and shows it in an editor. Files and
// windows stay untouched until the text is generated without unknown words and a path is settled.
void TFStructogram::BBGeneratePascalClick() {
  if (StructogramConfig::LockedStructogram())
    return;
  CloseEdit(true);
  const TStrAlgorithm *A = getAlgorithm();
  if (!A)
    return;
  StructogramConfig::Sync();
  IDocumentHost *host = DocumentHost();
  QString path = WithoutExtension(Pathname) + QStringLiteral(".pas");
  TGeneratePascal generator;
  const QStringList P = generator.PascalProgram(*A, path);
  DataType = generator.DataType;
  Variables = generator.Variables;
  if (!generator.Unknown.isEmpty()) {
    // Words read in no language would make Pascal that does not compile: none is written.
    ErrorMsg(QString(StructogramSettings().LNGUnknownWords)
                 .replace(QLatin1String("%s"), u'"' + generator.Unknown.join(QStringLiteral("\", \"")) + u'"'));
    return;
  }
  // A name also counts as taken when an editor window holds it without a file on disk.
  const auto taken = [host](const QString &p) {
    return GibTDIFensterTyp(*host, p, QStringLiteral("%E%")) || QFileInfo::exists(p);
  };
  // If Sort.pas is taken and the algorithm is called Max, Max.pas in the same folder is tried; the
  // user is asked only if that is taken too, or if the algorithm has no name.
  if (taken(path) && !A->getAlgorithmName().isEmpty())
    path = WithTrailingDelimiter(QFileInfo(Pathname).absolutePath()) + A->getAlgorithmName() + QStringLiteral(".pas");
  if (taken(path)) {
    // Yes writes over it, No under a new default name; Cancel writes and opens nothing.
    const int answer = MessageDlg(StructogramConfig::LNGFileAlreadyExists().replace(QLatin1String("%s"), path),
                                  TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel);
    if (answer == mrNo)
      path = host->getFilename(QStringLiteral(".pas"));
    else if (answer != mrYes)
      return;
  }
  if (path.isEmpty())
    return;
  for (const QString &m : generator.Messages)
    host->StatusMessage(m, 0);
  try {
    // a new source file as the editor makes one: its encoding and this platform's line break
    const QString text = SourceFile::ConvertLineBreaks(TGeneratePascal::FileText(P), SourceFile::LF);
    QString encoding = EditorSettings().DefaultEncodingName();
    // Characters the default encoding cannot hold would be lost, so such a text is written as
    // UTF-8.
    if (!SourceFile::CanEncode(text, encoding))
      encoding = QStringLiteral("UTF-8");
    SourceFile::WriteFile(path, SourceFile::Encode(text, encoding), false);
  } catch (const Exception &e) {
    ErrorMsg(e.Message);
    return;
  }
  // An editor that holds the file shows what was written over it.
  if (TFFormular *open = GibTDIFensterTyp(*host, path, QStringLiteral("%E%"))) {
    open->TakeWrittenFile();
    open->OpenWindow();
    host->RearrangeFileHistory(path);
  } else if (host->OpenFile(path)) {
    host->RearrangeFileHistory(path);
  }
}
