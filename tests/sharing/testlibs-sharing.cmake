# The merges and the checks of received tables are tested without windows.
set(QUILLET_TEST_LIBS_sharing_tst_merge quillet_sharing_core)
