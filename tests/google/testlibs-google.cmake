# The Google tests need no window: they link the widget-free Google library only.
set(QUILLET_TEST_LIBS_google quillet_google_core)
