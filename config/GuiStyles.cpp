// GUI styles and fonts: style descriptors from the "styles" folder applied to the application,
// the dark test, and the modern dialog font.
#include "config/TFKonfiguration.h"

#include "config/store/GuiStyleFile.h"
#include "platform/UserNotices.h"
#include "util/Text.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QStyle>
#include <QStyleFactory>

namespace {

const QString kSystemStyle = QStringLiteral("Windows");

// One instance serves the whole process; the system look is kept here so that a switch back to
// "Windows" can restore it.
struct ActiveStyle {
  bool captured = false;
  QString systemStyleName;
  QPalette systemPalette;
  QList<TGuiStyle> loaded; // the styles loaded so far in this run
  TGuiStyle active;        // empty name: the system look
};

// Built on first use, so the static style functions work before a TFKonfiguration exists.
ActiveStyle &state() {
  static ActiveStyle s;
  return s;
}

QString stylesFolder(const QString &editorFolder) {
  // An editorFolder of "C:/Java" gives "C:/Java/styles/"; an empty one means the program's own
  // folder.
  QString folder = editorFolder.isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1Char('/') : editorFolder;
  if (!folder.endsWith(QLatin1Char('/')))
    folder += QLatin1Char('/');
  return folder + QStringLiteral("styles/");
}

void activate(const TGuiStyle &style) {
  ActiveStyle &s = state();
  auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
  if (!app)
    return;
  // Must run before the first change: taken later, the values would be those of a loaded style and
  // the system look would be lost.
  if (!s.captured) {
    s.captured = true;
    s.systemStyleName = app->style()->name();
    s.systemPalette = app->palette();
  }
  if (style.Name.isEmpty()) {
    // The style is made anew from its name, since QApplication owns the style it is given and
    // deletes it when another replaces it.
    QApplication::setStyle(QStyleFactory::create(s.systemStyleName));
    QApplication::setPalette(s.systemPalette);
    app->setStyleSheet(QString());
  } else {
    // An unknown base name yields null; the current widget style then stays, while palette and
    // style sheet still change.
    if (QStyle *qs = QStyleFactory::create(style.Base))
      QApplication::setStyle(qs);
    QApplication::setPalette(style.Palette);
    app->setStyleSheet(style.StyleSheet);
  }
  s.active = style;
}

} // namespace

QString TFKonfiguration::getGUIStyle(const QStringList &arguments, const QString &editorFolder) {
  TSettingsStore store;
  store.OpenForStartupRead(arguments, editorFolder);
  const QString style = store.ReadStringU(QStringLiteral("Colors"), QStringLiteral("GUIStyle"), kSystemStyle);
  if (style != kSystemStyle && !LoadGUIStyle(style, store.EditorFolder))
    UserNotices::Notice("LNGStyleNotFound", {style, QDir::toNativeSeparators(stylesFolder(store.EditorFolder))});
  return style;
}

// Styles already loaded are searched first, so a style file edited during the run shows its
// changes only after a restart if that style was loaded before.
bool TFKonfiguration::LoadGUIStyle(const QString &style, const QString &editorFolder) {
  if (style == kSystemStyle) {
    activate(TGuiStyle());
    return true;
  }
  for (const TGuiStyle &s : std::as_const(state().loaded))
    if (s.Name == style) {
      activate(s);
      return true;
    }
  for (const TGuiStyle &s : ReadGuiStyles(stylesFolder(editorFolder)))
    if (s.Name == style) {
      state().loaded.append(s);
      activate(s);
      return true;
    }
  return false;
}

QString TFKonfiguration::ActiveStyleName() {
  return state().active.Name.isEmpty() ? kSystemStyle : state().active.Name;
}

QStringList TFKonfiguration::ReadGUIStyleNames() const {
  QStringList names;
  for (const TGuiStyle &s : ReadGuiStyles(stylesFolder(EditorFolder)))
    names << s.Name;
  // Sorted before "Windows" is put in front, which keeps that entry first.
  std::sort(names.begin(), names.end());
  names.prepend(kSystemStyle);
  return names;
}

bool TFKonfiguration::isDark() const {
  const TGuiStyle &a = state().active;
  return !a.Name.isEmpty() && IsDarkStyle(a);
}

TColor TFKonfiguration::DarkTextColor() const { return QColorToTColor(state().active.InactiveTabTextColor); }

TColor TFKonfiguration::StylePanelColor() {
  const TGuiStyle &a = state().active;
  return a.Name.isEmpty() || !a.PanelColor.isValid() ? clNone : QColorToTColor(a.PanelColor);
}

void TFKonfiguration::SetVistaFonts(QWidget *form) const {
  if (!form || !IsNT6OrLater())
    return;
  QFont f = form->font();
  const QString segoe = QStringLiteral("Segoe UI");
  // A form that already has the font is left alone, so a second call does not enlarge it again: 8
  // points become 9 and stay 9.
  if (SameTextEx(f.family(), segoe) || !QFontDatabase::families().contains(segoe))
    return;
  f.setFamily(segoe);
  // A font sized in pixels reports -1 points and keeps its size.
  if (f.pointSize() > 0)
    f.setPointSize(f.pointSize() + 1);
  form->setFont(f);
}
