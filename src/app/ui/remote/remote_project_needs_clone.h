#pragma once

namespace corvane::workspace {
class WorkspaceProject;
}

namespace corvane::ui {

// Whether a remote project card offers the clone flow: true without a local
// path or without a folder there; false when a repository of the project
// has a Git folder or its health is not "needs clone"; true otherwise.
// Reads the file system.
bool remoteProjectNeedsClone(const workspace::WorkspaceProject& project);

} // namespace corvane::ui
