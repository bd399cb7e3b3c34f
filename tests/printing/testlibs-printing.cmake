# The layout tests run without windows: the layout library alone.
set(QUILLET_TEST_LIBS_printing_tst_layout quillet_printing_core)
