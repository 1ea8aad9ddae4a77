#pragma once

#include <atomic>

namespace tavlo {

// Thrown by work beside the window where it stops because it was asked to.
struct WorkStopped {};

// A request to stop, asked on the window's thread and heard on the work's.
class StopRequest {
  public:
    void Ask() { asked_ = true; }
    bool Asked() const { return asked_; }
    // A point where the work may end early: throws WorkStopped once asked.
    void StopHereIfAsked() const {
        if (asked_) throw WorkStopped();
    }

  private:
    std::atomic<bool> asked_{false};
};

}  // namespace tavlo
