# The signal test drives the real program binary; it links nothing of it.
set(QUILLET_TEST_LIBS_app_tst_signals Qt6::Core)
set(QUILLET_TEST_ENV_app_tst_signals "QUILLET_BIN=$<TARGET_FILE:quillet>")
