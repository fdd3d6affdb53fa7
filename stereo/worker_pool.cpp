#include "stereo/worker_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace molvex::stereo {

struct TaskBeside::Offer {
    std::function<void(int worker)> task;
    int helpers = 0;  // workers that may take a share
    int taken = 0;    // shares claimed so far, or helpers once the offer is closed
    int running = 0;  // workers inside task now
    std::exception_ptr failure;
};

namespace {

using Offer = TaskBeside::Offer;

class Pool {
  public:
    int Start(int helpers) {
        std::lock_guard<std::mutex> hold(lock_);
        while (!refused_ && started_ < helpers) {
            try {
                std::thread([this] { Serve(); }).detach();
                ++started_;
            } catch (const std::system_error&) {
                refused_ = true;
            } catch (const std::bad_alloc&) {
                refused_ = true;
            }
        }
        return std::min(started_, helpers);
    }

    void Post(Offer& offer) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            open_.push_back(&offer);
        }
        for (int k = 0; k < offer.helpers; ++k) workAdded_.notify_one();
    }

    // Lets no further worker begin the offer; true when none had.
    bool Close(Offer& offer) {
        std::lock_guard<std::mutex> hold(lock_);
        Unlist(offer);
        const bool untouched = offer.taken == 0;
        offer.taken = offer.helpers;
        return untouched;
    }

    void Wait(Offer& offer) {
        std::unique_lock<std::mutex> hold(lock_);
        Unlist(offer);
        offer.taken = offer.helpers;
        shareDone_.wait(hold, [&] { return offer.running == 0; });
    }

    void Fail(Offer& offer, std::exception_ptr failure) {
        std::lock_guard<std::mutex> hold(lock_);
        if (!offer.failure) offer.failure = failure;
    }

  private:
    void Unlist(Offer& offer) {
        const auto found = std::find(open_.begin(), open_.end(), &offer);
        if (found != open_.end()) open_.erase(found);
    }

    // A worker's life: the oldest open offer's next share, for ever.
    void Serve() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            workAdded_.wait(hold, [&] { return !open_.empty(); });
            Offer& offer = *open_.front();
            const int worker = ++offer.taken;
            if (offer.taken >= offer.helpers) open_.pop_front();
            ++offer.running;
            hold.unlock();
            try {
                offer.task(worker);
            } catch (...) {
                Fail(offer, std::current_exception());
            }
            hold.lock();
            if (--offer.running == 0) shareDone_.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable workAdded_;
    std::condition_variable shareDone_;
    std::deque<Offer*> open_;  // offers with shares unclaimed, oldest first
    int started_ = 0;
    bool refused_ = false;
};

// Never destroyed: the workers wait on it until the process ends, and a program may
// end from inside a task.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

}  // namespace

int StartWorkers(int helpers) {
    if (helpers <= 0) return 0;
    return ThePool().Start(helpers);
}

void ShareWork(int helpers, const std::function<void(int worker)>& task) {
    helpers = StartWorkers(helpers);
    if (helpers == 0) {
        task(0);
        return;
    }
    Offer offer;
    offer.task = task;
    offer.helpers = helpers;
    Pool& pool = ThePool();
    pool.Post(offer);
    try {
        task(0);
    } catch (...) {
        pool.Fail(offer, std::current_exception());
    }
    pool.Wait(offer);
    if (offer.failure) std::rethrow_exception(offer.failure);
}

TaskBeside::TaskBeside(std::function<void()> task) : offer_(std::make_unique<Offer>()) {
    offer_->task = [task = std::move(task)](int) { task(); };
    offer_->helpers = StartWorkers(1);
    if (offer_->helpers == 0) {
        offer_->helpers = 1;  // never posted: the first Withdraw takes it back
        return;
    }
    ThePool().Post(*offer_);
}

TaskBeside::~TaskBeside() {
    ThePool().Wait(*offer_);
}

bool TaskBeside::Withdraw() {
    return ThePool().Close(*offer_);
}

}  // namespace molvex::stereo
