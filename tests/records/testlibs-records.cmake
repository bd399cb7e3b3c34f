# The record hooks on a bare Store and AppState, without the window.
set(QUILLET_TEST_LIBS_records_tst_hooks quillet_records_core)
