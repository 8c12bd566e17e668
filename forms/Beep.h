#pragma once

#include <functional>

namespace r08::forms {

// The system's default beep, the answer to refused input.
void beep();

// Replaces the beep (tests count it); an empty handler restores the real one.
void setBeepHandler(std::function<void()> handler);

} // namespace r08::forms
