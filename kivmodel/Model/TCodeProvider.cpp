/*
 * Holds the state shared by providers: the active flag, the watched names and the search path.
 * SetActive calls the derived class's start or stop hook only when the flag changes, while
 * WatchFile calls the start hook again for each name added while active.
 */
#include "kivmodel/Model/TCodeProvider.h"
#include "kivmodel/Model/ITeskarFeedback.h"

TCodeProvider::TCodeProvider(ITeskarFeedback *aFeedback) : Feedback(aFeedback ? aFeedback : NilFeedback()) {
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
  // Both C:\src and C:/src/ become C:/src/, so they count as one folder.
  folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (!folder.endsWith(QLatin1Char('/')))
    folder += QLatin1Char('/');
  if (FInSearchPath.size() != SearchPath.Count()) { // the list was changed by hand
    FInSearchPath.clear();
    for (int i = 0; i < SearchPath.Count(); ++i)
      FInSearchPath.insert(SearchPath.at(i));
  }
  if (!FInSearchPath.contains(folder)) {
    FInSearchPath.insert(folder);
    SearchPath.Add(folder);
  }
}
