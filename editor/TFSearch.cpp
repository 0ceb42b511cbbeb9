/*
 * Copies search options into dialog controls and back, builds the search, replace and confirmation
 * dialogs, and runs them modally. A tag from 1 to 15 links a control to its option, and loading
 * and saving share the same lookup from tag to option field. A search dialog runs through Prepare,
 * exec and Confirm: stored options are loaded, the editor's state corrects some controls, and the
 * options are written only after OK. The confirmation dialog can be asked repeatedly, so Ask
 * resets its answer each time.
 */
#include "editor/TFSearch.h"

#include "config/Configured.h"
#include "config/TRadioGroup.h"
#include "editor/TSynEditEx.h"
#include "editor/core/TSearchOptions.h"
#include "util/widgets/Controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// An object without the property yields 0, which lies outside the range forEachTagged accepts, so
// untagged controls are skipped.
int tagOf(QObject *o) {
  const QVariant v = o->property("Tag");
  return v.isValid() ? v.toInt() : 0;
}

void setTag(QObject *o, int tag) { o->setProperty("Tag", tag); }

// The text goes in last, because filling an empty combo box selects its first item and would
// overwrite the edit line.
void fillCombo(QComboBox *box, const QString &text, const QString &history) {
  box->clear();
  box->addItems(TSearchOptions::HistoryList(history));
  box->setCurrentText(text);
}

QString historyOf(QComboBox *box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i)
    items << box->itemText(i);
  return TSearchOptions::HistoryText(items);
}

} // namespace

namespace {
// The controls that carry a search option, with their tag.
struct Tagged {
  int tag;
  QComboBox *combo;
  QCheckBox *check;
  QRadioButton *radio;
  TRadioGroup *group;
};

template <class F> void forEachTagged(QWidget *form, F &&f) {
  // findChildren also descends into group boxes, so nested controls are reached. The four casts
  // leave null pointers where the kind does not fit, and the handlers choose their branch by them.
  for (QObject *c : form->findChildren<QObject *>()) {
    const int tag = tagOf(c);
    if (tag >= 1 && tag <= 15)
      f(Tagged{tag, qobject_cast<QComboBox *>(c), qobject_cast<QCheckBox *>(c), qobject_cast<QRadioButton *>(c),
               qobject_cast<TRadioGroup *>(c)});
  }
}

// The Boolean option of a check box's tag (const for reading, plain for writing).
template <class O> auto flagOf(O &o, int tag) -> decltype(&o.Replace) {
  switch (tag) {
  case 3:
    return &o.Replace;
  case 4:
    return &o.CaseSensitive;
  case 5:
    return &o.WholeWords;
  case 6:
    return &o.FromCursor;
  case 7:
    return &o.SelectionOnly;
  case 8:
    return &o.RegEx;
  case 15:
    return &o.IncludeSubdirs;
  // Null makes the callers leave a check box with another tag alone.
  default:
    return nullptr;
  }
}

// The text and history of a combo box's tag.
template <class O> auto textOf(O &o, int tag) -> std::pair<decltype(&o.SearchText), decltype(&o.SearchText)> {
  switch (tag) {
  case 1:
    return {&o.SearchText, &o.SearchTextHistory};
  case 2:
    return {&o.ReplaceText, &o.ReplaceTextHistory};
  case 13:
    return {&o.Directory, &o.DirectoryHistory};
  case 14:
    return {&o.Filemask, &o.FilemaskHistory};
  default:
    return {nullptr, nullptr};
  }
}
} // namespace

void ShowFolderPath(QComboBox *box, const QString &path) {
  if (Configured::Exists())
    Configured::ShortenPath(box, path);
  else
    box->setCurrentText(path);
}

QString FolderPathOf(QComboBox *box) { return Configured::ExtendPath(box).trimmed(); }

void AddFolderToHistory(QComboBox *box) {
  if (Configured::Exists())
    Configured::ComboBoxAddEx(box);
  else
    ComboBoxAddToHistory(box);
}

void LoadToForm(const TSearchOptions &o, QWidget *form) {
  forEachTagged(form, [&](const Tagged &t) {
    if (t.combo) {
      if (auto [text, history] = textOf(o, t.tag); text) {
        fillCombo(t.combo, *text, *history);
        // fillCombo has already put the whole path into the edit line; a folder box sets it again
        // in the form meant for display.
        if (t.tag == 13)
          ShowFolderPath(t.combo, *text);
      }
    } else if (t.check) {
      if (const bool *flag = flagOf(o, t.tag))
        t.check->setChecked(*flag);
    } else if (t.group && t.tag == 9) {
      t.group->setItemIndex(o.Backwards ? 1 : 0);
    } else if (t.radio && t.tag >= 10 && t.tag <= 12) {
      // Radio tags 10 to 12 stand for GrepAction 1 to 3: with GrepAction 2, the button tagged 11
      // is checked.
      t.radio->setChecked(o.GrepAction == t.tag - 9);
    }
  });
}

// The loop does not touch options that have no control on the form. The plain search dialog has no
// folder box, for example, so the loop leaves Directory as it was.
void SaveFromForm(TSearchOptions &o, QWidget *form) {
  forEachTagged(form, [&](const Tagged &t) {
    if (t.combo) {
      if (auto [text, history] = textOf(o, t.tag); text) {
        *text = t.tag == 13 ? FolderPathOf(t.combo) : t.combo->currentText();
        *history = historyOf(t.combo);
      }
    } else if (t.check) {
      if (bool *flag = flagOf(o, t.tag))
        *flag = t.check->isChecked();
    } else if (t.group && t.tag == 9) {
      o.Backwards = t.group->ItemIndex() == 1;
    } else if (t.radio && t.tag >= 10 && t.tag <= 12 && t.radio->isChecked()) {
      // Only the checked button writes, so the unchecked ones cannot overwrite its value; tag 12
      // gives 3.
      o.GrepAction = t.tag - 9;
    }
  });
  o.Confirmed();
}

// setEditable has to come before setCompleter, since it creates the line edit together with the
// default completer that is then removed. Tag 0 sets no property, so loading and saving skip the
// box.
QComboBox *NewHistoryComboBox(QWidget *parent, const char *name, int tag) {
  auto *box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setCompleter(nullptr);
  if (tag)
    setTag(box, tag);
  return box;
}

void AddOkCancelButtons(QDialog *dialog, QBoxLayout *layout, QPushButton *&ok, QPushButton *&cancel) {
  ok = new QPushButton(QStringLiteral("OK"), dialog);
  ok->setObjectName(QStringLiteral("BOK"));
  ok->setDefault(true);
  cancel = new QPushButton(QStringLiteral("Abbrechen"), dialog);
  cancel->setObjectName(QStringLiteral("BCancel"));
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

// ---------------------------------------------------------------- TFSearch, TFReplace

TFSearch::TFSearch(QWidget *parent) : TFSearch(parent, false) {}

TFSearch::TFSearch(QWidget *parent, bool withReplace) : QDialog(parent) {
  setObjectName(withReplace ? QStringLiteral("FReplace") : QStringLiteral("FSearch"));
  setWindowTitle(withReplace ? QStringLiteral("Ersetzen") : QStringLiteral("Suchen"));
  CreateControls(withReplace);
  Configured::SetVistaFonts(this);
  // During this constructor a virtual call reaches TFSearch::Translate, not an override. The
  // replace dialog therefore calls SetLanguage in its own constructor, where its own section is
  // included.
  if (!withReplace)
    SetLanguage();
}

// The replace line is optional, so rows are counted: options and buttons land in rows 1 and 2, or
// in 2 and 3 with it. The tags given here must match the cases of flagOf and textOf, or an option
// silently stops travelling.
void TFSearch::CreateControls(bool withReplace) {
  auto *grid = new QGridLayout(this);
  LSearch = new QLabel(QStringLiteral("Suchen nach:"), this);
  LSearch->setObjectName(QStringLiteral("LSearch"));
  CBSearchText = NewHistoryComboBox(this, "CBSearchText", 1);
  LSearch->setBuddy(CBSearchText);
  grid->addWidget(LSearch, 0, 0);
  grid->addWidget(CBSearchText, 0, 1);
  int row = 1;
  if (withReplace) {
    LReplace = new QLabel(QStringLiteral("Ersetzen durch:"), this);
    LReplace->setObjectName(QStringLiteral("LReplace"));
    CBReplaceText = NewHistoryComboBox(this, "CBReplaceText", 2);
    LReplace->setBuddy(CBReplaceText);
    grid->addWidget(LReplace, row, 0);
    grid->addWidget(CBReplaceText, row, 1);
    ++row;
  }

  GBSearchOptions = new QGroupBox(QStringLiteral("Optionen"), this);
  GBSearchOptions->setObjectName(QStringLiteral("GBSearchOptions"));
  setTag(GBSearchOptions, -1);
  auto *options = new QVBoxLayout(GBSearchOptions);
  const auto check = [&](QCheckBox *&box, const char *name, const QString &caption, int tag) {
    box = new QCheckBox(caption, GBSearchOptions);
    box->setObjectName(QString::fromLatin1(name));
    setTag(box, tag);
    options->addWidget(box);
  };
  check(CBSearchCaseSensitive, "CBSearchCaseSensitive", QStringLiteral("Groß-/&Kleinschreibung"), 4);
  check(CBSearchWholeWords, "CBSearchWholeWords", QStringLiteral("&nur ganze Wörter"), 5);
  check(CBSearchFromCursor, "CBSearchFromCursor", QStringLiteral("ab &Cursor"), 6);
  check(CBSearchSelectionOnly, "CBSearchSelectionOnly", QStringLiteral("nur &markierter Text"), 7);
  // This check box has no caption; the label beside it carries the text and becomes clickable
  // through eventFilter.
  auto *regRow = new QHBoxLayout;
  CBSearchRegSearch = new QCheckBox(GBSearchOptions);
  CBSearchRegSearch->setObjectName(QStringLiteral("CBSearchRegSearch"));
  CBSearchRegSearch->setToolTip(QStringLiteral("regulärer Ausdruck"));
  setTag(CBSearchRegSearch, 8);
  LSearchRegSearch = new QLabel(QStringLiteral("regulärer Ausdruck"), GBSearchOptions);
  LSearchRegSearch->setObjectName(QStringLiteral("LSearchRegSearch"));
  LSearchRegSearch->setCursor(Qt::PointingHandCursor);
  LSearchRegSearch->installEventFilter(this);
  regRow->addWidget(CBSearchRegSearch);
  regRow->addWidget(LSearchRegSearch, 1);
  options->addLayout(regRow);

  RGSearchDirection = new TRadioGroup(this);
  RGSearchDirection->setObjectName(QStringLiteral("RGSearchDirection"));
  RGSearchDirection->setTitle(QStringLiteral("Richtung"));
  // The order counts: loading and saving take index 0 as forwards and index 1 as backwards.
  RGSearchDirection->setItems({QStringLiteral("&vorwärts"), QStringLiteral("&rückwärts")});
  RGSearchDirection->setItemIndex(0);
  setTag(RGSearchDirection, 9);

  auto *middle = new QHBoxLayout;
  middle->addWidget(GBSearchOptions, 1);
  middle->addWidget(RGSearchDirection, 0, Qt::AlignTop);
  grid->addLayout(middle, row++, 0, 1, 2);

  auto *bottom = new QVBoxLayout;
  AddOkCancelButtons(this, bottom, BOK, BCancel);
  grid->addLayout(bottom, row, 0, 1, 2);
}

bool TFSearch::eventFilter(QObject *watched, QEvent *event) {
  // A click on the label ticks its check box, as a caption would.
  if (watched == LSearchRegSearch && event->type() == QEvent::MouseButtonRelease)
    CBSearchRegSearch->toggle();
  return QDialog::eventFilter(watched, event);
}

// Changes the controls but not the options, so cancelling needs no undo. Loading comes first
// because the later steps correct the stored values for this editor.
void TFSearch::Prepare(TSynEditEx *Editor, const TSearchOptions &Options) {
  LoadToForm(Options, this);
  if (Editor) {
    // A stored regular expression is kept instead of being exchanged for text from the editor.
    if (!Options.RegEx)
      CBSearchText->setCurrentText(Editor->GetSearchText(CBSearchText->currentText()));
    // The restriction needs a selection, so the box is cleared here even when the stored option
    // was set.
    if (!Editor->SelAvail())
      CBSearchSelectionOnly->setChecked(false);
    // Nothing lies before the first column of the first line, so a stored backward direction is
    // turned to forwards.
    if (Editor->CaretX() == 1 && Editor->CaretY() == 1)
      RGSearchDirection->setItemIndex(0);
  }
  CBSearchText->setFocus(Qt::OtherFocusReason);
  CBSearchText->lineEdit()->selectAll();
}

// The order matters: SaveFromForm copies each history from the combo box's list items, not from
// its edit line, so a newly typed text must be in the list before. CBReplaceText is null in the
// plain search dialog.
void TFSearch::Confirm(TSearchOptions &Options) {
  ComboBoxAddToHistory(CBSearchText);
  if (CBReplaceText)
    ComboBoxAddToHistory(CBReplaceText);
  SaveFromForm(Options, this);
}

bool TFSearch::ShowSearchDialog(TSynEditEx *Editor, TSearchOptions &Options) {
  Prepare(Editor, Options);
  if (exec() != QDialog::Accepted)
    return false;
  Confirm(Options);
  return true;
}

// Translate is virtual, so the size is fitted after the replace dialog's own texts are in place
// too.
void TFSearch::SetLanguage() {
  Translate();
  // the size follows the texts, which are longer in most languages than in German
  FitFixedSize(this, QSize(332, CBReplaceText ? 208 : 174));
}

void TFSearch::Translate() {
  if (!Configured::Exists())
    return;
  Configured::SetLanguageInForm(QStringLiteral("SearchCommon"), this);
  Configured::SetLanguageInForm(QStringLiteral("SearchDialog"), this);
}

TFReplace::TFReplace(QWidget *parent) : TFSearch(parent, true) { SetLanguage(); }

void TFReplace::Translate() {
  TFSearch::Translate();
  Configured::SetLanguageInForm(QStringLiteral("ReplaceDialog"), this);
}

// ---------------------------------------------------------------- TFConfirmReplace

TFConfirmReplace::TFConfirmReplace(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FConfirmReplace"));
  setWindowTitle(QStringLiteral("Ersetzen bestätigen"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  IImage = new QLabel(this);
  IImage->setObjectName(QStringLiteral("IImage"));
  IImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  IImage->setFixedSize(32, 32);
  LConfirmation = new QLabel(this);
  LConfirmation->setObjectName(QStringLiteral("LConfirmation"));
  LConfirmation->setWordWrap(true);
  const auto button = [this](QPushButton *&b, const char *name, const QString &caption, TReplaceAnswer a) {
    b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    // The answer is captured by value, because the parameter is gone when the click comes. It is
    // stored before done ends the modal loop, as Ask returns answer_ and ignores the result of
    // exec.
    connect(b, &QPushButton::clicked, this, [this, a] {
      answer_ = a;
      done(a == TReplaceAnswer::Cancel ? QDialog::Rejected : QDialog::Accepted);
    });
  };
  button(BYes, "BYes", QStringLiteral("&Ja"), TReplaceAnswer::Replace);
  button(BNo, "BNo", QStringLiteral("&Nein"), TReplaceAnswer::Skip);
  button(BCancel, "BCancel", QStringLiteral("Abbrechen"), TReplaceAnswer::Cancel);
  button(BReplaceAll, "BReplaceAll", QStringLiteral("&Alles ersetzen"), TReplaceAnswer::ReplaceAll);
  BYes->setDefault(true);
  auto *top = new QHBoxLayout;
  top->addWidget(IImage, 0, Qt::AlignTop);
  top->addWidget(LConfirmation, 1);
  auto *buttons = new QHBoxLayout;
  for (QPushButton *b : {BYes, BNo, BCancel, BReplaceAll})
    buttons->addWidget(b);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);
  Configured::SetVistaFonts(this);
  SetLanguage();
}

void TFConfirmReplace::SetLanguage() {
  // The German question is set first, so a missing or empty translation leaves a usable text with
  // its %s.
  LNGReplaceText = QStringLiteral("\"%s\" ersetzen?");
  if (Configured::Exists()) {
    Configured::SetLanguageInForm(QStringLiteral("ConfirmReplaceDialog"), this);
    const QString value = Configured::LanguageTexts().Values(QStringLiteral("LNGReplaceText"));
    if (!value.isEmpty())
      LNGReplaceText = value;
  }
  FitFixedSize(this, QSize(328, 98));
}

void TFConfirmReplace::PrepareShow(const QRect &r, int X, int Y1, int Y2, const QString &AReplaceText) {
  // Works on a copy, so the template keeps its %s for the next question.
  LConfirmation->setText(QString(LNGReplaceText).replace(QStringLiteral("%s"), AReplaceText));
  // The window's place is its frame's: placed by the client size alone, its title bar would
  // cover the line it asks about. Before the first showing the frame is not known yet.
  QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  if (frame.top() <= 0)
    frame.setTop(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
  const int w = width() + frame.left() + frame.right(), h = height() + frame.top() + frame.bottom();
  // Example: an editor starting at 100 with width 600 ends before 700. A window 350 wide at X 500
  // would reach 850, so it moves to 350; one 700 wide is centred at 100 - 50 = 50. QRect::right()
  // is the last column inside, hence the + 1.
  int left = X;
  if (w >= r.width())
    left = r.left() - (w - r.width()) / 2;
  else if (X + w > r.right() + 1)
    left = r.right() + 1 - w;
  // Example: with top 0 and height 600 the limit is 400. For a line from 480 to 496, a window 130
  // high goes to 480 - 130 - 4 = 346; for a line from 100 to 116 it goes to 120.
  const int top = Y2 > r.top() + int(std::lround(r.height() * 2.0 / 3.0)) ? Y1 - h - 4 : Y2 + 4;
  move(left, top);
}

TReplaceAnswer TFConfirmReplace::Ask() {
  // Esc and the title bar's close button click none of the answer buttons, so this preset is what
  // they return.
  answer_ = TReplaceAnswer::Cancel;
  // Every question starts on "Ja": a button clicked last time keeps the focus, and with it the
  // default, so Enter would repeat "Alles ersetzen".
  BYes->setDefault(true);
  BYes->setFocus();
  exec();
  return answer_;
}
