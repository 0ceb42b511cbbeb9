/*
 * Puts a structogram generated from text into the window that belongs to a path, either by
 * renewing the open one or by creating a new one. Errors from generating are shown here and do not
 * reach the caller.
 */
#include "structogram/StructogramFromText.h"

#include "document/IDocumentHost.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "structogram/StructogramConfig.h"
#include "structogram/TFStructogram.h"
#include "util/Text.h"

#include <QFileInfo>

bool StructogramFromText(const QString &Text, const QString &Pathname) {
  IDocumentHost *host = DocumentHost();
  bool shown = false;
  try {
    if (auto *s = qobject_cast<TFStructogram *>(GibTDIFensterTyp(*host, Pathname, QStringLiteral("%S%")))) {
      // Null means that the user declined the replacement; the result may also be a second window
      // beside this one.
      if (TFStructogram *renewed = s->RenewFromText(Text)) {
        renewed->OpenWindow();
        shown = true;
      }
    } else if (!QFileInfo::exists(Pathname) ||
               MessageDlg(StructogramConfig::LNGFileAlreadyExists().replace(QLatin1String("%s"), Pathname),
                          TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel) == mrYes) {
      auto *n = new TFStructogram(host->MainWindow());
      n->Pathname = Pathname;
      n->FromText(Text);
      shown = true;
    }
  } catch (const Exception &ex) {
    ErrorMsg(ex.Message);
  }
  // Runs after success, refusal and a reported error alike.
  host->RefreshMenus(IDocumentHost::TMenuRefresh::Now);
  return shown;
}
