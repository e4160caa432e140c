#pragma once

namespace corvane::ui {

// The answer of the Homebrew consent dialog: install with administrator
// rights through the install queue, open a terminal with the install command
// instead, or cancel. Its opener treats no answer like cancelled.
enum class BrewInstallConsent { proceed, manual, cancelled };

} // namespace corvane::ui
