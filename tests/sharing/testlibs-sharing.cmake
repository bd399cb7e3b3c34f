# The merges and the checks of received tables are tested without windows.
set(QUILLET_TEST_LIBS_sharing_tst_merge quillet_sharing_core)
# The share page and its parts are tested on their own widget, without the main window.
set(QUILLET_TEST_LIBS_sharing_tst_sharepage quillet_sharing)
set(QUILLET_TEST_LIBS_sharing_tst_sharelists quillet_sharing)
set(QUILLET_TEST_LIBS_sharing_tst_receivedstreams quillet_sharing)
set(QUILLET_TEST_LIBS_sharing_tst_peerlink quillet_sharing)
