/*
 * Reads the browser's open keys and looks up the program for .html files while none is known. The
 * first row's read covers both key names, so the older key's row has no read of its own.
 */
#include "config/store/BrowserSettings.h"

#include "config/store/SettingsCatalogue.h"
#include "util/Paths.h"

namespace {
// Marks a missing key, so that the keys stored under the older name are taken then.
constexpr const char *NotStored = "XXX";

void readBrowserKeys(TSettingsModel &m, const TSettingDescriptor &) {
  if (m.BrowserProgramm.isEmpty()) {
    m.BrowserProgramm = GetExeForExtension(QStringLiteral(".html"));
    m.BrowserTitel = TSettingsModel::BrowserTitleOf(m.BrowserProgramm);
  }
  const QString sec = QStringLiteral("Browser");
  m.BrowserOpenKeys = m.ReadStringU(sec, QStringLiteral("BrowserOpenKeys"), QString::fromLatin1(NotStored));
  // Compared with the marker, not tested for emptiness, so an empty stored value doesn't bring
  // back the older key.
  if (m.BrowserOpenKeys == QLatin1String(NotStored))
    m.BrowserOpenKeys = m.ReadStringU(sec, QStringLiteral("AltKeysBrowser"), QString());
}
} // namespace

QList<TSettingDescriptor> BrowserSettingRows() {
  using namespace SettingRow;
  return {
      Special(S("Browser", "BrowserOpenKeys", nullptr, NotStored, 0), readBrowserKeys),
      Special(S("Browser", "AltKeysBrowser", nullptr, "", 0), ReadNothing),
  };
}
