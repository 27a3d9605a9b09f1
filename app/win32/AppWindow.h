// The main form's window: its controls laid out as designed and scaled to the screen's
// resolution, and one member per message, each handing its event to the form TApp.
#pragma once

#include <memory>

#include "app/Main.h"
#include "app/win32/AppServices.h"
#include "forms/win32/Window.h"

class TAppWindow final : public TWin32Window {
 public:
  TAppWindow();
  ~TAppWindow() override;

  // Creates the window and its controls; the form's FormCreate runs at the end.
  bool Create();
  // FormShow, then the window appears in the state that the settings gave it.
  void Show();

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnCreate();
  LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetDefId();
  LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnNCLButtonDblClk(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetFocus();
  LRESULT OnEndSession(WPARAM wParam);
  LRESULT OnClose();
  LRESULT OnDestroy();

  void SetClientSize(int width, int height);
  void CreateControls();
  // A focused push button takes Enter, as in a dialog; otherwise "&Rename" does.
  void SetDefaultButton(int id);
  int Scale(int pixels) const;

  TWin32AppServices FServices;
  TApp FForm;
  int FDpi = 96;
  HFONT FFont = nullptr;
  HWND FFocus = nullptr;  // the control that had the focus last
  int FDefaultButton = 0;
  std::unique_ptr<TWin32FormPeer> FFormPeer;
  std::unique_ptr<TWin32EditPeer> FEdit1Peer;
  std::unique_ptr<TWin32EditPeer> FEdit2Peer;
};
