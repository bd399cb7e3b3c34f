# Backup and restore over a Store, without windows; tst_backuppage drives the page through
# the whole program.
set(QUILLET_TEST_LIBS_backup_tst_backup quillet_backup_core)
