// The main form TApp, its one instance App, and SelectedFolder, the folder a rename works on.
#pragma once

#include <string>

#include "platform/Form.h"

class TApp : public TForm {
 public:
  TEdit Edit1;  // the folder box
  TEdit Edit2;  // the text to add
};

// The main form; set before the form's construction completes.
extern TApp* App;
// The folder that a rename run works on: empty at start, loaded from the settings, set by "...".
extern std::string SelectedFolder;
