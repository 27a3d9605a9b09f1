#include "tests/faults/FolderState.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/TempDir.h"

namespace {

int TotalFaults = 0;
int TotalLostOrReplaced = 0;

class TFaultSummary final : public ::testing::Environment {
 public:
  void TearDown() override {
    std::printf("faults injected: %d, files lost or replaced: %d\n", TotalFaults,
                TotalLostOrReplaced);
  }
};

const ::testing::Environment* const Summary =
    ::testing::AddGlobalTestEnvironment(new TFaultSummary);

}  // namespace

TFolderState ReadFolderState(const std::string& folder) {
  TFolderState state;
  for (const auto& entry : std::filesystem::directory_iterator(FsPath(folder))) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::u8string name = entry.path().filename().u8string();
    state[std::string(name.begin(), name.end())] =
        TBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  return state;
}

TFolderState AfterRenames(TFolderState before,
                          const std::vector<std::pair<std::string, std::string>>& renames) {
  for (const auto& [from, to] : renames) {
    auto node = before.extract(from);
    node.key() = to;
    before.insert(std::move(node));
  }
  return before;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void CountFaults(int injected) { TotalFaults += injected; }

void CountFilesLostOrReplaced(const TFolderState& expected, const TFolderState& actual) {
  for (const auto& [name, bytes] : expected) {
    const auto found = actual.find(name);
    if (found == actual.end() || found->second != bytes) ++TotalLostOrReplaced;
  }
}
