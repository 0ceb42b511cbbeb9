#pragma once
// The main window's dock panels and tool windows: the messages window docks at the bottom, the
// structure window at the right. A panel is a dock area; its extent is the size of its visible
// docked windows, 0 when it has none. The menus' shortcuts run their items wherever the focus
// is in the main window.
#include <Qt>

class QDockWidget;
class TDockableForm;
class TFJava;

class TMainDocking {
public:
  explicit TMainDocking(TFJava &Main) : J(Main) {}

  void SetupDockSites();
  void AddToolWindow(QDockWidget *w, Qt::DockWidgetArea area);
  int DockPanelExtent(Qt::DockWidgetArea APanel) const;
  void ShowDockPanel(Qt::DockWidgetArea APanel, bool MakeVisible, QDockWidget *Client);
  void ShowDockableForm(TDockableForm *DockWindow);
  void UpdateLayoutRightDockPanel(bool SetWidthHeight);
  void MoveHSplitter(int Hoehe);
  void HSplitterMoved();
  void VSplitterMoved();
  void MIFileStructureClick();
  // The deferred start's tool windows: messages shown, structure window created and shown as
  // stored, the stored docking layout restored; then the panels laid out.
  void ShowToolWindows();
  void LayoutDockPanels();
  // At shutdown: the tool windows' settings and the docking layout.
  void SaveToolWindows();
  void SaveDocking();
  void RestoreDocking();

private:
  TFJava &J;
};
