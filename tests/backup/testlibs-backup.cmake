# Backup and restore over a Store, without windows; the page on its own, without the main
# window (tst_backupinwindow drives it through the whole program).
set(QUILLET_TEST_LIBS_backup_tst_backup quillet_backup_core)
set(QUILLET_TEST_LIBS_backup_tst_backuppage quillet_backup)
