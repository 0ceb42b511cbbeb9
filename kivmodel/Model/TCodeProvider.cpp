#include "kivmodel/Model/TCodeProvider.h"
#include "kivmodel/Model/ITeskarFeedback.h"

TCodeProvider::TCodeProvider(ITeskarFeedback *aFeedback)
    : Feedback(aFeedback ? aFeedback : NilFeedback()) {
  SearchPath.setCaseSensitive(true); // folder names are case-sensitive here
  FWatched.setCaseSensitive(true);
}

TCodeProvider::~TCodeProvider() = default;

void TCodeProvider::SetActive(bool Value) {
  if (Value == FActive)
    return;
  FActive = Value;
  if (Value)
    StartWatching();
  else
    StopWatching();
}

void TCodeProvider::WatchFile(const QString &name) {
  FWatched.Add(name);
  if (FActive)
    StartWatching();
}

void TCodeProvider::AddSearchPath(const QString &APath) {
  if (APath.isEmpty())
    return;
  QString folder = APath;
  folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (!folder.endsWith(QLatin1Char('/')))
    folder += QLatin1Char('/');
  if (SearchPath.IndexOf(folder) < 0)
    SearchPath.Add(folder);
}
