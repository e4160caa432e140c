#pragma once

namespace corvane::ui {

class WorkspaceSnapshotNotifier;

// What the content pane of a snapshot section shows, from the notifier.
struct SnapshotPaneState {
    enum class Body {
        progress, // no snapshot yet: a centred spinner
        loadFailure, // no snapshot, nothing running and the load failed
        content, // the section's content over the snapshot
    };

    Body body = Body::progress;
    // The 2 px bar over the content: a visible reload over a snapshot.
    bool showsProgressBar = false;

    static SnapshotPaneState of(const WorkspaceSnapshotNotifier& notifier);
};

} // namespace corvane::ui
