#include "rename/ParallelReads.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

void RunInOrder(size_t count, const TItemWork& work, const TItemFailed& failed,
                const TItemsDone& done) {
  for (size_t item = 0; item < count; ++item) {
    if (done) done(item);
    std::exception_ptr error;
    try {
      work(item);
    } catch (...) {
      error = std::current_exception();
    }
    if (error && failed) failed(item, error);
  }
  if (done) done(count);
}

// What the threads and the calling thread share, under Lock. An item between Told and Next is
// under way or finished; its place in Finished and Errors is item % Window, so no more than
// Window items may lie there at once. The calling thread is woken once a batch of items (half
// the window) is finished in a row from Told, or all that are left: waking it for each item
// would cost a switch of threads per photo.
struct TPoolState {
  TPoolState(size_t count, size_t window, const TItemWork& work)
      : Count(count),
        Window(window),
        Batch(window / 2),
        Work(work),
        Finished(window, 0),
        Errors(window) {}

  // The items finished in a row from Told are enough to wake the calling thread for.
  bool BatchReady() const { return InARow >= Batch || InARow == Count - Told; }

  const size_t Count;
  const size_t Window;
  const size_t Batch;
  const TItemWork& Work;
  std::mutex Lock;
  std::condition_variable WorkerWake;  // an item may be begun, or the pool stops
  std::condition_variable CallerWake;  // a batch is ready
  size_t Next = 0;                     // the next item to begin
  size_t Told = 0;                     // the items told to the caller
  size_t InARow = 0;                   // the items finished in a row from Told
  size_t WaitingWorkers = 0;
  bool Stopping = false;
  std::vector<unsigned char> Finished;
  std::vector<std::exception_ptr> Errors;
};

void WorkOnItems(TPoolState& s) {
  std::unique_lock<std::mutex> lock(s.Lock);
  for (;;) {
    while (!s.Stopping && s.Next < s.Count && s.Next - s.Told >= s.Window) {
      ++s.WaitingWorkers;
      s.WorkerWake.wait(lock);
      --s.WaitingWorkers;
    }
    if (s.Stopping || s.Next >= s.Count) return;
    const size_t item = s.Next++;
    lock.unlock();
    std::exception_ptr error;
    try {
      s.Work(item);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    s.Errors[item % s.Window] = std::move(error);
    s.Finished[item % s.Window] = 1;
    if (item == s.Told + s.InARow) {
      const bool wasReady = s.BatchReady();
      while (s.Told + s.InARow < s.Next && s.Finished[(s.Told + s.InARow) % s.Window]) ++s.InARow;
      if (!wasReady && s.BatchReady()) s.CallerWake.notify_one();
    }
  }
}

// The started threads; however the calling thread leaves, they begin no further item and are
// joined.
class TWorkers {
 public:
  explicit TWorkers(TPoolState& state) : FState(state) {}
  ~TWorkers() {
    {
      std::lock_guard<std::mutex> lock(FState.Lock);
      FState.Stopping = true;
    }
    FState.WorkerWake.notify_all();
    for (std::thread& thread : FThreads) thread.join();
  }
  TWorkers(const TWorkers&) = delete;
  TWorkers& operator=(const TWorkers&) = delete;

  // Starts up to count threads; returns how many started.
  size_t Start(unsigned count) {
    FThreads.reserve(count);
    for (unsigned t = 0; t < count; ++t) {
      try {
        FThreads.emplace_back(WorkOnItems, std::ref(FState));
      } catch (const std::system_error&) {
        break;  // the system has no thread to give: the ones started do the work
      }
    }
    return FThreads.size();
  }

 private:
  TPoolState& FState;
  std::vector<std::thread> FThreads;
};

}  // namespace

void RunItems(size_t count, unsigned threads, const TItemWork& work, const TItemFailed& failed,
              const TItemsDone& done) {
  const unsigned wanted = static_cast<unsigned>(std::min<size_t>({threads, MaxReadThreads, count}));
  if (wanted <= 1) {
    RunInOrder(count, work, failed, done);
    return;
  }
  TPoolState state(count, ItemsAheadPerThread * wanted, work);
  TWorkers workers(state);
  if (workers.Start(wanted) == 0) {
    RunInOrder(count, work, failed, done);
    return;
  }
  if (done) done(0);
  std::unique_lock<std::mutex> lock(state.Lock);
  while (state.Told < count) {
    while (!state.BatchReady()) state.CallerWake.wait(lock);
    // The batch's items are told one by one, the lock released around the caller's functions.
    for (size_t left = state.InARow; left > 0; --left) {
      const size_t item = state.Told;
      const size_t place = item % state.Window;
      std::exception_ptr error = std::move(state.Errors[place]);
      state.Finished[place] = 0;
      ++state.Told;
      --state.InARow;
      // The place is free: a thread waiting for one may begin the next item.
      if (state.WaitingWorkers > 0) state.WorkerWake.notify_one();
      lock.unlock();
      if (error && failed) failed(item, error);
      if (done) done(item + 1);
      lock.lock();
    }
  }
}
