#pragma once

namespace r08::forms {

// Shows the busy cursor for its lifetime, also when a failure unwinds: the
// user sees that the window is working (reading data, preparing pages).
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace r08::forms
