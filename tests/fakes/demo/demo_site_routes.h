#pragma once

#include "demo_scenario.h"

namespace corvane::testing {

class FakeHttpPeer;

// The product homepage: the scenario's version manifests by file name, for
// every page the app links to (documentation, support, downloads, the web
// frontend under "/app") a short placeholder page, and no other files (404).
void installDemoHomepage(FakeHttpPeer& peer, const QHash<QString, QJsonObject>& manifests);

// The Git server: its API answers the token check ("/api/v4/personal_access_
// tokens/self", "/api/v4/user") for the scenario's token in "PRIVATE-TOKEN";
// repositories ("….git") are not there (404), so a clone ends at once with
// Git's own error; other pages are placeholders.
void installDemoGitServer(FakeHttpPeer& peer, const DemoScenario::GitAccess& git);

} // namespace corvane::testing
