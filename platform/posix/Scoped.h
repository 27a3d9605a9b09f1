// Owners for POSIX handles: each closes what it holds when it goes out of scope, so no early
// return can leak one.
#pragma once

#include <dirent.h>

#include <memory>

struct TDirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
// A directory stream, as opendir opens it.
using TScopedDir = std::unique_ptr<DIR, TDirCloser>;
