# The Google tests need no window: they link the widget-free Google library only.
set(QUILLET_TEST_LIBS_google quillet_google_core)
# The share page's Google areas and the planner's Google mode in the running program.
set(QUILLET_TEST_LIBS_google_tst_googlepage quillet_app)
