# The LAN link is tested on its own, without windows.
set(QUILLET_TEST_LIBS_sharing_tst_tethering quillet_tethering)
