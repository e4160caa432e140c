#pragma once

namespace corvane::ui {

// The answer of the Homebrew consent dialog: install with administrator
// rights through the install queue, open a terminal with the install command,
// or not at all.
enum class BrewInstallConsent { proceed, manual, cancelled };

} // namespace corvane::ui
