# The Google tests need no window: they link the widget-free Google library only.
set(QUILLET_TEST_LIBS_google quillet_google_core)
# The parts of the share page's Google tab and the planner's Google mode, on widgets of
# their own: the Google UI library only.
set(QUILLET_TEST_LIBS_google_tst_googlecontactsarea quillet_google)
set(QUILLET_TEST_LIBS_google_tst_googlecalendararea quillet_google)
set(QUILLET_TEST_LIBS_google_tst_googlecalendarlink quillet_google)
# What the running program adds to them (the planner page, the toolbar, the share lists).
set(QUILLET_TEST_LIBS_google_tst_googlepage quillet_app)
