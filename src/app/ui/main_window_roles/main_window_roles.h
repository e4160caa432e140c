#pragma once

namespace corvane::ui {

class MainWindowContext;
class MainWindowNavigation;
class MainWindowProjects;
class MainWindowRemoteActions;
class MainWindowTools;
class MainWindowWebPages;

// The main window's roles, for the places that build its views: each view
// is handed only the roles it uses. They live as long as the window.
struct MainWindowRoles {
    MainWindowContext& context;
    MainWindowNavigation& navigation;
    MainWindowProjects& projects;
    MainWindowTools& tools;
    MainWindowWebPages& webPages;
    MainWindowRemoteActions& remoteDevelopment;
};

} // namespace corvane::ui
