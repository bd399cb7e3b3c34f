# The map-service client, its answers and the canvas commands: no windows.
set(QUILLET_TEST_LIBS_maps_tst_mapservice quillet_maps_core)
# The web map page in a real web view. The web engine's sandbox cannot run as root (CI).
set(QUILLET_TEST_LIBS_maps_tst_webcanvas quillet_maps)
set(QUILLET_TEST_ENV_maps_tst_webcanvas "QTWEBENGINE_DISABLE_SANDBOX=1")
# tst_showmap drives the map window from the real main window: it links the program.
