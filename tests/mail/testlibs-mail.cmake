# The protocol and message tests need only the widget-free mail library; the e-mail
# page runs on its own, without the main window.
set(QUILLET_TEST_LIBS_mail_tst_mime quillet_mail_core)
set(QUILLET_TEST_LIBS_mail_tst_pop3 quillet_mail_core)
set(QUILLET_TEST_LIBS_mail_tst_smtp quillet_mail_core)
set(QUILLET_TEST_LIBS_mail_tst_secretservice quillet_mail_core)
set(QUILLET_TEST_LIBS_mail_tst_mailpage quillet_mail)
# The accounts: the e-mail page and its set-up window with the accounts table's record
# hooks; a received account text is merged as the share page merges it.
set(QUILLET_TEST_LIBS_mail_tst_accounts quillet_mail quillet_records_core quillet_sharing_core)
