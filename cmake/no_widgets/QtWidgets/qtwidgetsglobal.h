// Found before Qt's own header of this name by the code below the window
// (corvane_services), which links no Qt Widgets: every Qt Widgets header
// includes it, so a widget header there stops the build here, also when it
// is named with its module (<QtWidgets/QWidget>).
#error "The code below the window (corvane_services) includes no Qt Widgets header."
