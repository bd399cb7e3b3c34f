# The layout tests run without windows: the layout library alone.
foreach(t tst_printpage tst_reportlayout tst_letterlayout tst_labellayout)
  set(QUILLET_TEST_LIBS_printing_${t} quillet_printing_core)
endforeach()
# The print window and the letter and label views run without the main window; only
# tst_printprogram drives the running program.
set(QUILLET_TEST_LIBS_printing_tst_printout quillet_printing)
set(QUILLET_TEST_LIBS_printing_tst_printpdf quillet_printing)
