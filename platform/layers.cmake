# The two parts of the platform layer, by what they may link: the core (files and volumes,
# pictures, settings, the job runner) on Qt Core and Gui, and the widget layer above it. Read by
# the build (CMakeLists.txt) and by the layer check (scripts/check-layers.cmake).
set(BRINDLEWICK_CORE_FOLDERS sysutils graphics registry jobs)
set(BRINDLEWICK_WIDGET_FOLDERS controls dialogs printers desktop)
# Qt's modules of widgets and printing, which the core never includes.
set(BRINDLEWICK_WIDGET_MODULES QtWidgets QtPrintSupport QtSvgWidgets QtOpenGLWidgets)
