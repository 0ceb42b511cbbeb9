/*
 * Builds the Info dialog in its constructor: icon and version on top, the components below, then
 * an OK button that closes it. The widgets are children of the dialog or of its group boxes, so Qt
 * frees them with it. The product line is filled in before the configuration applies language and
 * fonts.
 */
#include "shell/log/TFAbout.h"

#include "config/TFKonfiguration.h"
#include "config/store/LanguageFiles.h"
#include "config/store/Settings.h"
#include "config/store/TSettingsFields.h"
#include "config/store/Version.h"
#include "platform/DateTime.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <Qsci/qsciglobal.h>

TFAbout::TFAbout(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FAbout"));
  setWindowTitle(QStringLiteral("Info"));
  // Returns the widget with its own type, so that creating, naming and assigning it fit in one
  // expression.
  auto named = [](auto *w, const char *name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
  };
  GBVersion = named(new QGroupBox(QStringLiteral(" Version und Autor "), this), "GBVersion");
  ProgramIcon = named(new QLabel(GBVersion), "ProgramIcon");
  // Falls back to the style's computer icon when the application has no window icon.
  ProgramIcon->setPixmap(QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48)
                                                             : QApplication::windowIcon().pixmap(48));
  LProductName = named(new QLabel(GBVersion), "LProductName");
  auto *v = new QHBoxLayout(GBVersion);
  v->addWidget(ProgramIcon);
  v->addWidget(LProductName, 1);

  GBComponents = named(new QGroupBox(QStringLiteral(" verwendete Komponenten "), this), "GBComponents");
  LEditor = named(new QLabel(QStringLiteral("Editor"), GBComponents), "LEditor");
  // the editor component of this build
  LEditorValue = named(new QLabel(QStringLiteral("QScintilla ") + QStringLiteral(QSCINTILLA_VERSION_STR), GBComponents),
                       "LEditorValue");
  LUML = named(new QLabel(QStringLiteral("UML-Darstellung"), GBComponents), "LUML");
  LUMLvalue = named(new QLabel(QStringLiteral("Kiv-Model"), GBComponents), "LUMLvalue");
  auto *g = new QGridLayout(GBComponents);
  g->addWidget(LEditor, 0, 0);
  g->addWidget(LEditorValue, 0, 1);
  g->addWidget(LUML, 1, 0);
  g->addWidget(LUMLvalue, 1, 1);

  BOK = named(new QPushButton(QStringLiteral("OK"), this), "BOK");
  BOK->setDefault(true);
  connect(BOK, &QPushButton::clicked, this, &QDialog::accept);
  // Made without a parent; addLayout() below hands it to the dialog's layout, which then owns it.
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BOK);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(GBVersion);
  layout->addWidget(GBComponents);
  layout->addLayout(buttons);

  LProductName->setText(QStringLiteral("Velmora ") + QString::fromLatin1(VelmoraVersion) + QStringLiteral(", ") +
                        GetDate());
  // Runs last, once the widgets exist; without a configuration the captions set above stay.
  if (FKonfiguration) {
    FKonfiguration->SetLanguageInForm(QStringLiteral("About"), this);
    FKonfiguration->SetVistaFonts(this);
  }
}

// The locale follows the language file named in the program settings, not the system's language
// alone.
QString TFAbout::GetDate() {
  return DateToStr(VelmoraBuildDate(), InterfaceLocale(ProgramSettings().Fields().Languagefile));
}
