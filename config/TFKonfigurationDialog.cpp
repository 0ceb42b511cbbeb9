// The form half of the configuration object: the page tree, the pages built from one table of
// controls and fields, and showing them.
#include "config/TFKonfiguration.h"
#include "config/TFKonfigurationDialog.h"

#include "config/FileAssociations.h"
#include "config/TColorBox.h"
#include "config/TRadioGroup.h"
#include "util/Paths.h"
#include "util/Text.h"
#include "util/widgets/Controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using F = TSettingsFields;
using namespace ConfigDialog;

namespace ConfigDialog {

// Holds the one table that the settings pages are generated from. A row gives the page number, the
// kind of control, its object name, its caption and the settings field behind it. buildDialog
// walks the rows in order, so their order here is the order of the controls on a page. It also
// keeps the address of each row in bound, which is why the list is a function static: it is built
// on the first call and must never be copied or changed afterwards.
const QList<TFieldRow> &FieldRows() {
  using K = TFieldKind;
  // The two numbers after the field are Min and Max, and buildDialog applies them to spin boxes.
  // The last string holds the choices of a list or radio group, separated by '|'. The position of
  // a choice is its index, so reordering "ANSI|UTF-8|UTF-16" would move UTF-8 away from index 1.
  // Two Radio rows that follow each other on the same page are laid out side by side, so putting
  // another row between them changes the layout.
  static const QList<TFieldRow> rows = {
      // 1 editor options
      {1, K::UpDown, "UDTabWidth", "Tabulatorbreite", &F::TabWidth, 1, 10},
      {1, K::UpDown, "UDIndent", "Einrücktiefe", &F::Indent, 1, 10},
      {1, K::Check, "CBIndentHelp", "Einrückhilfe mit Tabulator", &F::IndentHelp},
      {1, K::Check, "CBCursorBehindLine", "Cursor darf rechts vom Zeilenende stehen", &F::CursorBehindLine},
      {1, K::Check, "CBAutomaticIndent", "automatischer Zeileneinzug", &F::AutomaticIndent},
      {1, K::Check, "CBLineNumbering", "Zeilen nummerieren", &F::LineNumbering},
      {1, K::Check, "CBShowBracketpair", "Klammerpaare zeigen", &F::ShowBracketPair},
      {1, K::Check, "CBCommentClosingBrackets", "schließende Klammern kommentieren", &F::CommentClosingBrackets},
      {1, K::Check, "CB80Columnline", "80 Zeichen Linie anzeigen", &F::EightyColumnLine},
      {1, K::Check, "CBIndentSourcecode", "Programmcode strukturiert einrücken", &F::IndentSourcecode},
      {1, K::Items, "CBEncoding", "Standard-Kodierung", &F::DefaultEncoding, 0, 0, "ANSI|UTF-8|UTF-16"},
      // 2 colours: the rows with rules of their own are built with the page
      {2, K::Check, "CBNoSyntaxHighlighting", "keine Syntaxhervorhebung", &F::NoSyntaxHighlighting},
      // 4 structograms
      {4, K::Text, "EAlgorithm", "Algorithmus", &F::Algorithm},
      {4, K::Text, "EInput", "Eingabe", &F::Input},
      {4, K::Text, "EOutput", "Ausgabe", &F::Output},
      {4, K::Text, "EWhile", "while", &F::While},
      {4, K::Text, "ERepeat", "repeat", &F::Repeat},
      {4, K::Text, "EFor", "for", &F::for_},
      {4, K::Text, "EYes", "Ja", &F::Yes},
      {4, K::Text, "ENo", "Nein", &F::No},
      {4, K::Text, "EOther", "Sonst", &F::Other},
      {4, K::Radio, "RGGeneratePascalCode", "Generiere Pascalcode", &F::GeneratePascalAsProgram, 0, 0,
       "als Methode|als Programm"},
      {4, K::ComboText, "CBDataType", "Datentyp", &F::StructoDatatype, 0, 0, "boolean|char|double|real|integer|String"},
      {4, K::Check, "CBSwitchWithCaseLine", "case mit Wertzeile", &F::SwitchWithCaseLine},
      {4, K::Number, "ECaseCount", "Anzahl Werte ", &F::CaseCount, 0, 10},
      {4, K::UpDown, "UDStructogramShadowWidth", "Schatten Breite", &F::StructogramShadowWidth, 0, 100},
      {4, K::UpDown, "UDStructogramShadowIntensity", "Intensität", &F::StructogramShadowIntensity, 0, 10},
      // 5 sequence diagrams
      {5, K::Text, "ESDObject", "Objekt", &F::SDObject},
      {5, K::Text, "ESDNew", "Neu", &F::SDNew},
      {5, K::Text, "ESDClose", "Schliessen", &F::SDClose},
      {5, K::Colour, "CBSDFillingColor", "Füllung", &F::SDFillingcolor},
      {5, K::Check, "CBSDNoFilling", "keine", &F::SDNoFilling},
      {5, K::Check, "CBSDShowMainCall", "Zeige main-Aufruf", &F::SDShowMainCall},
      {5, K::Check, "CBSDShowParameter", "Zeige Parameter", &F::SDShowParameter},
      {5, K::Check, "CBSDShowReturn", "Zeige Rückgabe", &F::SDShowReturn},
      // 6 printer
      {6, K::Number, "EBorderLeft", "links", &F::RandLinks},
      {6, K::Number, "EBorderTop", "oben", &F::RandOben},
      {6, K::Number, "EBorderRight", "rechts", &F::RandRechts},
      {6, K::Number, "EBorderBottom", "unten", &F::RandUnten},
      {6, K::Text, "EHeader", "Kopfzeile", &F::Kopfzeile},
      {6, K::Text, "EFooter", "Fusszeile", &F::Fusszeile},
      {6, K::Check, "CBLinenumbers", "mit Zeilennummern", &F::MitZeilennummern},
      {6, K::Check, "CBLinenumbersInBorder", "Zeilennummern im Rand", &F::ZeilennummernImRand},
      {6, K::Check, "CBPrintColored", "farbig drucken", &F::PrintColored},
      // 8 general options
      {8, K::Check, "CBLoadFiles", "Dateien beim Starten laden", &F::DateienLaden},
      {8, K::Check, "CBCheckAge", "externe Änderung von Dateien überwachen", &F::CheckAge},
      {8, K::Check, "CBBAKFiles", "BAK-Dateien beim Speichern anlegen", &F::BAKDateienAnlegen},
      {8, K::Check, "CBAcceptdefaultname", "beim Speichern den Defaultnamen akzeptieren", &F::AcceptDefaultname},
      {8, K::UpDown, "UDFileHistory", "Maximale Anzahl von Dateien zum Neu öffnen", &F::MaxFileHistory, 0, 20},
      {8, K::Text, "EFileFilter", "Zusätzliche Dateifilter", &F::FileFilter},
      // 9 associations
      {9, K::Text, "EAdditionalAssociations", "Zusätzliche Verknüpfungen ", &F::AdditionalAssociations},
      // 10 UML
      {10, K::Check, "CBShowEmptyRects", "leere Attribute- und Methoden-Rechtecke zeigen", &F::ShowEmptyRects},
      {10, K::Check, "CBConstructorWithVisibility", "Konstruktor mit Sichtbarkeit anzeigen",
       &F::ConstructorWithVisibility},
      {10, K::Check, "CBRelationshipAttributesBold", "Beziehungsattribute fett", &F::RelationshipAttributesBold},
      {10, K::Check, "CBShowClassparameterSeparately", "Klassenparameter separat anzeigen",
       &F::ShowClassparameterSeparately},
      {10, K::Check, "CBRoleHidesAttribute", "Rolle verbirgt Attribut", &F::RoleHidesAttribute},
      {10, K::Check, "CBDefaultModifiers", "Standardmodifier für Attribute und Methoden", &F::DefaultModifiers},
      {10, K::Check, "CBOpenPublicClasses", "nur public Klassen öffnen", &F::ShowPublicOnly},
      {10, K::Check, "CBSetterWithoutThis", "Setter ohne Self", &F::SetterWithoutThis},
      // 11 UML options
      {11, K::Colour, "CBValidClassColor", "Design der Klassen", &F::ValidClassColor},
      {11, K::Radio, "RGClassHead", "Kopf", &F::ClassHead, 0, 0, "rechteckig|abgerundet"},
      {11, K::UpDown, "UDShadowWidth", "Schatten Breite", &F::ShadowWidth, 0, 100},
      {11, K::UpDown, "UDShadowIntensity", "Intensität", &F::ShadowIntensity, 0, 10},
      {11, K::Colour, "CBCommentColor", "Design der Kommentare", &F::CommentColor},
      {11, K::Radio, "RGAttributsMethodsDisplay", "Anzeige", &F::DiVisibilityFilter, 0, 3,
       "keine|public|protected|alle"},
      {11, K::Radio, "RGSequenceAttributsMethods", "Reihenfolge", &F::DiSortOrder, 0, 0,
       "Sourcecode|Sichtbarkeit|alphabetisch"},
      {11, K::Radio, "RGParameterDisplay", "Parameter", &F::DiShowParameter, 0, 0,
       "keine|: Typ|(...): Typ|(Typ, Typ): Typ|(Name: Typ): Typ"},
      {11, K::Radio, "RGVisibilityDisplay", "Sichtbarkeit", &F::DiShowIcons, 0, 2, "keine|Text|Icons"},
  };
  return rows;
}

// The nodes stand in the order of the pages: node i belongs to page i, and ShowPage uses one index
// for both. A node inserted here therefore needs a page name at the same place in buildDialog and
// new page numbers in FieldRows.
const QList<TTreeNode> &TreeNodes() {
  // The last number is the parent: -1 makes a top-level node, otherwise it is the index among the
  // top-level items added so far, not the index in this list. The two agree for 0, "Editor". A
  // parent has to come before its children, and its first child directly after it, because a click
  // on the parent opens the node that follows.
  static const QList<TTreeNode> nodes = {
      {"Editor", 1, nullptr, nullptr, -1},
      {"Optionen", 1, "optionen", "options", 0},
      {"Farben", 2, "farben", "colors", 0},
      {"Tastatur", 3, "tastatur", "keyboard", 0},
      {"Struktogramme", 4, "struktogramm", "structogram", -1},
      {"Sequenzdiagramme", 5, "sequenzdiagramm", "sequencediagram", -1},
      {"Drucker", 6, "drucker", "printer", -1},
      {"Sprache", 7, "sprache", "language", -1},
      {"Optionen", 8, "optionen", "options", -1},
      {"Verknüpfungen", 9, "verküpfungen", "associations", -1},
      {"UML", 10, "uml", "uml", -1},
      {"UML-Optionen", 11, "uml2", "uml2", -1},
  };
  return nodes;
}

} // namespace ConfigDialog

namespace {

// The literals with umlauts are UTF-8, so captions go through here, while the plain ASCII object
// names are read with fromLatin1.
QString U(const char *s) { return QString::fromUtf8(s); }

// Splits the choices of a row, so "rechteckig|abgerundet" gives two entries with the indexes 0 and
// 1. buildDialog calls it just for the kinds that offer choices.
QStringList itemsOf(const TFieldRow &row) { return U(row.Items).split(QLatin1Char('|')); }

// Takes finished QStrings, unlike its neighbours, because the table rows build the label name by
// putting 'L' before the control name: "UDIndent" gets the label "LUDIndent".
QLabel *label(QWidget *page, const QString &name, const QString &text) {
  auto *l = new QLabel(text, page);
  l->setObjectName(name);
  return l;
}

QPushButton *button(QWidget *parent, const char *name, const char *text) {
  auto *b = new QPushButton(U(text), parent);
  b->setObjectName(QString::fromLatin1(name));
  // Inside a QDialog a push button is auto-default unless told otherwise, and Enter in a line edit
  // would then click one of them. With this off, Enter presses none of the buttons made here.
  b->setAutoDefault(false);
  return b;
}

QCheckBox *check(QWidget *parent, const char *name, const char *text) {
  auto *c = new QCheckBox(U(text), parent);
  c->setObjectName(QString::fromLatin1(name));
  return c;
}

QLineEdit *edit(QWidget *parent, const char *name) {
  auto *e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

TRadioGroup *radio(QWidget *parent, const char *name, const char *title, const QStringList &items) {
  auto *g = new TRadioGroup(parent);
  g->setObjectName(QString::fromLatin1(name));
  // The blanks on both sides keep the title text off the frame line of the group.
  g->setTitle(QLatin1Char(' ') + U(title) + QLatin1Char(' '));
  g->setItems(items);
  return g;
}

} // namespace

// A small "..." button beside a path field.
QToolButton *chooser(QWidget *parent, const char *name) {
  // The caller connects the click; the button itself knows nothing of the field it stands beside.
  auto *b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(QStringLiteral("..."));
  return b;
}

// A labelled path field with its buttons after it.
QLineEdit *pathRow(QWidget *page, const char *editName, const char *labelName, const char *labelText,
                   const QList<QWidget *> &buttons) {
  // Creates the field but takes the buttons ready-made, so callers create these first and connect
  // them afterwards. The returned field is what they store in the Dialog structure.
  QLineEdit *e = edit(page, editName);
  auto *row = new QHBoxLayout;
  // Stretch 1 gives the field all the width that the buttons leave over.
  row->addWidget(e, 1);
  for (QWidget *b : buttons)
    row->addWidget(b);
  // The cast is unchecked: the page must carry the QFormLayout that buildDialog installs on every
  // page. The row is appended, so it lands below whatever the page already has.
  static_cast<QFormLayout *>(page->layout())->addRow(label(page, QString::fromLatin1(labelName), U(labelText)), row);
  return e;
}

// ---------------------------------------------------------------- building the form

TFKonfiguration::Dialog &TFKonfiguration::dialog() const {
  // The controls are built on first use, not with the object. The method is const so that const
  // readers such as SelectedNode and EditorStyleShown can call it, hence the const_cast for the
  // one call that builds.
  if (!dlg_)
    const_cast<TFKonfiguration *>(this)->makeDialog();
  return *dlg_;
}

void TFKonfiguration::makeDialog() {
  // The order matters: the controls must exist before they get their texts, and RetranslateDialog
  // measures the tree nodes, so it has to run after the language is set.
  buildDialog();
  // What the start gave the form's texts and lists, its controls take now.
  SetLanguageInForm(QStringLiteral("Configuration"), this);
  RetranslateDialog();
  KeyboardShortcuts();
}

void TFKonfiguration::buildDialog() {
  // Set before anything else is built. The page builders and ShowPage call dialog() while the form
  // is still half finished; with dlg_ already set they get this structure, otherwise dialog()
  // would start makeDialog again without end.
  dlg_ = new Dialog;
  Dialog &d = *dlg_;
  // This replaces the whole set of window flags, so just the hints named here apply. Qt hides a
  // visible window when its flags change; ShowModalAt avoids that, since its PrepareShow builds
  // the form before exec shows it.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  resize(808, 490);

  auto *outer = new QHBoxLayout(this);
  d.TVConfiguration = new QTreeWidget(this);
  d.TVConfiguration->setObjectName(QStringLiteral("TVConfiguration"));
  d.TVConfiguration->setHeaderHidden(true);
  // A starting width; FitConfigurationTree uses the same 145 as its lower limit, so change both
  // together.
  d.TVConfiguration->setFixedWidth(145);
  for (const TTreeNode &n : TreeNodes()) {
    auto *item = new QTreeWidgetItem(QStringList{U(n.Text)});
    if (n.Parent < 0)
      d.TVConfiguration->addTopLevelItem(item);
    else
      d.TVConfiguration->topLevelItem(n.Parent)->addChild(item);
    // nodes keeps the table order across all levels, which the tree itself cannot give by a single
    // index. The handlers translate between item and page number through it.
    d.nodes.append(item);
  }
  d.TVConfiguration->expandAll();
  outer->addWidget(d.TVConfiguration);

  auto *right = new QVBoxLayout;
  outer->addLayout(right, 1);
  d.LTitle = label(this, QStringLiteral("LTitle"), QString());
  QFont bold = d.LTitle->font();
  bold.setBold(true);
  d.LTitle->setFont(bold);
  right->addWidget(d.LTitle);
  d.PageList = new QStackedWidget(this);
  d.PageList->setObjectName(QStringLiteral("PageList"));
  right->addWidget(d.PageList, 1);
  // The position in this array is the page number used by FieldRows, TreeNodes and the page
  // builders, so "PPrinter" at position 6 is what pages.at(6) returns. Page 0 belongs to the
  // heading node "Editor" and stays empty, as no row of the table names it and ShowPage refuses
  // it.
  const char *pageNames[] = {"PEditor",         "PEditorOptions",   "PColors",  "PKeyboard",
                             "PStructogram",    "PSequencediagram", "PPrinter", "PLanguage",
                             "PGeneralOptions", "PAssociations",    "PUML2",    "PUML"};
  for (const char *name : pageNames) {
    // Created without a parent; addWidget below hands the page to the stack, which then owns it.
    auto *page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    // Each page gets a QFormLayout here, and the code that fills the pages casts to that type
    // without a check.
    auto *form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    d.PageList->addWidget(page);
    d.pages.append(page);
  }

  // the rows of the table, page by page
  QHBoxLayout *radioPair = nullptr; // two radio groups of a page in a row keep it short
  const TFieldRow *previous = nullptr;
  for (const TFieldRow &row : FieldRows()) {
    QWidget *page = d.pages.at(row.Page);
    // True when this radio group may join the one before it: the previous row was a radio group on
    // the same page and its line holds just one so far. On page 11 "Anzeige" opens a line,
    // "Reihenfolge" joins it, "Parameter" finds two there and opens the next, and "Sichtbarkeit"
    // joins that one. "Kopf" stands alone because a spin box follows it.
    const bool pairs = previous && previous->Kind == TFieldKind::Radio && previous->Page == row.Page && radioPair &&
                       radioPair->count() == 1;
    previous = &row;
    auto *form = static_cast<QFormLayout *>(page->layout());
    const QString name = QString::fromLatin1(row.Name);
    QWidget *w = nullptr;
    // Check and Radio put themselves into the form, as they carry their own caption. The other
    // kinds just create the control here and get their label and form row after the switch.
    switch (row.Kind) {
    case TFieldKind::Check:
      w = check(page, row.Name, row.Caption);
      form->addRow(w);
      break;
    case TFieldKind::UpDown: {
      auto *s = new QSpinBox(page);
      // The spin box clamps to this range, so a stored value outside it would show as the nearest
      // limit: 12 for "Tabulatorbreite" with 1 to 10 appears as 10.
      s->setRange(row.Min, row.Max);
      w = s;
      break;
    }
    case TFieldKind::Text:
    case TFieldKind::Number:
      w = new QLineEdit(page);
      break;
    case TFieldKind::Items:
    case TFieldKind::ComboText: {
      auto *c = new QComboBox(page);
      c->addItems(itemsOf(row));
      // The one difference between the two kinds: ComboText lets the user type a value that is not
      // in the list, as for "Datentyp", while Items allows just the listed ones.
      c->setEditable(row.Kind == TFieldKind::ComboText);
      w = c;
      break;
    }
    case TFieldKind::Colour:
      w = new TColorBox(page);
      break;
    case TFieldKind::Radio:
      w = radio(page, row.Name, row.Caption, itemsOf(row));
      if (!pairs) {
        // A fresh line for this group; a direct successor of the same kind finds it through
        // radioPair and is added beside it.
        radioPair = new QHBoxLayout;
        form->addRow(radioPair);
      }
      radioPair->addWidget(w, 1);
      break;
    }
    w->setObjectName(name);
    if (row.Kind != TFieldKind::Check && row.Kind != TFieldKind::Radio)
      form->addRow(label(page, QLatin1Char('L') + name, U(row.Caption)), w);
    // Ties the control to its row, and through the row to its settings field. The stored address
    // stays valid because the table is a static list that nobody changes.
    d.bound.append({&row, w});
  }

  // The special parts come after the table rows because they build on them: the colour and
  // association pages insert lines above the rows already there, and the printer macros look up
  // EHeader and EFooter by name.
  buildColorsPage();
  buildKeyboardPage();
  buildPrinterMacros();
  buildLanguagePage();
  buildOptionsPage();
  buildAssociationsPage();
  // These names must match rows of FieldRows. The result of findChild is used straight away, so
  // renaming a row there without renaming it here would dereference a null pointer.
  for (const char *hinted : {"EHeader", "EFooter"})
    findChild<QLineEdit *>(QString::fromLatin1(hinted))->setToolTip(QStringLiteral("Format: links#zentriert#rechts"));
  findChild<QLineEdit *>(QStringLiteral("EFor"))
      ->setToolTip(QStringLiteral("[i]=Zählvariable, [1]=Startwert, [n]=Endwert"));
  findChild<QLineEdit *>(QStringLiteral("EFileFilter"))->setPlaceholderText(QStringLiteral("*.php;*.css"));

  auto *bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("PButtons"));
  auto *buttons = new QHBoxLayout(bar);
  buttons->setContentsMargins(0, 0, 0, 0);
  d.BHelp = button(bar, "BHelp", "Hilfe");
  d.BCheck = button(bar, "BCheck", "Prüfen");
  d.BCheck->setToolTip(QStringLiteral("Prüft die eingestellten Pfade und Dateien"));
  d.BDump = button(bar, "BDump", "Ausgeben");
  d.BDump->setToolTip(QStringLiteral("Gibt die gesamte Konfiguration als Textdatei aus."));
  d.BCancel = button(bar, "BCancel", "Abbrechen");
  d.BSave = button(bar, "BSave", "Speichern");
  d.BSave->setToolTip(QStringLiteral("Speichert die aktuellen Einstellungen"));
  // Help, check and dump stand on the left; the stretch after them pushes cancel and save to the
  // right edge.
  for (QPushButton *b : {d.BHelp, d.BCheck, d.BDump})
    buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(d.BCancel);
  buttons->addWidget(d.BSave);
  right->addWidget(bar);

  connect(d.BHelp, &QPushButton::clicked, this, [this] { BHelpClick(); });
  connect(d.BCheck, &QPushButton::clicked, this, [this] { BCheckClick(); });
  connect(d.BDump, &QPushButton::clicked, this, [this] { BDumpClick(); });
  connect(d.BCancel, &QPushButton::clicked, this, [this] { BCancelClick(); });
  connect(d.BSave, &QPushButton::clicked, this, [this] { BSaveClick(); });
  // Runs for every change of the current node, by mouse, keyboard or code. The showingPage flag
  // stops it when ShowPage itself moves the selection, and item is null when the tree has no
  // current node.
  connect(d.TVConfiguration, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
    if (!item || dlg_->showingPage)
      return;
    const int node = int(dlg_->nodes.indexOf(item));
    // A node with children has no page of its own and opens its first child, which follows it in
    // the list. "Editor" is node 0 with children, so page 1 appears and ShowPage moves the
    // selection on to "Optionen"; "Drucker" is node 6 without children and shows page 6.
    ShowPage(node + (item->childCount() > 0 ? 1 : 0));
    CheckAllFilesAndFolders();
  });
  // A new stack would show its page 0, the empty one, so the first real page is chosen here. It
  // also selects the matching node and fills the title.
  ShowPage(1);
}

void TFKonfiguration::buildColorsPage() {
  Dialog &d = *dlg_;
  QWidget *page = d.pages.at(2);
  auto *form = static_cast<QFormLayout *>(page->layout());
  d.CBNoActiveLineColor = check(page, "CBNoActiveLineColor", "keine Farbe");
  d.CBActiveLineColor = new TColorBox(page);
  d.CBActiveLineColor->setObjectName(QStringLiteral("CBActiveLineColor"));
  auto *activeRow = new QHBoxLayout;
  activeRow->addWidget(d.CBActiveLineColor, 1);
  activeRow->addWidget(d.CBNoActiveLineColor);
  // Inserted at 0 so that the line stands above the "keine Syntaxhervorhebung" row, which the
  // table has already put on the page.
  form->insertRow(0, label(page, QStringLiteral("LActiveLineColor"), QStringLiteral("Farbe der aktuellen Zeile")),
                  activeRow);
  // Uses toggled, not clicked, so the colour box also follows when code sets the check mark, as
  // when stored settings are loaded. Ticked means no colour, hence the negation.
  connect(d.CBNoActiveLineColor, &QCheckBox::toggled, this,
          [this](bool on) { dlg_->CBActiveLineColor->setEnabled(!on); });

  // Builds one line with a style box and its "Standard" button and returns both through the
  // reference parameters. The boxes stay empty here. The lambda captures locals by reference, so
  // it may be used only within this method and must not be connected to a signal.
  auto styleRow = [&](const char *boxName, const char *labelName, const char *labelText, const char *buttonName,
                      QComboBox *&box, QPushButton *&def) {
    box = new QComboBox(page);
    box->setObjectName(QString::fromLatin1(boxName));
    def = button(page, buttonName, "Standard");
    auto *row = new QHBoxLayout;
    row->addWidget(box, 1);
    row->addWidget(def);
    form->addRow(label(page, QString::fromLatin1(labelName), U(labelText)), row);
  };
  styleRow("CBGUIStyles", "LGUIStyles", "GUI-Style", "BGUIStyleDefault", d.CBGUIStyles, d.BGUIStyleDefault);
  styleRow("CBEditorStyles", "LEditorStyles", "Editor-Style", "BEditorStyleDefault", d.CBEditorStyles,
           d.BEditorStyleDefault);
  // choosing a GUI style applies it at once; "Standard" only sets the text
  connect(d.CBGUIStyles, QOverload<int>::of(&QComboBox::activated), this, [this] {
    const QString style = dlg_->CBGUIStyles->currentText();
    // Takes effect before anything is saved. That is why PrepareShow records both the active style
    // and this setting, and reject puts them back.
    GUIStyle = style;
    // The host's own way of changing the style goes first; without one the style is loaded
    // directly. reject makes the same choice, so keep the two alike.
    if (Host.ChangeStyle)
      Host.ChangeStyle(style);
    else
      LoadGUIStyle(style, EditorFolder);
  });
  connect(d.BGUIStyleDefault, &QPushButton::clicked, this, [this] {
    // Keeps the box silent while its text is set. The box is not editable, so setCurrentText can
    // just pick an entry that exists; without a "Windows" entry the selection stays as it was.
    const QSignalBlocker block(dlg_->CBGUIStyles);
    dlg_->CBGUIStyles->setCurrentText(QStringLiteral("Windows"));
  });
  // Shared by the box and its "Standard" button. The shown name is turned back into the stored one
  // before the colours are read again, and the last call brings the controls for the selected
  // element up to date.
  auto editorStyleChanged = [this] {
    EditorStyle = EditorStyleStored(dlg_->CBEditorStyles->currentText());
    ReadUserColors();
    LBColorElementsClick();
  };
  connect(d.CBEditorStyles, QOverload<int>::of(&QComboBox::activated), this, editorStyleChanged);
  // setCurrentText does not emit activated, which comes from user choices alone, so the common
  // handler is called by hand.
  connect(d.BEditorStyleDefault, &QPushButton::clicked, this, [this, editorStyleChanged] {
    dlg_->CBEditorStyles->setCurrentText(EditorStyleShown(QStringLiteral("Default")));
    editorStyleChanged();
  });

  d.RGColors = radio(page, "RGColors", "Farben für",
                     {QStringLiteral("Pascal"), QStringLiteral("HTML"), QStringLiteral("Sonst")});
  // The index selects the colour group: 0 Pascal, 1 HTML, 2 the rest. The same index goes to
  // LoadDefaultColors, and PrepareShow sets it to suit the active editor.
  d.RGColors->setItemIndex(0);
  d.LBColorElements = new QListWidget(page);
  d.LBColorElements->setObjectName(QStringLiteral("LBColorElements"));
  // The list sorts itself while it is filled, so a row number does not tell in which order an
  // element was added.
  d.LBColorElements->setSortingEnabled(true);
  d.CBTextColorBox = new TColorBox(page);
  d.CBTextColorBox->setObjectName(QStringLiteral("CBTextColorBox"));
  d.CBBackgroundColorBox = new TColorBox(page);
  d.CBBackgroundColorBox->setObjectName(QStringLiteral("CBBackgroundColorBox"));
  d.CBNoBackgroundColor = check(page, "CBNoBackgroundColor", "keine Hintergrundfarbe");
  auto *attributes = new QGroupBox(QStringLiteral(" Textattribute "), page);
  attributes->setObjectName(QStringLiteral("GBTextattribute"));
  auto *attrLayout = new QVBoxLayout(attributes);
  d.CBBold = check(attributes, "CBBold", "Fe&tt");
  d.CBItalic = check(attributes, "CBItalic", "&Kursiv");
  d.CBUnderline = check(attributes, "CBUnderline", "&Unterstrichen");
  for (QCheckBox *c : {d.CBBold, d.CBItalic, d.CBUnderline})
    attrLayout->addWidget(c);
  d.BDefaultColors = button(page, "BDefaultColors", "Standard");

  auto *grid = new QGridLayout;
  // The radio group covers rows 0 to 2 of the left column and the text attributes rows 3 and 4
  // below it; the element list covers rows 1 to 4 of the middle one. A new control needs a cell
  // outside these spans.
  grid->addWidget(d.RGColors, 0, 0, 3, 1);
  grid->addWidget(label(page, QStringLiteral("LColorElements"), QStringLiteral("Element")), 0, 1);
  grid->addWidget(d.LBColorElements, 1, 1, 4, 1);
  grid->addWidget(label(page, QStringLiteral("LTextColor"), QStringLiteral("Text")), 0, 2);
  grid->addWidget(d.CBTextColorBox, 1, 2);
  grid->addWidget(label(page, QStringLiteral("LBackgroundColor"), QStringLiteral("Hintergrund")), 2, 2);
  grid->addWidget(d.CBBackgroundColorBox, 3, 2);
  grid->addWidget(d.CBNoBackgroundColor, 4, 2);
  grid->addWidget(attributes, 3, 0, 2, 1);
  grid->addWidget(d.BDefaultColors, 5, 1);
  form->addRow(grid);

  connect(d.RGColors, &TRadioGroup::clicked, this, [this] { ShowColorElements(); });
  // currentRowChanged also comes when code moves the selection or empties the list, then with row
  // -1. The row is not passed on, so LBColorElementsClick has to find out for itself what is
  // selected, if anything.
  connect(d.LBColorElements, &QListWidget::currentRowChanged, this, [this] { LBColorElementsClick(); });
  // clicked comes from the user alone. With toggled, setting the boxes by code to show another
  // element would come back as an edit of that element.
  for (QCheckBox *c : {d.CBBold, d.CBItalic, d.CBUnderline, d.CBNoBackgroundColor})
    connect(c, &QCheckBox::clicked, this, [this] { CBColorBoxChange(); });
  for (TColorBox *b : {d.CBTextColorBox, d.CBBackgroundColorBox})
    connect(b, &TColorBox::colorChosen, this, [this] { CBColorBoxChange(); });
  // Resets just the group chosen in RGColors, then refreshes the controls before the editors are
  // told.
  connect(d.BDefaultColors, &QPushButton::clicked, this, [this] {
    LoadDefaultColors(dlg_->RGColors->ItemIndex());
    LBColorElementsClick();
    ColorsChanged(); // every open editor applies its highlighter anew
  });
}

void TFKonfiguration::buildKeyboardPage() {
  Dialog &d = *dlg_;
  QWidget *page = d.pages.at(3);
  auto *form = static_cast<QFormLayout *>(page->layout());
  d.BKeyboardFile = chooser(page, "BKeyboardFile");
  d.SBKeyboardfile = button(page, "SBKeyboardfile", "Öffnen");
  // The field comes last because pathRow needs its two buttons ready; they then stand to its right
  // in the order given.
  d.EKeyboardFile = pathRow(page, "EKeyboardFile", "LKeyboardFile", "Aus Datei", {d.BKeyboardFile, d.SBKeyboardfile});
  d.CBKeyboard = new QComboBox(page);
  d.CBKeyboard->setObjectName(QStringLiteral("CBKeyboard"));
  form->addRow(label(page, QStringLiteral("LKeyboard"), QStringLiteral("Tastenkürzel für Quelltext")), d.CBKeyboard);
  d.RGKeyboard = radio(page, "RGKeyboard", "Tastenkürzel für",
                       {QStringLiteral("Editor"), QStringLiteral("Menüsystem"), QStringLiteral("Alle")});
  d.RGKeyboard->setItemIndex(0);
  form->addRow(d.RGKeyboard);
  d.LCollision = label(page, QStringLiteral("LCollision"), QStringLiteral("Achtung: vordefinierte Systemtaste!"));
  QFont bold = d.LCollision->font();
  bold.setBold(true);
  d.LCollision->setFont(bold);
  d.LCollision->setStyleSheet(QStringLiteral("color: red"));
  // Hidden until a chosen shortcut turns out to collide. The two handlers below hide it again
  // first, so a warning never outlives the choice it belongs to.
  d.LCollision->hide();
  form->addRow(d.LCollision);
  d.MKeyboard = new QPlainTextEdit(page);
  d.MKeyboard->setObjectName(QStringLiteral("MKeyboard"));
  d.MKeyboard->setReadOnly(true);
  // A fixed-width font without line wrapping keeps text that is laid out in columns aligned.
  d.MKeyboard->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  d.MKeyboard->setLineWrapMode(QPlainTextEdit::NoWrap);
  form->addRow(d.MKeyboard);

  connect(d.RGKeyboard, &TRadioGroup::clicked, this, [this] {
    dlg_->LCollision->hide();
    showKeyboardList();
  });
  connect(d.CBKeyboard, QOverload<int>::of(&QComboBox::activated), this, [this] {
    dlg_->LCollision->hide();
    // Looks up the shortcut by the code made from its text. A null result leaves the text field as
    // it was, with the warning already hidden; a hit replaces the list with the definition of that
    // one shortcut.
    if (TToKnoten n = Tastaturkuerzel.Vorhanden(TextToShortcutCode(dlg_->CBKeyboard->currentText()))) {
      // replace changes the string it is called on, so it works on a copy and the stored
      // definition keeps its line ends.
      dlg_->MKeyboard->setPlainText(QString(n->Definition).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
      dlg_->LCollision->setVisible(n->Kollision);
    }
  });
  connect(d.BKeyboardFile, &QToolButton::clicked, this, [this] {
    FileSelect(dlg_->EKeyboardFile, QStringLiteral("*.txt|*.txt"), QStringLiteral("KVKeyboard.txt"),
               QStringLiteral("templates"));
    CheckFileEdit(dlg_->EKeyboardFile, true);
    // The outcome of the check is read back from the background of the field: with red the file is
    // not taken over, and the shortcuts in use stay. Changing the colour that marks a bad path
    // would therefore break this test.
    if (dlg_->EKeyboardFile->palette().color(QPalette::Base) != QColor(Qt::red)) {
      // Applied at once, not on saving. reject compares KeyboardFile with the value recorded by
      // PrepareShow and reloads the shortcuts if it differs.
      KeyboardFile = ExtendPath(dlg_->EKeyboardFile);
      KeyboardShortcuts();
    }
  });
  d.SBKeyboardfile->setProperty("tag", 17);
  // The path is read when the button is clicked, so an entry typed by hand counts as well.
  connect(d.SBKeyboardfile, &QPushButton::clicked, this, [this] { openPathOf(dlg_->EKeyboardFile); });
}

void TFKonfiguration::buildPrinterMacros() {
  Dialog &d = *dlg_;
  QWidget *page = d.pages.at(6);
  auto *form = static_cast<QFormLayout *>(page->layout());
  const QStringList macros = {QStringLiteral("Datei"), QStringLiteral("Pfad"),  QStringLiteral("Datum"),
                              QStringLiteral("Zeit"),  QStringLiteral("Seite"), QStringLiteral("Seitenzahl")};
  d.RGAdjustment = radio(page, "RGAdjustment", "Ausrichtung",
                         {QStringLiteral("links"), QStringLiteral("zentriert"), QStringLiteral("rechts")});
  d.RGAdjustment->setItemIndex(0);
  for (const char *name : {"CBHeader", "CBFooter"}) {
    auto *box = new QComboBox(page);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(macros);
    // Starts with nothing chosen, because the box is a menu of insertions and not a setting.
    box->setCurrentIndex(-1);
    // The third character tells the two boxes apart: "CBHeader" has 'H' there and gets EHeader,
    // "CBFooter" has 'F' and gets EFooter. Both fields come from the table rows, which must exist
    // by now.
    QLineEdit *target = findChild<QLineEdit *>(QString::fromLatin1(name[2] == 'H' ? "EHeader" : "EFooter"));
    form->addRow(label(page, QLatin1Char('L') + QString::fromLatin1(name), QStringLiteral("Makro")), box);
    // activated also comes when the same entry is picked again, so a macro can be inserted twice
    // in a row. Picking "Datum" with "zentriert" set calls InsertMacro with "%Datum%" and position
    // 1; its result replaces the whole text of the field.
    connect(box, QOverload<int>::of(&QComboBox::activated), this, [this, box, target] {
      target->setText(InsertMacro(target->text(), QLatin1Char('%') + box->currentText() + QLatin1Char('%'),
                                  dlg_->RGAdjustment->ItemIndex()));
    });
  }
  form->addRow(d.RGAdjustment);
}

// "Default" names the built-in editor style in the settings; the box shows it in the words of
// the interface, as its button does.
QString TFKonfiguration::EditorStyleShown(const QString &style) const {
  // The '&' that marks a keyboard shortcut in the caption is removed, so "&Standard" on the button
  // reads "Standard" in the box. Other style names pass through unchanged.
  return style == QLatin1String("Default") ? QString(dialog().BEditorStyleDefault->text()).remove(QLatin1Char('&'))
                                           : style;
}

// The reverse of EditorStyleShown: with the button reading "Standard", that text becomes "Default"
// and every other name is stored as it is. It compares with the caption of the moment, so the box
// entry must be written in the same language in which it is read back.
QString TFKonfiguration::EditorStyleStored(const QString &shown) const {
  return shown == EditorStyleShown(QStringLiteral("Default")) ? QStringLiteral("Default") : shown;
}

void TFKonfiguration::buildLanguagePage() {
  // dialog() is safe to call during building because buildDialog has set dlg_ already.
  Dialog &d = dialog();
  QWidget *page = d.pages.at(7);
  auto *form = static_cast<QFormLayout *>(page->layout());
  d.BLanguage = button(page, "BLanguage", "Auswählen");
  d.SBLanguageSelect = button(page, "SBLanguageSelect", "Öffnen");
  d.SBLanguageSelect->setProperty("tag", 6);
  d.ELanguage = pathRow(page, "ELanguage", "LLanguage", "Sprachdatei", {d.BLanguage, d.SBLanguageSelect});
  d.BTranslate = button(page, "BTranslate", "Übersetzen");
  form->addRow(d.BTranslate);
  // Fills and checks the field; unlike the keyboard file, nothing is applied from this handler.
  connect(d.BLanguage, &QPushButton::clicked, this, [this] {
    FileSelect(dialog().ELanguage, QStringLiteral("*.ini|*.ini"), QStringLiteral("*.ini"), QStringLiteral("languages"));
    CheckFileEdit(dialog().ELanguage, true);
  });
  connect(d.SBLanguageSelect, &QPushButton::clicked, this, [this] { openPathOf(dialog().ELanguage); });
  connect(d.BTranslate, &QPushButton::clicked, this, [this] { BTranslateClick(); });
}

void TFKonfiguration::buildOptionsPage() {
  Dialog &d = dialog();
  QWidget *page = d.pages.at(8);
  // Both buttons are created ahead of the field, since pathRow places them. The line goes below
  // the table rows of this page.
  d.SBTempSelect = chooser(page, "SBTempSelect");
  d.BTempFolder = button(page, "BTempFolder", "Standard");
  d.ETempFolder =
      pathRow(page, "ETempFolder", "LTempFolder", "Ordner für temporäre Dateien", {d.SBTempSelect, d.BTempFolder});
  // The default folder is created before its name goes into the field. mkpath also creates missing
  // parents and does nothing if the folder is there already.
  connect(d.BTempFolder, &QPushButton::clicked, this, [this] {
    const QString folder = DefaultTempFolder();
    QDir().mkpath(folder);
    ShortenPath(dialog().ETempFolder, folder);
  });
  // Creates the default folder first as well, then hands it to the folder selection together with
  // the field to fill.
  connect(d.SBTempSelect, &QToolButton::clicked, this, [this] {
    const QString folder = DefaultTempFolder();
    QDir().mkpath(folder);
    FolderSelect(dialog().ETempFolder, folder);
  });
}

void TFKonfiguration::buildAssociationsPage() {
  Dialog &d = dialog();
  QWidget *page = d.pages.at(9);
  auto *form = static_cast<QFormLayout *>(page->layout());
  // Rows 0 and 1 are inserted above the "Zusätzliche Verknüpfungen" field from the table; the rest
  // of the page is appended below it.
  form->insertRow(0, label(page, QStringLiteral("LAssociations"),
                           QStringLiteral("Verknüpfe diese Dateierweiterungen mit Velmora")));
  auto *boxes = new QGridLayout;
  // Runs parallel to BoxExtensions: entry i names the box of extension i. Both lists must keep the
  // same order, and an extension added there needs a name here, as at(i) does not allow an index
  // past the end.
  const QStringList names = {QStringLiteral("Uml"), QStringLiteral("Html"), QStringLiteral("Txt"),
                             QStringLiteral("Jsp"), QStringLiteral("Php"),  QStringLiteral("Css"),
                             QStringLiteral("Inc"), QStringLiteral("Jsg"),  QStringLiteral("JSD")};
  const QStringList extensions = FileAssociations::BoxExtensions();
  for (int i = 0; i < extensions.size(); ++i) {
    auto *c = new QCheckBox(extensions.at(i), page);
    c->setObjectName(QStringLiteral("CBAssociation") + names.at(i));
    boxes->addWidget(c, i / 3, i % 3);
    d.associationBoxes.append(c);
  }
  form->insertRow(1, boxes);
  d.BFileExtensions = button(page, "BFileExtensions", "Ändern");
  form->addRow(d.BFileExtensions);
  d.EKVAssociation = edit(page, "EKVAssociation");
  d.BKVAssociation = button(page, "BKVAssociation", "Ändern");
  auto *row = new QHBoxLayout;
  row->addWidget(d.EKVAssociation, 1);
  row->addWidget(d.BKVAssociation);
  form->addRow(label(page, QStringLiteral("LKVAssociation"), QStringLiteral("Verknüpfung von Velmora")), row);
  findChild<QLineEdit *>(QStringLiteral("EAdditionalAssociations"))->setPlaceholderText(QStringLiteral("*.pas;*.jar"));
  // Worked out once while the page is built and captured by value in both handlers, so a later
  // change of UseRegistry does not reach them. It stays empty when the settings live in the
  // registry.
  const QString machineIni = UseRegistry ? QString() : MachineIniPath;
  connect(d.BFileExtensions, &QPushButton::clicked, this, [this, machineIni] {
    // The caption of a box is the extension itself, so the pairs are read back from the boxes. The
    // '&' is taken out because a keyboard shortcut mark may have got into the caption.
    QList<QPair<QString, bool>> ticked;
    for (QCheckBox *c : dialog().associationBoxes)
      ticked.append({c->text().remove(QLatin1Char('&')), c->isChecked()});
    // the stored list, not the one being edited
    FileAssociations::CallUpdater(EditorFolder, QCoreApplication::applicationFilePath(), QStringLiteral("registry"),
                                  FileAssociations::PairsText(ticked, AdditionalAssociations), machineIni);
  });
  // Passes on the text as it stands in the field at the click, whether saved or not.
  connect(d.BKVAssociation, &QPushButton::clicked, this, [this, machineIni] {
    FileAssociations::CallUpdater(EditorFolder, QCoreApplication::applicationFilePath(), QStringLiteral("kvregistry"),
                                  FileAssociations::OpenCommandArgument(dialog().EKVAssociation->text()), machineIni);
  });
}

// ---------------------------------------------------------------- navigation and showing

void TFKonfiguration::ShowPage(int i) {
  Dialog &d = dialog();
  // Page 0 is the empty one of the heading node, so valid numbers start at 1. Anything outside is
  // ignored and the current page stays.
  if (i < 1 || i >= d.pages.size())
    return;
  d.PageList->setCurrentIndex(i);
  // Selecting the node fires currentItemChanged, whose handler would call ShowPage again and check
  // all paths. The flag keeps it quiet for just this one call.
  d.showingPage = true;
  d.TVConfiguration->setCurrentItem(d.nodes.at(i));
  d.showingPage = false;
  d.LTitle->setText(d.nodes.at(i)->text(0));
}

void TFKonfiguration::RetranslateDialog() {
  // Looks at dlg_ directly instead of calling dialog(): a change of language must not build a form
  // that nobody has opened. A later build sets its own texts in makeDialog.
  if (!dlg_)
    return;
  FitConfigurationTree();
  // The title is a copy of the node text, so it has to be fetched again once the node has been
  // translated.
  if (QTreeWidgetItem *item = dlg_->TVConfiguration->currentItem())
    dlg_->LTitle->setText(item->text(0));
  // An empty list has not been filled yet and is left for PrepareShow; a filled one still shows
  // element names in the previous language.
  if (dlg_->LBColorElements->count() > 0)
    ShowColorElements();
  for (TColorBox *box : findChildren<TColorBox *>())
    box->SetLanguage();
}

// The page tree as wide as its longest node in the language shown, at least its built-in width.
void TFKonfiguration::FitConfigurationTree() {
  // Uses dlg_ without a check, so the form must have been built; RetranslateDialog makes sure of
  // that.
  QTreeWidget *tree = dlg_->TVConfiguration;
  const QFontMetrics fm(tree->font());
  int width = 145;
  for (QTreeWidgetItem *item : std::as_const(dlg_->nodes)) {
    // Top-level nodes count as depth 1, their children as 2, because the tree indents the first
    // level too.
    int depth = 1;
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
      ++depth;
    // With an indentation of 20 and a frame of 1, a child 120 pixels wide needs 2*20 + 120 + 2*1 +
    // 12 = 174, and the tree grows to that. At 90 pixels it needs 144, and the lower limit of 145
    // holds.
    width =
        qMax(width, depth * tree->indentation() + fm.horizontalAdvance(item->text(0)) + 2 * tree->frameWidth() + 12);
  }
  tree->setFixedWidth(width);
}

int TFKonfiguration::SelectedNode() const {
  // Gives -1 when no node is current. ShowModalAt accepts that value and then leaves the page as
  // it is, so the result can be handed back to it.
  return int(dialog().nodes.indexOf(dialog().TVConfiguration->currentItem()));
}

void TFKonfiguration::PrepareShow() {
  // Must come first: the steps below work on the values now in the controls, and the values
  // recorded for cancelling are taken after it.
  ModelToView();
  // Preselects the colour group by the extension of the active editor, in lower case so that
  // ".HTML" counts too. With another extension, or without this callback, the last choice stays.
  if (Host.ActiveEditorPath) {
    const QString ext = ExtractFileExt(Host.ActiveEditorPath()).toLower();
    if (ext == QLatin1String(".java"))
      dialog().RGColors->setItemIndex(0);
    else if (ext == QLatin1String(".html") || ext == QLatin1String(".htm"))
      dialog().RGColors->setItemIndex(1);
  }
  // Called after the index is set, since the element list depends on the chosen group.
  ShowColorElements();
  CheckAllFilesAndFolders();
  ShowKeyboardLists();
  // what the page handlers apply at once, for "Abbrechen" to restore
  dialog().shownKeyboardFile = KeyboardFile;
  // The style in use and the stored setting are kept apart because they can differ: the first
  // tells reject whether the look must be changed back, the second restores the setting itself.
  dialog().shownGUIStyle = ActiveStyleName();
  dialog().shownGUIStyleSetting = GUIStyle;
  dialog().shownEditorStyle = EditorStyle;
  // Tells reject that the recorded values are real and may be written back.
  dialog().prepared = true;
}

void TFKonfiguration::ShowModalAt(int node) {
  // exec must not be entered a second time while the form is open; a repeated call leaves the open
  // form untouched.
  if (isVisible())
    return;
  PrepareShow();
  // Selecting the node runs the tree handler, which shows the page and checks the paths. Node 0
  // therefore opens page 1. An index outside the list, such as -1, keeps the page shown last.
  if (node >= 0 && node < dialog().nodes.size())
    dialog().TVConfiguration->setCurrentItem(dialog().nodes.at(node));
  exec();
}

void TFKonfiguration::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // The counterpart is in done, which passes -1 when the form closes.
  if (Host.SetActiveTool)
    Host.SetActiveTool(15);
}

void TFKonfiguration::done(int r) {
  // Both ways out come through here, as QDialog's accept and reject end in done. SaveInis
  // therefore runs after cancelling too, which is why reject restores the old values first. An
  // Exception is reported and goes no further, so the form still closes and the host still gets
  // its -1.
  try {
    SaveInis();
  } catch (const Exception &e) {
    ErrorMsg(e.Message);
  }
  if (Host.SetActiveTool)
    Host.SetActiveTool(-1);
  QDialog::done(r);
}

void TFKonfiguration::reject() {
  // Without PrepareShow there are no recorded values, and the lines below would overwrite the
  // settings with empty ones.
  if (!dialog().prepared)
    return QDialog::reject();
  // undo what the page handlers applied at once
  if (KeyboardFile != dialog().shownKeyboardFile) {
    // The shortcuts are reloaded just when the file has changed, and the old path has to be back
    // in place before that.
    KeyboardFile = dialog().shownKeyboardFile;
    KeyboardShortcuts();
  }
  // Compares the style in use, not the setting, so the application is not restyled when nothing
  // visible has changed.
  if (ActiveStyleName() != dialog().shownGUIStyle) {
    if (Host.ChangeStyle)
      Host.ChangeStyle(dialog().shownGUIStyle);
    else
      LoadGUIStyle(dialog().shownGUIStyle, EditorFolder);
  }
  GUIStyle = dialog().shownGUIStyleSetting;
  // The style goes back before the colours are read, the same order as in the style handler. The
  // reading is unconditional, because colours can be changed on the page without touching the
  // style.
  EditorStyle = dialog().shownEditorStyle;
  ReadUserColors();
  // Has to stay last: it leads to done, which saves, and by then the old values must be in place.
  QDialog::reject();
}
