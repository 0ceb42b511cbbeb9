#pragma once
// The automatic layout of a class diagram: the canvas's visible boxes are placed in layers.
namespace kiv {

class TKivConnectPanel;

class TKivLayout {
public:
  explicit TKivLayout(TKivConnectPanel *aPanel) : Panel(aPanel) {}
  virtual ~TKivLayout() = default;
  virtual void Execute() = 0;
  // The layout to use for a canvas; the caller frees it.
  static TKivLayout *CreateLayout(TKivConnectPanel *aPanel);

protected:
  TKivConnectPanel *Panel;
};

} // namespace kiv
