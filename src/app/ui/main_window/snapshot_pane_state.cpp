/*
 * Maps the notifier's flags to a pane state; a snapshot outranks a load error, so a failed reload
 * leaves the content in place.
 */
#include "snapshot_pane_state.h"

#include "ui/main_window_roles/workspace_snapshot_notifier.h"

namespace corvane::ui {

SnapshotPaneState SnapshotPaneState::of(const WorkspaceSnapshotNotifier& notifier)
{
    const bool visibleReload = notifier.isRefreshing() && !notifier.isQuietRefresh();
    SnapshotPaneState state;
    if (notifier.snapshot()) {
        state.body = Body::content;
        state.showsProgressBar = visibleReload;
    } else if (!notifier.isInitialLoading() && !notifier.isRefreshing() && notifier.loadError()) {
        // An error from an earlier attempt stays behind the spinner while a new one runs.
        state.body = Body::loadFailure;
    }
    return state;
}

} // namespace corvane::ui
