// The file requester on a directory of 100 000 songs (in the page cache, as after a first look):
// opening it (mask prompt, reading and sorting the directory, drawing, closing), reading the
// directory alone, and one typed letter's search through the whole list.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "filereq/directory_list.h"
#include "filereq/file_requester.h"
#include "host/headless/headless_host.h"
#include "platform/keys.h"
#include "platform/machine.h"

namespace {

using namespace fennick;
constexpr int kFiles = 100000;

// A temporary directory holding kFiles empty songs, made once for the whole run.
class ManySongs {
 public:
  ManySongs() {
    char pattern[] = "/tmp/fennick-bench-filereq-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    root_ = pattern;
    for (int i = 0; i < kFiles; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "/SONG%06d.FNK", (i * 7919) % kFiles);  // not in order
      const int fd = ::open((root_ + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
      if (fd >= 0) ::close(fd);
    }
  }
  ~ManySongs() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  const std::string& Root() const { return root_; }

 private:
  std::string root_;
};

const ManySongs& Songs() {
  static const ManySongs songs;
  return songs;
}

void BM_OpenRequester(benchmark::State& state) {
  const std::string& root = Songs().Root();
  host::HeadlessHost host;
  platform::Machine machine(host);
  machine.Files().ChangeDirectory(root);
  const filereq::RequesterState places{};
  int listed = 0;
  for (auto _ : state) {
    // Enter accepts the mask; Esc, at the first wait of the list, closes the requester.
    host.Type(platform::KeyEvent::Ascii(platform::key::kEnter));
    host.SetIdleHandler([&] {
      host.Type(platform::KeyEvent::Ascii(platform::key::kEsc));
      return true;
    });
    filereq::FileRequester requester(machine, places, "*.fnk");
    std::string name;
    benchmark::DoNotOptimize(requester.Run(name));
    listed = requester.List().Count();
  }
  state.counters["entries"] = listed;
}
BENCHMARK(BM_OpenRequester)->Unit(benchmark::kMillisecond);

void BM_ReadDirectory(benchmark::State& state) {
  platform::Dos dos(Songs().Root());
  filereq::DirList list;
  for (auto _ : state) {
    filereq::ReadDirectory(dos, "*.fnk", list);
    benchmark::DoNotOptimize(list.entries.data());
  }
  state.counters["entries"] = list.Count();
}
BENCHMARK(BM_ReadDirectory)->Unit(benchmark::kMillisecond);

void BM_SearchTypedName(benchmark::State& state) {
  platform::Dos dos(Songs().Root());
  filereq::DirList list;
  filereq::ReadDirectory(dos, "*.fnk", list);
  for (auto _ : state) {
    // A name past every entry walks the whole list, as the worst typed letter does.
    benchmark::DoNotOptimize(filereq::LocateName(list, "Z"));
  }
}
BENCHMARK(BM_SearchTypedName)->Unit(benchmark::kMillisecond);

}  // namespace
