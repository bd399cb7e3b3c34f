# The two-copies test starts the program itself as the second copy.
set(QUILLET_TEST_ENV_sharing_tst_sharelan "QUILLET_BIN=$<TARGET_FILE:quillet>")
