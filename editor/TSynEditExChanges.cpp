// The reports of the text's changes, given by the editor control itself while no assistive
// technology listens (see TSynEdit in TSynEditEx.h).
//
// The control announces every insertion and deletion before it makes it (SC_MOD_BEFOREINSERT,
// SC_MOD_BEFOREDELETE, one per step of an undo or redo), and the report after it is what costs.
// Those reports are kept out of its modification-event mask; an announced change is reported
// here once its text stands changed and before anything the control does after its own report:
// its next notification of any kind (the listeners here hear every one first) and the end of
// every message, event or text-changing call made through this class.
#include "editor/TSynEditEx.h"

#include <QAccessible>
#include <QMetaMethod>
#include <iterator>
#include <utility>

namespace {

using Sci = QsciScintillaBase;

// Every flag of a report after an insertion or deletion: the mask passes a notification that
// shares one flag with it, and every other notification carries a kind of its own.
constexpr unsigned long ReportsAfter = Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT | Sci::SC_PERFORMED_USER |
                                       Sci::SC_PERFORMED_UNDO | Sci::SC_PERFORMED_REDO | Sci::SC_MULTISTEPUNDOREDO |
                                       Sci::SC_LASTSTEPINUNDOREDO | Sci::SC_MULTILINEUNDOREDO | Sci::SC_STARTACTION;
constexpr int Performed = Sci::SC_PERFORMED_USER | Sci::SC_PERFORMED_UNDO | Sci::SC_PERFORMED_REDO;
constexpr int Steps = Sci::SC_PERFORMED_UNDO | Sci::SC_PERFORMED_REDO;

// The control's own listeners of its notifications, as it connects them when it is made.
struct TOwnListener {
  const char *Signal, *Receiver;
};
const TOwnListener OwnListeners[] = {
    {SIGNAL(SCN_MODIFYATTEMPTRO()), SIGNAL(modificationAttempted())},
    {SIGNAL(SCN_MODIFIED(int, int, const char *, int, int, int, int, int, int, int)),
     SLOT(handleModified(int, int, const char *, int, int, int, int, int, int, int))},
    {SIGNAL(SCN_CALLTIPCLICK(int)), SLOT(handleCallTipClick(int))},
    {SIGNAL(SCN_CHARADDED(int)), SLOT(handleCharAdded(int))},
    {SIGNAL(SCN_INDICATORCLICK(int, int)), SLOT(handleIndicatorClick(int, int))},
    {SIGNAL(SCN_INDICATORRELEASE(int, int)), SLOT(handleIndicatorRelease(int, int))},
    {SIGNAL(SCN_MARGINCLICK(int, int, int)), SLOT(handleMarginClick(int, int, int))},
    {SIGNAL(SCN_MARGINRIGHTCLICK(int, int, int)), SLOT(handleMarginRightClick(int, int, int))},
    {SIGNAL(SCN_SAVEPOINTREACHED()), SLOT(handleSavePointReached())},
    {SIGNAL(SCN_SAVEPOINTLEFT()), SLOT(handleSavePointLeft())},
    {SIGNAL(SCN_UPDATEUI(int)), SLOT(handleUpdateUI(int))},
    {SIGNAL(QSCN_SELCHANGED(bool)), SLOT(handleSelectionChanged(bool))},
    {SIGNAL(SCN_AUTOCSELECTION(const char *, int)), SLOT(handleAutoCompletionSelection())},
    {SIGNAL(SCN_USERLISTSELECTION(const char *, int)), SLOT(handleUserListSelection(const char *, int))},
};

} // namespace

bool (*TSynEdit::AccessibilityActive)() = &QAccessible::isActive;

// The listeners here go before the control's own: those are taken off, and connected again after
// them. Where the control has others than these, it keeps reporting by itself.
void TSynEdit::ListenFirst() {
  int off = 0;
  while (off < int(std::size(OwnListeners)) &&
         disconnect(this, OwnListeners[off].Signal, this, OwnListeners[off].Receiver))
    ++off;
  const QMetaObject &base = QsciScintillaBase::staticMetaObject;
  bool alone = off == int(std::size(OwnListeners));
  for (int i = base.methodOffset(); alone && i < base.methodCount(); ++i)
    alone = base.method(i).methodType() != QMetaMethod::Signal || !isSignalConnected(base.method(i));
  if (alone) {
    const QMetaMethod modified = QMetaMethod::fromSignal(&QsciScintillaBase::SCN_MODIFIED);
    const QMetaMethod left = QMetaMethod::fromSignal(&QsciScintillaBase::SCN_SAVEPOINTLEFT);
    const QMetaMethod change = QMetaMethod::fromSignal(&QsciScintillaBase::SCEN_CHANGE);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length, int, int, int, int, int, int) {
              Heard(position, type, length);
            });
    // An insertion or deletion that leaves the savepoint says so before its own report, which
    // comes after the control's listeners of that.
    connect(this, &QsciScintillaBase::SCN_SAVEPOINTLEFT, this, [this] {
      holding_ = change_.Announced && (change_.Type & SC_PERFORMED_USER);
      if (!holding_)
        DeliverIfMade();
    });
    // Between two steps of an undo or redo the control first says SCEN_CHANGE of the next one.
    connect(this, &QsciScintillaBase::SCEN_CHANGE, this, [this] {
      if (change_.Announced && (change_.Type & stepKind_))
        Deliver(true);
      else
        DeliverIfMade();
    });
    const QMetaMethod deliver = staticMetaObject.method(staticMetaObject.indexOfMethod("DeliverReport()"));
    for (int i = base.methodOffset(); i < base.methodCount(); ++i) {
      const QMetaMethod m = base.method(i);
      if (m.methodType() == QMetaMethod::Signal && m != modified && m != left && m != change)
        connect(this, m, this, deliver);
    }
  }
  for (int i = 0; i < off; ++i)
    connect(this, OwnListeners[i].Signal, this, OwnListeners[i].Receiver);
  if (alone)
    ReleaseLast();
}

// The change that left the savepoint is reported after every listener of that, also those
// connected later.
void TSynEdit::ReleaseLast() {
  disconnect(release_);
  release_ = connect(this, &QsciScintillaBase::SCN_SAVEPOINTLEFT, this, [this] {
    if (holding_) {
      holding_ = false;
      DeliverIfMade();
    }
  });
}

void TSynEdit::connectNotify(const QMetaMethod &signal) {
  QsciScintilla::connectNotify(signal);
  static const QMetaMethod left = QMetaMethod::fromSignal(&QsciScintillaBase::SCN_SAVEPOINTLEFT);
  static bool again = false;
  if (release_ && signal == left && !again) {
    again = true;
    ReleaseLast();
    again = false;
  }
}

void TSynEdit::DeliverReport() { DeliverChange(); }

void TSynEdit::Heard(int position, int type, int length) {
  if (!(type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE))) {
    const bool styling = type & (SC_MOD_CHANGESTYLE | SC_MOD_CHANGEFOLD | SC_MOD_CHANGELINESTATE);
    const bool was = std::exchange(whileStyling_, whileStyling_ || styling);
    DeliverIfMade();
    whileStyling_ = was;
    return;
  }
  const int performed = type & Performed;
  const bool step = performed & Steps;
  if (change_.Announced)
    Deliver(step && (change_.Type & performed));
  if (step && stepKind_ == performed) {
    manySteps_ = true;
  } else if (step) {
    stepKind_ = performed;
    manySteps_ = stepLines_ = false;
  }
  const unsigned long mask =
      AccessibilityActive() ? static_cast<unsigned long>(SC_MODEVENTMASKALL) : SC_MODEVENTMASKALL & ~ReportsAfter;
  if (mask != eventMask_) {
    QsciScintillaBase::SendScintilla(SCI_SETMODEVENTMASK, mask);
    eventMask_ = mask;
  }
  if (mask == SC_MODEVENTMASKALL) {
    stepKind_ = 0;
    return;
  }
  const bool insertion = type & SC_MOD_BEFOREINSERT;
  const long textLength = QsciScintillaBase::SendScintilla(SCI_GETLENGTH);
  change_.Announced = true;
  change_.Type = (insertion ? SC_MOD_INSERTTEXT : SC_MOD_DELETETEXT) | performed;
  change_.Position = position;
  change_.Length = length;
  change_.LengthAfter = insertion ? textLength + length : textLength - length;
  change_.LinesBefore = QsciScintillaBase::SendScintilla(SCI_GETLINECOUNT);
  // A deletion's text is reported where the undo history keeps it: always in an undo or redo.
  change_.HasText = !insertion && (step || QsciScintillaBase::SendScintilla(SCI_GETUNDOCOLLECTION));
  if (change_.HasText) {
    change_.Deleted.resize(length + 1);
    QsciScintillaBase::SendScintilla(SCI_GETTEXTRANGE, long(position), long(position) + length, change_.Deleted.data());
    change_.Deleted.resize(length);
  }
}

void TSynEdit::DeliverIfMade() {
  if (change_.Announced && !holding_ && QsciScintillaBase::SendScintilla(SCI_GETLENGTH) == change_.LengthAfter)
    Deliver(false);
}

void TSynEdit::Deliver(bool continuing) {
  const TChange c = std::move(change_);
  change_ = TChange();
  holding_ = false;
  int type = c.Type;
  const int linesAdded = int(QsciScintillaBase::SendScintilla(SCI_GETLINECOUNT) - c.LinesBefore);
  if (type & Steps) {
    stepLines_ = stepLines_ || linesAdded != 0;
    if (continuing || manySteps_)
      type |= SC_MULTISTEPUNDOREDO;
    if (!continuing) {
      type |= stepLines_ ? SC_LASTSTEPINUNDOREDO | SC_MULTILINEUNDOREDO : SC_LASTSTEPINUNDOREDO;
      stepKind_ = 0;
    }
  }
  QByteArray inserted;
  if (type & SC_MOD_INSERTTEXT) {
    inserted.resize(c.Length + 1);
    QsciScintillaBase::SendScintilla(SCI_GETTEXTRANGE, c.Position, c.Position + c.Length, inserted.data());
  }
  const char *text = (type & SC_MOD_INSERTTEXT) ? inserted.constData() : c.HasText ? c.Deleted.constData() : nullptr;
  if (QsciScintillaBase::SendScintilla(SCI_GETCOMMANDEVENTS))
    emit SCEN_CHANGE();
  emit SCN_MODIFIED(int(c.Position), type, text, int(c.Length), linesAdded, 0, 0, 0, 0, 0);
}

bool TSynEdit::event(QEvent *e) {
  DeliverChange();
  const bool result = QsciScintilla::event(e);
  DeliverChange();
  return result;
}

bool TSynEdit::viewportEvent(QEvent *e) {
  DeliverChange();
  const bool result = QsciScintilla::viewportEvent(e);
  DeliverChange();
  return result;
}

// ---------------------------------------------------------------- the calls that change the text

// Each reports the changes it made before it returns.
#define VEL_REPORTED(call, params, args)                                                                               \
  void TSynEdit::call params {                                                                                         \
    QsciScintilla::call args;                                                                                          \
    DeliverChange();                                                                                                   \
  }
VEL_REPORTED(append, (const QString &text), (text))
VEL_REPORTED(clear, (), ())
VEL_REPORTED(cut, (), ())
VEL_REPORTED(insert, (const QString &text), (text))
VEL_REPORTED(insertAt, (const QString &text, int line, int index), (text, line, index))
VEL_REPORTED(paste, (), ())
VEL_REPORTED(redo, (), ())
VEL_REPORTED(removeSelectedText, (), ())
VEL_REPORTED(replaceSelectedText, (const QString &text), (text))
VEL_REPORTED(setText, (const QString &text), (text))
VEL_REPORTED(undo, (), ())
VEL_REPORTED(replace, (const QString &replaceStr), (replaceStr))
VEL_REPORTED(indent, (int line), (line))
VEL_REPORTED(unindent, (int line), (line))
VEL_REPORTED(setIndentation, (int line, int indentation), (line, indentation))
#undef VEL_REPORTED
