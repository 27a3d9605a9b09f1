#include "app/Main.h"

TApp* App = nullptr;
std::string SelectedFolder;
